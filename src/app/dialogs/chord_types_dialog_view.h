#pragma once

#include "base/pending.h"

class QWidget;
class QvStrings;

// The chord types list over whatever is open (the settings dialog): the accepted chord spellings by
// kind, each with its explanation, scrolling under a fixed title and "Close". Closes on its button,
// a click on the veil and Escape; completes when it has closed.
Pending<Done> showChordTypesDialog(QWidget* window, const QvStrings& strings);
