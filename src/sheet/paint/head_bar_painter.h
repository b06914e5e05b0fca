#pragma once

#include "sheet/layout/head_bar.h"

#include <QColor>

class QPainter;

// Painting the song's clef, key and time signature where the header's layout placed them.

// In the accent colour while hovered, else ink at 55 %.
void paintHeadBar(QPainter& p, const HeadBarLayout& layout, const QColor& color);
void paintPrintHeader(QPainter& p, const PrintHeaderLayout& layout);
