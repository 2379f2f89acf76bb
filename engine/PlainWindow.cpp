#include "PlainWindow.h"

CPlainWindow::CPlainWindow() { m_pConverter = std::make_unique<CDelimitedConverter>(*this); }

CPlainWindow::~CPlainWindow() = default;

void CPlainWindow::Refresh() {}

void CPlainWindow::ReportProgress(int nPos, const std::string& strText)
{
    if (m_onProgress)
        m_onProgress(nPos, strText);
}

bool CPlainWindow::UserInterfaceTurn() { return m_onTurn ? m_onTurn() : false; }

long CPlainWindow::OpenImportFile() { return -1; }

void CPlainWindow::EnableImportControls(bool bEnable) { m_bImportControlsEnabled = bEnable; }
