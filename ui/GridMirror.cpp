#include "GridMirror.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "Dialog.h"
#include "Resource.h"

namespace {

QString Bytes(const std::string& str)
{
    return QString::fromLatin1(str.data(), static_cast<qsizetype>(str.size()));
}

}  // namespace

void CGridMirror::Attach(const CDialog& dlg)
{
    for (int r = 0; r < PREVIEW_ROWS; ++r) {
        m_rows[r].pNumber = qobject_cast<QLabel*>(dlg.GetDlgItem(IDC_FIELD_NUMBER1 + r));
        m_rows[r].pData = qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_FIELD_DATA1 + r));
        m_rows[r].pName = qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_FIELD_NAME1 + r));
    }
    m_pRecordPos = qobject_cast<QLabel*>(dlg.GetDlgItem(IDC_RECORD_POS));
    m_pScroll = dlg.GetScrollBar(IDC_FIELD_SCROLL);
    if (m_pScroll) {
        m_pScroll->setSingleStep(1);
        m_pScroll->setPageStep(SCROLL_PAGE);
    }
    m_shown.reset();
}

void CGridMirror::Detach()
{
    m_rows = {};
    m_pRecordPos = nullptr;
    m_pScroll = nullptr;
    m_shown.reset();
}

void CGridMirror::Show(const CPreviewGrid& grid)
{
    const CPreviewGrid* pShown = m_shown ? &*m_shown : nullptr;
    for (int r = 0; r < PREVIEW_ROWS; ++r)
        ShowRow(m_rows[r], grid.m_rows[r], pShown ? &pShown->m_rows[r] : nullptr);
    if (m_pRecordPos && (!pShown || pShown->m_strRecordPos != grid.m_strRecordPos))
        m_pRecordPos->setText(Bytes(grid.m_strRecordPos));
    ShowScroll(grid, pShown);
    m_shown = grid;
}

void CGridMirror::ShowRow(const ROW_CONTROLS& controls, const PREVIEW_ROW& row,
                          const PREVIEW_ROW* pShown)
{
    if (controls.pNumber && (!pShown || pShown->strNumber != row.strNumber))
        controls.pNumber->setText(Bytes(row.strNumber));
    if (controls.pData && (!pShown || pShown->strData != row.strData)) {
        controls.pData->setText(Bytes(row.strData));
        controls.pData->setCursorPosition(0);  // show the start of a long field
    }
    if (controls.pData && (!pShown || pShown->bDataEnabled != row.bDataEnabled))
        controls.pData->setEnabled(row.bDataEnabled);
    if (controls.pName && (!pShown || pShown->strName != row.strName))
        controls.pName->setText(Bytes(row.strName));
    if (controls.pName && (!pShown || pShown->bNameEnabled != row.bNameEnabled))
        controls.pName->setEnabled(row.bNameEnabled);
}

void CGridMirror::ShowScroll(const CPreviewGrid& grid, const CPreviewGrid* pShown)
{
    if (!m_pScroll)
        return;
    if (!pShown || pShown->m_nScrollMax != grid.m_nScrollMax)
        m_pScroll->setRange(0, grid.m_nScrollMax);
    if (!pShown || pShown->m_nScrollPos != grid.m_nScrollPos ||
        m_pScroll->value() != grid.m_nScrollPos)
        m_pScroll->setValue(grid.m_nScrollPos);
    if (!pShown || pShown->m_bScrollEnabled != grid.m_bScrollEnabled)
        m_pScroll->setEnabled(grid.m_bScrollEnabled);
}
