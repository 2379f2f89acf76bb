/*
 * Each test gets its own main dialog, created after hooks have taken over message boxes and modal
 * runs, so nothing waits for a user. The helpers drive the real Qt controls by resource id, and
 * tests read results back from those controls or from what the hooks and the trace callback
 * record. A refresh begins with an empty trace line, which makes the trace list a refresh counter
 * too. Hooks and the pointers in theApp must be in place before Create; TearDown removes the
 * dialog first and the hooks last.
 */
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ConvertApp.h"
#include "ConvertDlg.h"
#include "MessageBox.h"
#include "ModalRunner.h"
#include "Resource.h"

// A main dialog with its window, offscreen, registered as the application's main dialog.
// Message boxes are recorded; a picker run does what m_pick says (the picker is real).
class ConvertDlgFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        CMessageBox::SetHook([this](const CMessageBox::BOX& box) {
            m_boxes.push_back(box.strText);
            return IDOK;
        });
        CModalRunner::SetHook([this](CDialog& dlg) {
            ++m_nPickerRuns;
            // With no m_pick set the dialog is cancelled, so an unplanned modal run still ends and
            // is counted.
            if (m_pick)
                m_pick(dlg);
            else
                dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
        });
        m_pDlg = std::make_unique<CConvertDlg>();
        // Attached before Create, which already runs a refresh whose traces are wanted.
        m_pDlg->m_onTrace = [this](const std::string& str) { m_traces.push_back(str); };
        theApp.m_pConvertDlg = m_pDlg.get();
        theApp.m_pMainWnd = m_pDlg.get();
        ASSERT_TRUE(m_pDlg->Create());
    }

    void TearDown() override
    {
        m_pDlg->DestroyWindow();
        m_pDlg.reset();
        theApp.m_pConvertDlg = nullptr;
        theApp.m_pMainWnd = nullptr;
        // The hooks capture this fixture, so they must not outlive it.
        CModalRunner::SetHook({});
        CMessageBox::SetHook({});
    }

    std::string WriteFile(const std::string& strName, const std::string& strBytes)
    {
        const std::string strPath = m_dir.filePath(QString::fromStdString(strName)).toStdString();
        // The temporary stream closes at the end of this statement, so the bytes are written
        // before the path is used; binary mode keeps CR/LF as given.
        std::ofstream(strPath, std::ios::binary) << strBytes;
        return strPath;
    }

    template <class W>
    W* Item(int nId) const
    {
        // Null for an unknown id or another widget type; the failure is recorded but the caller
        // still gets the null.
        auto* p = qobject_cast<W*>(m_pDlg->GetDlgItem(nId));
        EXPECT_NE(p, nullptr) << "control " << nId;
        return p;
    }
    QLineEdit* Edit(int nId) const { return Item<QLineEdit>(nId); }
    QComboBox* Combo(int nId) const { return Item<QComboBox>(nId); }
    QPushButton* Button(int nId) const { return Item<QPushButton>(nId); }
    QScrollBar* Bar() const { return Item<QScrollBar>(IDC_FIELD_SCROLL); }
    std::string Text(int nId) const { return m_pDlg->GetDlgItemText(nId); }

    // Types one key at a time, as a user does.
    void Type(int nEditId, const std::string& str) { QTest::keyClicks(Edit(nEditId), QString::fromStdString(str)); }
    void Choose(int nListId, const char* pszItem)
    {
        QComboBox* pCombo = Combo(nListId);
        const int nIndex = pCombo->findText(QString::fromLatin1(pszItem));
        ASSERT_GE(nIndex, 0) << pszItem;
        pCombo->setCurrentIndex(nIndex);  // a user's choice: raises the change event
    }
    // Opens a file with comma fields and CR/LF records.
    void Open(const std::string& strBytes)
    {
        Edit(IDC_IMPORT_PATH)->setText(QString::fromStdString(WriteFile("in.txt", strBytes)));
        Choose(IDC_FIELD_DELIM, "Comma");
        Choose(IDC_RECORD_DELIM, "CR/LF");
    }
    std::vector<std::string> Column(int nFirstId, int nCount = PREVIEW_ROWS) const
    {
        // Relies on consecutive ids down the rows: a count of 3 reads nFirstId to nFirstId + 2.
        std::vector<std::string> texts;
        for (int i = 0; i < nCount; ++i)
            texts.push_back(Text(nFirstId + i));
        return texts;
    }
    int Refreshes() const { return static_cast<int>(std::count(m_traces.begin(), m_traces.end(), "")); }

    QTemporaryDir m_dir;
    std::unique_ptr<CConvertDlg> m_pDlg;
    std::vector<std::string> m_boxes;
    std::vector<std::string> m_traces;
    std::function<void(CDialog&)> m_pick;
    int m_nPickerRuns = 0;
};
