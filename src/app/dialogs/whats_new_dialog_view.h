#pragma once

#include "base/pending.h"

class QWidget;
class QvStrings;

// The what's-new list: the running version's changes and those of the version before, in a list
// that scrolls inside a card kept 24 px from the window's edges. Closes on its button, a click on
// the veil and Escape; completes when it has closed. Changes nothing.
Pending<Done> showWhatsNewDialog(QWidget* window, const QvStrings& strings);
