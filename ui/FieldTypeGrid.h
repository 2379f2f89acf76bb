#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

// The picker's grid arithmetic: one cell size for every name, a grid grown toward a square
// until it holds every name, and the buttons' rectangles placed row by row.
class CFieldTypeGrid {
public:
    // True when some grid of nNames cells fits the screen: (Sw / w) * (Sh / h) >= n.
    static bool ScreenHolds(QSize cell, int nNames, QSize screen);
    // Starting from one cell, adds a column while the width is not above the height, else a
    // row, until the grid holds nNames cells. Returns its size W x H in pixels.
    static QSize Grow(QSize cell, int nNames);
    // When the screen cannot hold the grid: as many columns as the screen width holds (at
    // least one) and as many rows as the names need. Returns its size in pixels.
    static QSize FitScreenWidth(QSize cell, int nNames, QSize screen);
    // The cells of nNames buttons in order: left to right from (0, 0), starting a new row
    // when the next cell's right edge would pass nOuterWidth.
    static std::vector<QRect> Place(QSize cell, int nNames, int nOuterWidth);
    // Where a window of outer size `outer` goes on the area `screen` so that it leaves `row` in
    // view: to the right of the row, else to its left, else below, else above, level with it as
    // far as the screen allows; when none of these is free, on the side with more room, kept on
    // the screen. Returns the window's top left corner.
    static QPoint PlaceBeside(QSize outer, QRect row, QRect screen);
};
