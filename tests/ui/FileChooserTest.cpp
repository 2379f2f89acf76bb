#include "ConvertDlgFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <deque>

#include "FileChooser.h"
#include "PathChooser.h"

namespace {

// Browse and Save As with the file chooser replaced: it answers from a queue of choices (an
// empty text is a cancel) and records what it was asked for. The current folder is restored.
class FileChoosers : public ConvertDlgFixture {
protected:
    void SetUp() override
    {
        ConvertDlgFixture::SetUp();
        m_strStartFolder = QDir::currentPath();
        CFileChooser::SetHook([this](const CFileChooser::REQUEST& request, std::string& strPath) {
            m_requests.push_back(request);
            if (m_answers.empty() || m_answers.front().empty()) {
                if (!m_answers.empty())
                    m_answers.pop_front();
                return false;
            }
            strPath = m_answers.front();
            m_answers.pop_front();
            return true;
        });
    }
    void TearDown() override
    {
        CFileChooser::SetHook({});
        QDir::setCurrent(m_strStartFolder);
        ConvertDlgFixture::TearDown();
    }

    // A file under a chain of long folder names, longer than an edit shows at once.
    std::string LongPath(const std::string& strName, const std::string& strBytes)
    {
        const QString strFolder = m_dir.filePath(QString(40, 'a') + "/" + QString(40, 'b'));
        QDir().mkpath(strFolder);
        const std::string strPath = (strFolder + "/" + QString::fromStdString(strName)).toStdString();
        std::ofstream(strPath, std::ios::binary) << strBytes;
        return strPath;
    }

    // The edit holds strPath with the focus, the caret after its last character, nothing
    // selected and the end of the path in view.
    void ExpectPathInEdit(int nEditId, const std::string& strPath)
    {
        QLineEdit* pEdit = Edit(nEditId);
        EXPECT_EQ(Text(nEditId), strPath);
        EXPECT_EQ(m_pDlg->GetWindow()->focusWidget(), pEdit);
        EXPECT_EQ(pEdit->cursorPosition(), pEdit->text().length());
        EXPECT_FALSE(pEdit->hasSelectedText());
        pEdit->grab();  // lays the text out as painting does
        const QRect caret = pEdit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_LE(caret.right(), pEdit->width());
        EXPECT_GE(caret.left(), 0);
    }

