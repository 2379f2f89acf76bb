#include "ConvertDlgFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTimer>

#include "BusyRefresh.h"

namespace {

TEST(BusyRefresh, ProgressTexts)
{
    struct CASE {
        int64_t nRecord, nFields;
        const char* pszText;
    } const cases[] = {
        {1, 0, "Counting records: 1"},
        {999, 0, "Counting records: 999"},
        {1000, 0, "Counting records: 1,000"},
        {1234567, 0, "Counting records: 1,234,567"},
        {1, 123456789012, "Counting fields: 123,456,789,012"},
        {INT64_MAX, 0, "Counting records: 9,223,372,036,854,775,807"},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(CBusyRefresh::Text(c.nRecord, c.nFields), c.pszText);
}

// A refresh read in many pieces, with the blink and the turn interval at 0: what a timer saw
// during its turns, and what it asked for.
class BusyRefreshDlg : public ConvertDlgFixture {
protected:
    void SetUp() override
    {
        ConvertDlgFixture::SetUp();
        CBusyRefresh::SetTimes(0, 0);
    }
    void TearDown() override
    {
        CBusyRefresh::SetTimes(100, 40);
        ConvertDlgFixture::TearDown();
    }
    // Records the record label and the cursor at every turn; runs fnAt at the nAt-th.
    void Watch(int nAt = 0, std::function<void()> fnAt = {})
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this, nAt, fnAt] {
            m_labels.push_back(Text(IDC_RECORD_POS));
            const QCursor* pCursor = QApplication::overrideCursor();
            m_bBusyCursor = m_bBusyCursor || (pCursor && pCursor->shape() == Qt::WaitCursor);
            if (static_cast<int>(m_labels.size()) == nAt && fnAt)
                fnAt();
        });
        m_timer.start();
    }

    QTimer m_timer;
    std::vector<std::string> m_labels;
    bool m_bBusyCursor = false;
};

std::string Records(int nCount, const char* pszPrefix)
{
    std::string str;
    for (int i = 1; i <= nCount; ++i)
        str += pszPrefix + std::to_string(i) + ",x\r\n";
    return str;
}

