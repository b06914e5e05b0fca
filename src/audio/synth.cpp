/*
 * Finds the first preset for a patch: below 128 by program in bank 0, from 128 up by any bank
 * above 127.
 */
#include "audio/synth.h"

int presetIndexForPatch(const std::vector<SynthPreset>& presets, int patch)
{
    for (size_t i = 0; i < presets.size(); ++i) {
        const SynthPreset& p = presets[i];
        if (patch < 128 ? (p.bank == 0 && p.program == patch) : p.bank > 127)
            return int(i);
    }
    // Also the answer for an empty list, so the index is not proof that a preset exists.
    return 0;
}