    std::deque<std::string> m_answers;
    std::vector<CFileChooser::REQUEST> m_requests;
    QString m_strStartFolder;
};

// Browse refreshes twice (once for the changed text, once by the command); Save As not at all.
TEST_F(FileChoosers, AChosenFileIsWrittenIntoItsEditAsIfTyped)
{
    struct CASE {
        int nCommand, nEditId;
        bool bOpen;
        int nRefreshes;
    };
    const CASE cases[] = {
        {ID_FILE_OPEN, IDC_IMPORT_PATH, true, 2},
        {ID_FILE_SAVE, IDC_EXPORT_PATH, false, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.nCommand);
        const std::string strPath = LongPath(c.bOpen ? "list.csv" : "existing.qf", "a,b\r\nc,d\r\n");
        m_requests.clear();
        m_answers = {strPath};
        const int nBefore = Refreshes();
        Button(c.nCommand)->click();

        ASSERT_EQ(m_requests.size(), 1u);
        EXPECT_EQ(m_requests[0].bOpen, c.bOpen);
        EXPECT_EQ(m_requests[0].pOwner, m_pDlg.get());
        ExpectPathInEdit(c.nEditId, strPath);
        EXPECT_EQ(Refreshes() - nBefore, c.nRefreshes);
        EXPECT_TRUE(m_boxes.empty());
        EXPECT_EQ(QDir::currentPath(), QFileInfo(QString::fromStdString(strPath)).absolutePath());
    }
    EXPECT_TRUE(Button(IDC_NEXT)->isEnabled()) << "the chosen import file was opened";
}

TEST_F(FileChoosers, ACancelledChooserChangesNothing)
{
    for (const int nCommand : {ID_FILE_OPEN, ID_FILE_SAVE}) {
        m_pDlg->SetDlgItemText(IDC_IMPORT_PATH, "typed.csv");
        m_pDlg->SetDlgItemText(IDC_EXPORT_PATH, "out.qf");
        m_pDlg->SetFocusTo(IDC_FORMAT);
        const int nBefore = Refreshes();
        m_answers = {""};
        Button(nCommand)->click();
        EXPECT_EQ(Text(IDC_IMPORT_PATH), "typed.csv");
        EXPECT_EQ(Text(IDC_EXPORT_PATH), "out.qf");
        EXPECT_EQ(m_pDlg->GetWindow()->focusWidget(), Combo(IDC_FORMAT));
        EXPECT_EQ(Refreshes(), nBefore);
        EXPECT_EQ(QDir::currentPath(), m_strStartFolder);
    }
}

TEST_F(FileChoosers, SaveAsRefusesWhatCannotBeWrittenAndAsksAgain)
{
    const std::string strReadOnly = WriteFile("read-only.qf", "keep");
    QFile::setPermissions(QString::fromStdString(strReadOnly), QFile::ReadOwner | QFile::ReadUser);
    const QString strLocked = m_dir.filePath("locked");
    QDir().mkpath(strLocked);
    QFile::setPermissions(strLocked, QFile::ReadOwner | QFile::ExeOwner);
    const std::string strInLocked = (strLocked + "/new.qf").toStdString();
    const std::string strGood = m_dir.filePath("good.qf").toStdString();

    // Judged as it will be opened: the missing folder is not tidied away by its "..".
    const std::string strThroughMissing = m_dir.filePath("missing/../new.qf").toStdString();

    m_answers = {strReadOnly, strInLocked, m_dir.path().toStdString(), strThroughMissing, strGood};
    Button(ID_FILE_SAVE)->click();
    QFile::setPermissions(strLocked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_EQ(m_requests.size(), 5u);
    const std::vector<std::string> expected = {
        "The file is read-only: " + strReadOnly + "\nChoose another name.",
        "The folder is write-protected: " + strLocked.toStdString() + "\nChoose another name.",
        "This is a folder: " + m_dir.path().toStdString() + "\nChoose another name.",
        "The folder does not exist: " + m_dir.filePath("missing/..").toStdString() + "\nChoose another name.",
    };
    EXPECT_EQ(m_boxes, expected);
    EXPECT_EQ(Text(IDC_EXPORT_PATH), strGood);
}

// The real save chooser asks before an existing file is taken; "No" goes back to the chooser.
TEST(SaveChooser, AsksBeforeAnExistingFileIsReplaced)
{
    QTemporaryDir dir;
    const QString strExisting = dir.filePath("existing.qf");
    QFile file(strExisting);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    std::vector<QString> questions;
    int nAnswers = 0;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (auto* pBox = qobject_cast<QMessageBox*>(pModal)) {
            questions.push_back(pBox->text());
            pBox->button(nAnswers++ == 0 ? QMessageBox::No : QMessageBox::Yes)->click();
        } else if (auto* pChooser = qobject_cast<QFileDialog*>(pModal)) {
            if (nAnswers >= 2) {  // never hang: a chooser still open after two answers gives up
                pChooser->reject();
                return;
            }
            pChooser->selectFile(strExisting);
            // Queued: the overwrite question runs a nested loop in which this timer must fire.
            QMetaObject::invokeMethod(pChooser, "accept", Qt::QueuedConnection);
        }
    });
    driver.start();

    std::string strChosen;
    const bool bChosen = CFileChooser::Run({false, nullptr}, strChosen);
    driver.stop();

    EXPECT_TRUE(bChosen);
    EXPECT_EQ(QString::fromStdString(strChosen), strExisting);
    ASSERT_EQ(questions.size(), 2u) << "asked, answered No, back in the chooser, asked again";
    EXPECT_TRUE(questions[0].contains("existing.qf"));
}

}  // namespace
