#pragma once

#include <array>

#include "PreviewGrid.h"

class CDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

// Shows the preview model in the main dialog's controls: the twelve rows' number labels,
// field data and name buttons, the record position and the field scroll bar. It remembers
// what it last showed and touches only the controls whose part of the model changed, so it
// is cheap to call after every engine call. Data bytes are shown one character per byte.
// Each row is named for assistive technology by its field number; a name button is described
// by its field's text, as Tab passes the read-only texts by.
class CGridMirror {
public:
    // Finds the controls of a dialog that has its window; the next Show sets every control.
    void Attach(const CDialog& dlg);
    void Detach();
    void Show(const CPreviewGrid& grid);

private:
    struct ROW_CONTROLS {
        QLabel* pNumber = nullptr;
        QLineEdit* pData = nullptr;
        QPushButton* pName = nullptr;
    };
    void ShowRow(const ROW_CONTROLS& controls, const PREVIEW_ROW& row, PREVIEW_ROW& shown,
                 bool bAll);
    void ShowScroll(const CPreviewGrid& grid, bool bAll);
    // Names the row for assistive technology: "field N" and "name of field N: NAME" (or "none").
    static void NameRow(const ROW_CONTROLS& controls, const PREVIEW_ROW& row);

    std::array<ROW_CONTROLS, PREVIEW_ROWS> m_rows{};
    QLabel* m_pRecordPos = nullptr;
    QScrollBar* m_pScroll = nullptr;
    CPreviewGrid m_shown;  // what the controls show, valid once m_bShown
    bool m_bShown = false;
};
