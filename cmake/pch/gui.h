// Precompiled for the widget-free libraries above the model (Qt Core and Gui).
#include "core.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRectF>
