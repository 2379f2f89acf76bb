// A spreadsheet in the window: its first sheet previewed as its CSV export, the delimiter and
// Format lists set for it and closed to change, open again for the next text file, and a file
// that cannot be read named in the note.
#include <QCheckBox>
#include <QFile>

#include "ConvertDlgFixture.h"

namespace {

const std::string kSheets = std::string(QF_TEST_DATA) + "/sheets/";

using SheetWindow = ConvertDlgFixture;

}  // namespace

TEST_F(SheetWindow, SheetPreviewedAsItsCsv)
{
    // Choices of the user's own for a text file come first: a sheet sets them all the same.
    Open("a;b\r\n");
    Choose(IDC_FIELD_DELIM, "Semi-Colon");
    for (const char* pszFile : {"spreadsheet-program.ods", "openpyxl.xlsx"}) {
        SCOPED_TRACE(pszFile);
        const std::string strPath = WriteFile(std::string("book-") + pszFile, "");
        QFile::remove(QString::fromStdString(strPath));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(kSheets + pszFile), QString::fromStdString(strPath)));
        Edit(IDC_IMPORT_PATH)->setText(QString::fromStdString(strPath));
        EXPECT_EQ(Text(IDC_FIELD_DELIM), "Comma");
        EXPECT_EQ(Text(IDC_RECORD_DELIM), "CR/LF");
        EXPECT_EQ(Text(IDC_FORMAT), "UTF-8 Delimited");
        for (const int nId : {IDC_FIELD_DELIM, IDC_RECORD_DELIM, IDC_FORMAT})
            EXPECT_FALSE(Combo(nId)->isEnabled()) << nId;
        // Its heading row is found as a text file's is: the first record shown is the first data.
        EXPECT_TRUE(Item<QCheckBox>(IDC_HEADINGS)->isChecked());
        EXPECT_EQ(Text(IDC_RECORD_POS), "1 of 5");
        EXPECT_EQ(Column(IDC_FIELD_DATA1, 4),
                  (std::vector<std::string>{"Jorgen AEro", "01234", "004915112345678", "1980-02-29"}));
        // A cell's quotes are its text: the copy doubles them, the window reads them back as one.
        QTest::mouseClick(Button(IDC_NEXT), Qt::LeftButton);
        EXPECT_EQ(Text(IDC_FIELD_DATA1), "Zoe, \"Z\"");
        QTest::mouseClick(Button(IDC_PREVIOUS), Qt::LeftButton);
    }
    // A text file again: the lists are open, and guessed afresh.
    Edit(IDC_IMPORT_PATH)->setText(QString::fromStdString(WriteFile("next.txt", "a\tb\r\nc\td\r\n")));
    EXPECT_TRUE(Combo(IDC_FIELD_DELIM)->isEnabled());
    EXPECT_TRUE(Combo(IDC_FORMAT)->isEnabled());
    EXPECT_EQ(Text(IDC_FIELD_DELIM), "Tab");
}

TEST_F(SheetWindow, UnreadableSpreadsheetNamedInTheNote)
{
    const std::string strWhole = [] {
        std::ifstream in(kSheets + "xlsxwriter.xlsx", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    Edit(IDC_IMPORT_PATH)->setText(QString::fromStdString(WriteFile("cut.xlsx", strWhole.substr(0, strWhole.size() / 2))));
    EXPECT_FALSE(Button(IDC_NEXT)->isEnabled());
    EXPECT_EQ(Item<QLabel>(IDC_NOTE)->toolTip().toStdString(), "Import From is damaged or incomplete");
}
