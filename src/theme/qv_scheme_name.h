#pragma once

// The four colour schemes and the chord colour presets. They belong to the theme; their stored
// names are the settings' business.
enum class QvSchemeName { dunkel, dunkelRuhig, hell, hellRuhig };
enum class ChordColorPreset { blaugrau, warmSand, sageMint };
