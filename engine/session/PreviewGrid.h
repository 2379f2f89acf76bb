#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Constants.h"

// One row of the preview: a field's number label, its data and its catalogue name.
struct PREVIEW_ROW {
    std::string strNumber;       // field number as "%i"; always enabled
    std::string strData;         // collected field text, at most MAX_FIELD_TEXT bytes
    bool bDataEnabled = false;
    std::string strName;         // catalogue name assigned to the field, or empty
    bool bNameEnabled = true;
};

// The preview model: twelve rows, the record position text and the field scroll bar.
// Front ends mirror it into their controls; the engine reads and writes only this model.
class CPreviewGrid {
public:
    CPreviewGrid();  // the dialog template's state: labels "1".."12", "1 of 1", scroll off

    // Sets the scroll range 0..nMax and brings the position inside it, as a scroll bar does.
    void SetScrollRange(int64_t nMax);
    // Sets the record position text: "nCur of nCount".
    void SetRecordPos(int64_t nCur, int64_t nCount);

    std::array<PREVIEW_ROW, PREVIEW_ROWS> m_rows;
    std::string m_strRecordPos;
    bool m_bScrollEnabled = false;
    int64_t m_nScrollMax = 0;
    int64_t m_nScrollPos = 0;
};
