/*
 * Checks what the window does with a file whose first record holds headings: it sets them aside,
 * skips lines before the table, proposes names for the fields, and opens, saves and remembers
 * mappings. A test opens a file through the Import From edit, reads the controls, and in some
 * cases converts and compares the document byte for byte with the one the command-line program
 * writes from the same file. The fixture keeps remembered mappings in the test's own folder and
 * answers the file chooser with m_strChosen, which a test sets before it clicks a mapping button.
 */
#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <fstream>
#include <sstream>

#include "ConvertDlgFixture.h"
#include "FieldType.h"
#include "FileChooser.h"
#include "MappingStore.h"

namespace {

// Reads in binary, so line ends are compared as written. A file that cannot be opened gives an
// empty text, not an error.
std::string ReadAll(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// One heading line, three records and six columns. The counts in the tests rest on this: "1 of 3"
// with the headings aside, "1 of 4" when they are data. The last record leaves two fields empty.
const std::string CONTACTS =
    "First Name,Last Name,Company,E-mail Address,Mobile Phone,Categories\r\n"
    "Ann,Lee,Acme,ann@acme.example,555 0101,Friends\r\n"
    "Bo,Park,Park & Co,bo@park.example,555 0102,Work\r\n"
    "Cy,Ng,,cy@ng.example,555 0103,\r\n";

}  // namespace

class Headings : public ConvertDlgFixture {
protected:
    void SetUp() override
    {
        ConvertDlgFixture::SetUp();
        // Keeps the mappings of whoever runs the tests out of it: none of theirs is applied, and
        // none is overwritten by a conversion here.
        CMappingStore::SetFolder(m_dir.filePath("kept").toStdString());
        // Serves opening and saving alike; an empty m_strChosen acts as a cancel.
        CFileChooser::SetHook([this](const CFileChooser::REQUEST&, std::string& strPath) {
            strPath = m_strChosen;
            return !strPath.empty();
        });
    }
    void TearDown() override
    {
        // The hook holds this fixture's address, so it must be gone before the fixture is.
        CFileChooser::SetHook({});
        CMappingStore::SetFolder("");
        ConvertDlgFixture::TearDown();
    }
    QCheckBox* Box() const { return Item<QCheckBox>(IDC_HEADINGS); }
    void OpenPath(const std::string& strName, const std::string& strBytes)
    {
        // The path is remembered because Cli() converts the same file that the window has open.
        m_strImport = WriteFile(strName, strBytes);
        Edit(IDC_IMPORT_PATH)->setText(QString::fromStdString(m_strImport));
    }
    std::string Convert(const char* pszName)
    {
        const std::string strOut = m_dir.filePath(pszName).toStdString();
        Edit(IDC_EXPORT_PATH)->setText(QString::fromStdString(strOut));
        // The conversion is finished when click() returns, so the file can be read at once.
        Button(IDOK)->click();
        return ReadAll(strOut);
    }
    std::string Cli(const QStringList& args)
    {
        const std::string strOut = m_dir.filePath("cli.qf").toStdString();
        QProcess cli;
        cli.start(QF_CLI, QStringList{"convert", QString::fromStdString(m_strImport), "--output",
                                      QString::fromStdString(strOut), "--quiet"} + args);
        // EXPECT, not ASSERT: the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(cli.waitForFinished(30000));
        EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        return ReadAll(strOut);
    }

