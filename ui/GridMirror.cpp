/*
 * Shows a preview grid model in the dialog's controls and remembers what it last showed, so that
 * an unchanged value does not touch its control. Attach looks the controls up, Show compares each
 * value with the remembered copy and writes the differences, and Detach forgets the controls.
 * After Attach or Detach the next Show writes everything, because the copy no longer describes
 * what the controls hold.
 */
#include "GridMirror.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <climits>

#include "Dialog.h"
#include "Resource.h"

namespace {

// A scroll value for the bar, whose range is an int.
int BarValue(int64_t nValue) { return static_cast<int>(std::clamp<int64_t>(nValue, 0, INT_MAX)); }

QString Bytes(const std::string& str)
{
    // One character per byte, so no input byte is invalid; the explicit size keeps text after a
    // zero byte.
    return QString::fromLatin1(str.data(), static_cast<qsizetype>(str.size()));
}

}  // namespace

void CGridMirror::Attach(const CDialog& dlg)
{
    for (int r = 0; r < PREVIEW_ROWS; ++r) {
        // The controls of a row have consecutive ids, one block for each kind. A missing control
        // or one of another class gives null, which the code below tests before each use.
        m_rows[r].pNumber = qobject_cast<QLabel*>(dlg.GetDlgItem(IDC_FIELD_NUMBER1 + r));
        m_rows[r].pData = qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_FIELD_DATA1 + r));
        m_rows[r].pName = qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_FIELD_NAME1 + r));
        if (m_rows[r].pNumber && m_rows[r].pData)
            m_rows[r].pNumber->setBuddy(m_rows[r].pData);  // relates the row's number and text
    }
    m_pRecordPos = qobject_cast<QLabel*>(dlg.GetDlgItem(IDC_RECORD_POS));
    m_pScroll = dlg.GetScrollBar(IDC_FIELD_SCROLL);
    if (m_pScroll) {
        m_pScroll->setAccessibleName(QStringLiteral("Fields"));
        m_pScroll->setSingleStep(1);
        m_pScroll->setPageStep(SCROLL_PAGE);
    }
    // New controls hold none of the remembered values, so the next Show must write them all.
    m_bShown = false;
}

void CGridMirror::Detach()
{
    m_rows = {};
    m_pRecordPos = nullptr;
    m_pScroll = nullptr;
    m_bShown = false;
}

// Copies what differs into the remembered model and returns whether anything did.
template <class T>
static bool Changed(T& shown, const T& value, bool bAll)
{
    // With bAll the value is stored and reported as changed even when it happens to equal the old
    // copy.
    if (!bAll && shown == value)
        return false;
    shown = value;
    return true;
}

void CGridMirror::Show(const CPreviewGrid& grid)
{
    const bool bAll = !m_bShown;
    for (int r = 0; r < PREVIEW_ROWS; ++r)
        ShowRow(m_rows[r], grid.m_rows[r], m_shown.m_rows[r], bAll);
    // Changed stands before the pointer test so that the copy is updated even when the control is
    // missing; the same order is used for the rows.
    if (Changed(m_shown.m_strRecordPos, grid.m_strRecordPos, bAll) && m_pRecordPos)
        m_pRecordPos->setText(Bytes(grid.m_strRecordPos));
    ShowScroll(grid, bAll);
    m_bShown = true;
}

void CGridMirror::ShowRow(const ROW_CONTROLS& controls, const PREVIEW_ROW& row,
                          PREVIEW_ROW& shown, bool bAll)
{
    const bool bNumber = Changed(shown.strNumber, row.strNumber, bAll);
    if (bNumber && controls.pNumber)
        controls.pNumber->setText(Bytes(row.strNumber));
    // The row's text also becomes the description of its name button, so a screen reader on the
    // button can tell which data is being named.
    if (Changed(shown.strData, row.strData, bAll) && controls.pData) {
        controls.pData->setText(Bytes(row.strData));
        controls.pData->setCursorPosition(0);  // show the start of a long field
        if (controls.pName)
            controls.pName->setAccessibleDescription(Bytes(row.strData));
    }
    if (Changed(shown.bDataEnabled, row.bDataEnabled, bAll) && controls.pData)
        controls.pData->setEnabled(row.bDataEnabled);
    const bool bName = Changed(shown.strName, row.strName, bAll);
    if (bName && controls.pName)
        controls.pName->setText(Bytes(row.strName));
    // The accessible names combine the number and the name, so a change in either rebuilds them.
    if (bNumber || bName)
        NameRow(controls, row);
    if (Changed(shown.bNameEnabled, row.bNameEnabled, bAll) && controls.pName)
        controls.pName->setEnabled(row.bNameEnabled);
}

void CGridMirror::NameRow(const ROW_CONTROLS& controls, const PREVIEW_ROW& row)
{
    const QString strField = QStringLiteral("field ") + Bytes(row.strNumber);
    if (controls.pData)
        controls.pData->setAccessibleName(strField);
    // Row 5 named "City" reads "name of field 5: City", and without a name "name of field 5:
    // none". Both arguments go into one arg call, so a "%1" or "%2" inside a name is not replaced.
    if (controls.pName)
        controls.pName->setAccessibleName(QStringLiteral("name of %1: %2")
                                              .arg(strField, row.strName.empty() ? QStringLiteral("none")
                                                                                 : Bytes(row.strName)));
}

void CGridMirror::ShowScroll(const CPreviewGrid& grid, bool bAll)
{
    if (!m_pScroll)
        return;
    // The range is set before the position, because setValue limits the value to the current
    // range. BarValue cuts larger counts to INT_MAX: 3000000000 becomes 2147483647.
    if (Changed(m_shown.m_nScrollMax, grid.m_nScrollMax, bAll))
        m_pScroll->setRange(0, BarValue(grid.m_nScrollMax));
    // The bar's own value is compared too, since the user or a new range can move it while the
    // model's position stays the same.
    if (Changed(m_shown.m_nScrollPos, grid.m_nScrollPos, bAll) || m_pScroll->value() != BarValue(grid.m_nScrollPos))
        m_pScroll->setValue(BarValue(grid.m_nScrollPos));
    if (Changed(m_shown.m_bScrollEnabled, grid.m_bScrollEnabled, bAll))
        m_pScroll->setEnabled(grid.m_bScrollEnabled);
}
