// Precompiled for the libraries with widgets.
#include "gui.h"

#include <QWidget>
