#pragma once

#include "widgets/popup_rows.h"

#include <QColor>
#include <QRectF>

class QPainter;

// The line icons in front of menu rows, drawn in the colour the row gives them and scaled to its
// box: each is designed on a 24-unit square and stroked about 2 units wide, so every menu shows them
// with the same weight. Menus of the sheet and of the window share them.
enum class MenuIconShape {
    arrowWest,
    arrowEast,
    close,
    eye,
    eyeOff,
    unfoldMoreSideways,  // two chevrons pointing apart, left and right
    unfoldLessSideways,  // two chevrons pointing together
    timer,
    timerOff,
    copy,
    paste,
    bin,
    backspace,
    alignTop,
    alignBottom,
    scissors,
    moveArrows,  // four arrows pointing out from a cross: the compass tool
};

void paintMenuIcon(QPainter& p, const QRectF& box, const QColor& color, MenuIconShape shape);

// The icon as a menu row's leading icon.
QvMenuIcon menuIcon(MenuIconShape shape);