    std::string m_strImport, m_strChosen;
};

TEST_F(Headings, AContactsExportOpensWithItsHeadingsAsideAndItsNamesProposed)
{
    OpenPath("contacts.csv", CONTACTS);
    EXPECT_TRUE(Box()->isChecked()) << "the first record looks like headings";
    EXPECT_EQ(Text(IDC_RECORD_POS), "1 of 3") << "the data records alone are counted";
    EXPECT_EQ(Text(IDC_FIELD_DATA1), "Ann");
    // The edits of the data column have consecutive ids, so adding 3 gives the fourth field.
    EXPECT_EQ(Edit(IDC_FIELD_DATA1 + 3)->accessibleName().toStdString(), "field 4, heading E-mail Address");
    // Two headings may share a name: First Name and Last Name both go to To:Name, which the
    // document then holds as "Ann Lee". Categories finds no match and stays empty, hence 5 of 6 in
    // the note.
    EXPECT_EQ(Column(IDC_FIELD_NAME1, 6),
              (std::vector<std::string>{"To:Name", "To:Name", "To:Company", "To:Email", "Cell Phone", ""}));
    EXPECT_TRUE(Button(IDOK)->isEnabled());
    EXPECT_EQ(Item<QLabel>(IDC_NOTE)->toolTip().toStdString(), "5 of 6 headings matched to names: check them before Convert");

    // The document has no heading body, and the command line's --match-headings writes the same.
    const std::string strDoc = Convert("win.qf");
    EXPECT_EQ(strDoc.find("First Name"), std::string::npos);
    EXPECT_NE(strDoc.find("Ann Lee"), std::string::npos);
    EXPECT_EQ(Cli({"--match-headings"}), strDoc);

    // The user's choice holds: without headings the first record is data again.
    Box()->click();
    EXPECT_EQ(Text(IDC_RECORD_POS), "1 of 4");
    EXPECT_EQ(Text(IDC_FIELD_DATA1), "First Name");
    EXPECT_EQ(Edit(IDC_FIELD_DATA1)->accessibleName().toStdString(), "field 1");
}

TEST_F(Headings, LinesBeforeTheTableAreSkipped)
{
    OpenPath("bank.csv", "Kontonummer:;12345678\nZeitraum:;03.2024\n\n"
                         "Buchungstag;Text;Betrag\n01.03.2024;Miete;-800,00\n02.03.2024;Gehalt;2500,00\n");
    // Two lines of account data and the empty line are skipped, the fourth line gives the
    // headings, and two records remain.
    EXPECT_EQ(Text(IDC_SKIP), "3");
    EXPECT_TRUE(Box()->isChecked());
    EXPECT_EQ(Text(IDC_RECORD_POS), "1 of 2");
    EXPECT_EQ(Text(IDC_FIELD_DATA1), "01.03.2024");
    // Skipping five lines leaves only the last one, the Gehalt line. With the box still checked it
    // is taken as the headings, and no record is left after it.
    Edit(IDC_SKIP)->setText("5");  // past the table: nothing to convert, and the note says why
    EXPECT_FALSE(Button(IDC_NEXT)->isEnabled());
    EXPECT_EQ(Item<QLabel>(IDC_NOTE)->toolTip().toStdString(), "No record after the headings");
    EXPECT_TRUE(Box()->isEnabled()) << "the choice can be undone";
    Edit(IDC_SKIP)->setText("0");
    Box()->click();
    // With nothing skipped and no headings, all six lines count, the empty one included.
    EXPECT_EQ(Text(IDC_RECORD_POS), "1 of 6");
    EXPECT_EQ(Text(IDC_FIELD_DATA1), "Kontonummer:");
}

TEST_F(Headings, AMappingSavedInTheWindowGivesTheCommandLineTheSameDocument)
{
    OpenPath("contacts.csv", CONTACTS);
    Button(IDC_CLEAR_MAPPING)->click();
    EXPECT_EQ(Column(IDC_FIELD_NAME1, 2), (std::vector<std::string>{"", ""}));
    EXPECT_FALSE(Button(IDOK)->isEnabled());
    m_strChosen = m_dir.filePath("m.txt").toStdString();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the window reads it. It names one field by its heading and the other by its number, with the
    // name in lower case; fields without a line stay empty.
    std::ofstream(m_strChosen) << "# mine\nE-mail Address=To:Email\n2=to:name\n";
    Button(IDC_OPEN_MAPPING)->click();
    EXPECT_EQ(Column(IDC_FIELD_NAME1, 4), (std::vector<std::string>{"", "To:Name", "", "To:Email"}));
    m_strChosen = m_dir.filePath("saved.txt").toStdString();
    Button(IDC_SAVE_MAPPING)->click();
    // The first line is left out of the comparison. The field opened as "2" is saved under its
    // heading, and its name in the list's own spelling.
    EXPECT_EQ(ReadAll(m_strChosen).substr(ReadAll(m_strChosen).find('\n') + 1),
              "E-mail Address=To:Email\nLast Name=To:Name\n");
    const std::string strDoc = Convert("win.qf");
    EXPECT_EQ(Cli({"--header", "--mapping", QString::fromStdString(m_strChosen)}), strDoc);

    // A line that names no field changes nothing and says which line.
    std::ofstream(m_strChosen) << "Fax=To:Phone\n";
    // The whole file is refused: the names set before remain, as the last check shows.
    Button(IDC_OPEN_MAPPING)->click();
    ASSERT_FALSE(m_boxes.empty());
    EXPECT_EQ(m_boxes.back(), "mapping file '" + m_strChosen + "' line 1: no field 'Fax' in this file");
    EXPECT_EQ(Column(IDC_FIELD_NAME1, 4), (std::vector<std::string>{"", "To:Name", "", "To:Email"}));
}

TEST_F(Headings, TheMappingConvertedIsRememberedForTheSameHeadings)
{
    OpenPath("contacts.csv", CONTACTS);
    Button(IDC_CLEAR_MAPPING)->click();
    // Only two fields get a name, one of them Categories, which the automatic match leaves empty.
    // The remembered mapping can therefore be told from a proposed one.
    m_strChosen = WriteFile("m.txt", "Company=To:Company\nCategories=Subject\n");
    Button(IDC_OPEN_MAPPING)->click();
    Convert("first.qf");
    // Kept in the configuration folder: headings and names, never a field's data.
    const QStringList kept = QDir(m_dir.filePath("kept")).entryList(QDir::Files);
    // ASSERT, because kept[0] is read next and must exist.
    ASSERT_EQ(kept.size(), 1);
    const std::string strKept = ReadAll(m_dir.filePath("kept/" + kept[0]).toStdString());
    EXPECT_NE(strKept.find("Company=To:Company"), std::string::npos);
    EXPECT_EQ(strKept.find("Acme"), std::string::npos);

    // Another file with the same headings: the window applies it, and says so.
    m_pDlg->OnClearMapping();
    // Takes the heading line with its CR/LF from CONTACTS and adds a new record, so only the
    // headings can link this file to the kept mapping. The names were cleared just before, so what
    // shows up now was not simply left over.
    OpenPath("more.csv", CONTACTS.substr(0, CONTACTS.find("\r\n") + 2) + "Di,Roe,Roe Inc,di@roe.example,1,VIP\r\n");
    // The first two fields stay empty where the automatic match would give To:Name: the kept
    // mapping replaces the proposal and is not mixed with it.
    EXPECT_EQ(Column(IDC_FIELD_NAME1, 6), (std::vector<std::string>{"", "", "To:Company", "", "", "Subject"}));
    EXPECT_EQ(Item<QLabel>(IDC_NOTE)->toolTip().toStdString(),
              "The mapping last converted with these headings is set: change or clear it");
    // Other headings get the match table's names instead.
    m_pDlg->OnClearMapping();
    OpenPath("other.csv", "Vorname,Nachname,E-Mail-Adresse\nJo,Bauer,jo@b.example\nEd,Kahn,ed@k.example\n");
    EXPECT_EQ(Column(IDC_FIELD_NAME1, 3), (std::vector<std::string>{"To:Name", "To:Name", "To:Email"}));
}
