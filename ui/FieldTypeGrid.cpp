/*
 * Pure arithmetic on pixel sizes, with no widgets and no state. The caller first asks whether the
 * screen holds enough cells, which decides between growing a grid and fitting one to the screen's
 * width, and then has the cells placed row by row. Cell width and height must be above zero, since
 * they are divisors.
 */
#include "FieldTypeGrid.h"

#include <algorithm>

bool CFieldTypeGrid::ScreenHolds(QSize cell, int nNames, QSize screen)
{
    // Whole cells only: an 850 x 610 screen with 100 x 20 cells holds 8 * 30 = 240. The product is
    // taken in long long so that it cannot overflow an int.
    const long long nCells = static_cast<long long>(screen.width() / cell.width()) *
                             (screen.height() / cell.height());
    return nCells >= nNames;
}

QSize CFieldTypeGrid::Grow(QSize cell, int nNames)
{
    int W = cell.width();
    int H = cell.height();
    // For 12 names in 100 x 20 cells, rows are added up to 100 x 100 (5 cells), then a column (200
    // x 100, 10 cells), then a row: 200 x 120 holds 12.
    while ((W / cell.width()) * (H / cell.height()) < nNames) {
        if (W <= H)
            W += cell.width();
        else
            H += cell.height();
    }
    return {W, H};
}

QSize CFieldTypeGrid::FitScreenWidth(QSize cell, int nNames, QSize screen)
{
    // The inner max keeps the upper bound at 1 or more, as std::clamp needs low <= high.
    const int nColumns = std::clamp(screen.width() / cell.width(), 1, std::max(1, nNames));
    // Rounds up: 10 names in 3 columns need 4 rows.
    const int nRows = (nNames + nColumns - 1) / nColumns;
    return {nColumns * cell.width(), nRows * cell.height()};
}

QPoint CFieldTypeGrid::PlaceBeside(QSize outer, QRect row, QRect screen)
{
    // Level with the row's middle, kept on the screen where the window fits it.
    const auto clampTo = [](int nWanted, int nLow, int nHigh) { return std::max(nLow, std::min(nWanted, nHigh)); };
    // The low bound wins in clampTo, so a window larger than the screen keeps its top left corner
    // visible. QRect::bottom() is the last pixel inside, hence the + 1.
    const int nLevelY = clampTo(row.center().y() - outer.height() / 2, screen.top(), screen.bottom() + 1 - outer.height());
    const int nLevelX = clampTo(row.center().x() - outer.width() / 2, screen.left(), screen.right() + 1 - outer.width());
    const QPoint candidates[] = {
        {row.right() + 1, nLevelY},
        {row.left() - outer.width(), nLevelY},
        {nLevelX, row.bottom() + 1},
        {nLevelX, row.top() - outer.height()},
    };
    for (const QPoint& at : candidates) {
        const QRect rect(at, outer);
        if (screen.contains(rect) && !rect.intersects(row))
            return at;
    }
    // No side is free, so the window may cover part of the row. On a screen 800 high with the row
    // at 280 to 299, below has more room; a window 600 high wants y = 300 and is moved up to 200.
    const bool bBelow = screen.bottom() - row.bottom() >= row.top() - screen.top();
    const int nY = bBelow ? row.bottom() + 1 : row.top() - outer.height();
    return {nLevelX, clampTo(nY, screen.top(), std::max(screen.top(), screen.bottom() + 1 - outer.height()))};
}

std::vector<QRect> CFieldTypeGrid::Place(QSize cell, int nNames, int nOuterWidth)
{
    std::vector<QRect> cells;
    cells.reserve(static_cast<size_t>(std::max(0, nNames)));
    int nLeft = 0;
    int nTop = 0;
    for (int i = 0; i < nNames; ++i) {
        cells.emplace_back(nLeft, nTop, cell.width(), cell.height());
        // With cells 100 wide and an outer width of 416, the cell at 200 is followed by one at 300
        // (400 <= 416), but the next would end at 500, so a new row starts after 4 columns.
        if (nLeft + 2 * cell.width() > nOuterWidth) {  // right edge + w > outer width
            nLeft = 0;
            nTop += cell.height();
        } else {
            nLeft += cell.width();
        }
    }
    return cells;
}
