#include "FieldTypeGrid.h"

#include <algorithm>

bool CFieldTypeGrid::ScreenHolds(QSize cell, int nNames, QSize screen)
{
    const long long nCells = static_cast<long long>(screen.width() / cell.width()) *
                             (screen.height() / cell.height());
    return nCells >= nNames;
}

QSize CFieldTypeGrid::Grow(QSize cell, int nNames)
{
    int W = cell.width();
    int H = cell.height();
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
    const int nColumns = std::clamp(screen.width() / cell.width(), 1, std::max(1, nNames));
    const int nRows = (nNames + nColumns - 1) / nColumns;
    return {nColumns * cell.width(), nRows * cell.height()};
}

std::vector<QRect> CFieldTypeGrid::Place(QSize cell, int nNames, int nOuterWidth)
{
    std::vector<QRect> cells;
    cells.reserve(static_cast<size_t>(std::max(0, nNames)));
    int nLeft = 0;
    int nTop = 0;
    for (int i = 0; i < nNames; ++i) {
        cells.emplace_back(nLeft, nTop, cell.width(), cell.height());
        if (nLeft + 2 * cell.width() > nOuterWidth) {  // right edge + w > outer width
            nLeft = 0;
            nTop += cell.height();
        } else {
            nLeft += cell.width();
        }
    }
    return cells;
}
