/*
 * Numbers the preview rows from 1 and keeps the scroll position within its range.
 */
#include "PreviewGrid.h"

#include <algorithm>

CPreviewGrid::CPreviewGrid() : m_strRecordPos("1 of 1")
{
    for (int r = 0; r < PREVIEW_ROWS; ++r)
        m_rows[r].strNumber = std::to_string(r + 1);
}

void CPreviewGrid::SetScrollRange(int nMax)
{
    m_nScrollMax = nMax;
    // The inner max keeps clamp's bounds in order when nMax is negative.
    m_nScrollPos = std::clamp(m_nScrollPos, 0, std::max(0, nMax));
}