TEST_F(BusyRefreshDlg, ALongRefreshShowsTheBusyCursorAndCountsInTheRecordLabel)
{
    m_pDlg->m_pConverter->SetScanChunk(256);
    Open(Records(2000, "r"));
    Watch();
    m_pDlg->OnNext();
    m_timer.stop();
    ASSERT_GT(m_labels.size(), 10u);
    EXPECT_TRUE(m_bBusyCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_NE(std::find_if(m_labels.begin(), m_labels.end(),
                           [](const std::string& s) { return s.starts_with("Counting records: 1,"); }),
              m_labels.end());
    EXPECT_TRUE(std::is_sorted(m_labels.begin(), m_labels.end(), [](const std::string& a, const std::string& b) {
        return a.size() < b.size() || (a.size() == b.size() && a < b);
    })) << "the count only grows";
    EXPECT_EQ(Text(IDC_RECORD_POS), "2 of 2000");
    EXPECT_EQ(Text(IDC_FIELD_DATA1), "r2");
}

// A record of many fields counts its fields while it is read.
TEST_F(BusyRefreshDlg, ALongRecordCountsItsFields)
{
    m_pDlg->m_pConverter->SetScanChunk(256);
    std::string strRecord;
    for (int i = 1; i <= 5000; ++i)
        strRecord += "f" + std::to_string(i) + ",";
    Open(strRecord + "last");
    Watch();
    m_pDlg->OnNext();
    m_timer.stop();
    EXPECT_NE(std::find_if(m_labels.begin(), m_labels.end(),
                           [](const std::string& s) { return s.starts_with("Counting fields: 4,"); }),
              m_labels.end());
    EXPECT_EQ(Text(IDC_RECORD_POS), "1 of 1");
    EXPECT_EQ(m_pDlg->m_nFieldCount, 5000);
}

// What a turn runs that asks for a refresh (a file dropped, a timer) waits for the refresh
// under way and then runs: the preview ends on the new file.
TEST_F(BusyRefreshDlg, ARefreshAskedForDuringATurnRunsAfterTheOneUnderWay)
{
    m_pDlg->m_pConverter->SetScanChunk(256);
    Open(Records(2000, "r"));
    const std::string strSecond = WriteFile("second.txt", Records(3, "s"));
    Watch(3, [&] { m_pDlg->TakePath(IDC_IMPORT_PATH, strSecond); });
    m_pDlg->OnNext();
    m_timer.stop();
    EXPECT_EQ(Text(IDC_IMPORT_PATH), strSecond);
    EXPECT_EQ(Text(IDC_FIELD_DATA1), "s2");
    EXPECT_EQ(Text(IDC_RECORD_POS), "2 of 3");
    EXPECT_GE(Refreshes(), 2);
}

// While a newly chosen file is counted, the rows and the note of the previous one are gone and
// the record label says the count is under way.
TEST_F(BusyRefreshDlg, ANewFileBlanksThePreviewWhileItIsCounted)
{
    m_pDlg->m_pConverter->SetScanChunk(256);
    Open(Records(3, "old"));
    ASSERT_EQ(Text(IDC_FIELD_DATA1), "old1");
    const std::string strSecond = WriteFile("second.txt", Records(2000, "new"));
    std::vector<std::string> firstRows;
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, [&] {
        if (firstRows.empty())
            firstRows = {Text(IDC_FIELD_DATA1), Text(IDC_FIELD_DATA1 + 1), Text(IDC_NOTE), Text(IDC_RECORD_POS)};
    });
    m_timer.start();
    Edit(IDC_IMPORT_PATH)->setText(QString::fromStdString(strSecond));
    m_timer.stop();
    ASSERT_EQ(firstRows.size(), 4u);
    EXPECT_EQ(firstRows[0], "");
    EXPECT_EQ(firstRows[1], "");
    EXPECT_EQ(firstRows[2], "");
    EXPECT_TRUE(firstRows[3].starts_with("Counting records")) << firstRows[3];
    EXPECT_EQ(Text(IDC_FIELD_DATA1), "new1");
    EXPECT_EQ(Text(IDC_RECORD_POS), "1 of 2000");
}

// A choice made in the open list is acted on once the list has closed, not under it.
TEST_F(ConvertDlgFixture, AChoiceInTheOpenListIsActedOnOnceTheListHasClosed)
{
    Open("a;b,c\r\n");
    QComboBox* pCombo = Combo(IDC_FIELD_DELIM);
    pCombo->showPopup();
    ASSERT_TRUE(pCombo->view()->isVisible());
    const int nBefore = Refreshes();
    pCombo->setCurrentIndex(pCombo->findText("Semi-Colon"));
    EXPECT_EQ(Refreshes(), nBefore) << "nothing runs while the list is open";
    pCombo->hidePopup();
    QCoreApplication::processEvents();
    EXPECT_EQ(Refreshes(), nBefore + 1);
    EXPECT_EQ(Column(IDC_FIELD_DATA1, 2), (std::vector<std::string>{"a", "b,c"}));
}

// A short refresh changes neither the cursor nor the label.
TEST_F(ConvertDlgFixture, AShortRefreshLeavesTheCursorAndLabel)
{
    Open(Records(3, "r"));
    QTimer timer;
    bool bBusy = false;
    QObject::connect(&timer, &QTimer::timeout, [&] { bBusy = bBusy || QApplication::overrideCursor(); });
    timer.start(0);
    m_pDlg->OnNext();
    timer.stop();
    EXPECT_FALSE(bBusy);
    EXPECT_EQ(Text(IDC_RECORD_POS), "2 of 3");
}

}  // namespace
