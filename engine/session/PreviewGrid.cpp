/*
 * Holds the preview as plain values, starting from fixed labels, with setters that change only
 * this model.
 */
#include "PreviewGrid.h"

#include <algorithm>

CPreviewGrid::CPreviewGrid() : m_strRecordPos("1 of 1")
{
    for (int r = 0; r < PREVIEW_ROWS; ++r)
        m_rows[r].strNumber = std::to_string(r + 1);
}

void CPreviewGrid::SetScrollRange(int64_t nMax)
{
    m_nScrollMax = nMax;
    // Position 9 with nMax 5 becomes 5; a negative nMax gives 0.
    m_nScrollPos = std::clamp<int64_t>(m_nScrollPos, 0, std::max<int64_t>(0, nMax));
}

void CPreviewGrid::SetRecordPos(int64_t nCur, int64_t nCount)
{
    m_strRecordPos = std::to_string(nCur) + " of " + std::to_string(nCount);
}
