/*
 * Checks what a screen reader is told about the program's windows, by asking Qt's accessibility
 * interfaces rather than the widgets' own properties. Heard and LabelOf fetch the role, name,
 * description and label of one widget, and Unnamed sweeps a whole window for controls left without
 * a name. The fixture tests apply them to the main dialog, its preview rows, the progress and
 * About windows and the field name picker. The last test checks the labelling rule by itself on a
 * made-up dialog template, with no window.
 */
#include "ConvertDlgFixture.h"

#include <QAccessible>
#include <QProgressBar>

#include "AboutDlg.h"
#include "AccessibleNames.h"
#include "FieldTypeDlg.h"
#include "GroupFrame.h"
#include "ResourceData.h"

namespace {

// What assistive technology hears of a widget.
struct HEARD {
    QAccessible::Role role;
    std::string strName;
    std::string strDescription;
};

HEARD Heard(QWidget* pWidget)
{
    // A widget without an interface gives NoRole and a visible marker as its name, so a comparison
    // fails with something readable. Unnamed passes such a widget by, as NoRole is not among its
    // roles.
    QAccessibleInterface* pIface = QAccessible::queryAccessibleInterface(pWidget);
    if (!pIface)
        return {QAccessible::NoRole, "(none)", ""};
    return {pIface->role(), pIface->text(QAccessible::Name).toStdString(),
            pIface->text(QAccessible::Description).toStdString()};
}

// The label that assistive technology relates to pWidget as its label; null when none.
QObject* LabelOf(QWidget* pWidget)
{
    QAccessibleInterface* pIface = QAccessible::queryAccessibleInterface(pWidget);
    // The first label found is enough, so the loop returns in its first pass.
    for (const auto& [pOther, relation] : pIface->relations(QAccessible::Label))
        return pOther->object();
    return nullptr;
}

// Every control of a window that a user can reach or that groups others must be named.
std::vector<std::string> Unnamed(const CDialog& dlg)
{
    // Static text is not in the list: it is read out as its own words and needs no other name.
    static const QAccessible::Role kNamed[] = {
        QAccessible::EditableText, QAccessible::ComboBox, QAccessible::Button,
        QAccessible::ScrollBar, QAccessible::Grouping, QAccessible::ProgressBar,
    };
    std::vector<std::string> unnamed;
    for (QWidget* pControl : dlg.GetWindow()->findChildren<QWidget*>()) {
        const HEARD heard = Heard(pControl);
        if (std::find(std::begin(kNamed), std::end(kNamed), heard.role) != std::end(kNamed) &&
            heard.strName.empty())
            unnamed.push_back(std::string(pControl->metaObject()->className()) + " " +
                              std::to_string(dlg.GetDlgCtrlID(pControl)));
    }
    return unnamed;
}

using Accessible = ConvertDlgFixture;

TEST_F(Accessible, MainDialogControlsAreNamedByTheirLabels)
{
    // The names drop the label's mnemonic mark and closing dots, so "&Import From..." is heard as
    // "Import From", while a button such as "Browse..." keeps its dots. The "Other" boxes have
    // spoken names that say which delimiter they belong to.
    struct CASE {
        int nId;
        QAccessible::Role role;
        const char* pszName;
        const char* pszDescription;  // the caption of the group around it
    } const cases[] = {
        {IDC_IMPORT_PATH, QAccessible::EditableText, "Import From", ""},
        {IDC_FORMAT, QAccessible::ComboBox, "Format", ""},
        {ID_FILE_OPEN, QAccessible::Button, "Browse...", ""},
        {IDC_FIELD_DELIM, QAccessible::ComboBox, "Field", "Delimiters"},
        {IDC_FIELD_DELIM_OTHER, QAccessible::EditableText, "Other field delimiter", "Delimiters"},
        {IDC_RECORD_DELIM, QAccessible::ComboBox, "Record", "Delimiters"},
        {IDC_RECORD_DELIM_OTHER, QAccessible::EditableText, "Other record delimiter", "Delimiters"},
        {IDC_EXPORT_PATH, QAccessible::EditableText, "Export To", ""},
        {IDC_DOC_TYPE, QAccessible::ComboBox, "Doc Type", ""},
        {ID_FILE_SAVE, QAccessible::Button, "Save As...", ""},
        {IDOK, QAccessible::Button, "Convert", ""},
        {IDC_NEXT, QAccessible::Button, "Next -->", "Record"},
        {IDC_PREVIOUS, QAccessible::Button, "<-- Previous", "Record"},
        {IDC_RECORD_POS, QAccessible::StaticText, "1 of 1", "Record"},
        {IDC_FIELD_SCROLL, QAccessible::ScrollBar, "Fields", ""},
    };
    for (const CASE& c : cases) {
        const HEARD heard = Heard(m_pDlg->GetDlgItem(c.nId));
        EXPECT_EQ(heard.role, c.role) << c.pszName;
        EXPECT_EQ(heard.strName, c.pszName);
        EXPECT_EQ(heard.strDescription, c.pszDescription) << c.pszName;
    }
    // A list's entry is its value, not its name.
    QAccessibleInterface* pFormat = QAccessible::queryAccessibleInterface(Combo(IDC_FORMAT));
    // Name and value are separate questions: the name stays "Format" whatever entry is chosen, and
    // the entry is reached as the value and through the text interface.
    EXPECT_EQ(pFormat->text(QAccessible::Value), "ASCII Delimited");
    ASSERT_NE(pFormat->textInterface(), nullptr);
    EXPECT_EQ(pFormat->textInterface()->text(0, pFormat->textInterface()->characterCount()),
              "ASCII Delimited");
    // A label names its control for assistive technology as a relation too.
    auto* pLabel = qobject_cast<QLabel*>(LabelOf(Edit(IDC_IMPORT_PATH)));
    ASSERT_NE(pLabel, nullptr);
    EXPECT_EQ(pLabel->text(), "&Import From...");

    std::vector<std::string> groups;
    for (QWidget* pControl : m_pDlg->GetWindow()->findChildren<QWidget*>()) {
        auto* pFrame = dynamic_cast<CGroupFrame*>(pControl);
        if (!pFrame)
            continue;
        const HEARD heard = Heard(pFrame);
        EXPECT_EQ(heard.role, QAccessible::Grouping);
        groups.push_back(heard.strName);
    }
    // Sorted so that the check does not depend on the order in which the frames were created.
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(groups, (std::vector<std::string>{"Delimiters", "Field Data", "Record"}));
}

// A row is heard as its field: the text as "field N", the name button as "name of field N: NAME",
// related to the row's number; the names follow the fields when the rows scroll.
TEST_F(Accessible, PreviewRowsAreHeardAsTheirFields)
{
    // Builds "a,b,c" and so on up to "n". Fourteen fields are more than the twelve rows, so there
    // is something to scroll, and each letter tells which field a row shows.
    std::string strRecord;
    for (int f = 1; f <= 14; ++f)
        strRecord += (f > 1 ? "," : "") + std::string(1, static_cast<char>('a' + f - 1));
    Open(strRecord + "\r\n");
    // Must be in place before the name button is clicked, because that click opens the picker and
    // returns only when it has ended.
    m_pick = [](CDialog& dlg) { qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_FIELD_TYPE_BASE + 1))->click(); };
    Button(IDC_FIELD_NAME1 + 1)->click();  // field 2: "Date"

    struct CASE {
        int nRow;
        const char* pszData;
        const char* pszButton;
        const char* pszText;
    };
    // Checks one row from every side: the text's name, value and label, then its button's name and
    // description. Row is the place on the screen, counted from 0, while the field number in the
    // names counts from 1.
    auto check = [this](const CASE& c) {
        QLineEdit* pData = Edit(IDC_FIELD_DATA1 + c.nRow);
        EXPECT_EQ(Heard(pData).strName, c.pszData);
        QAccessibleInterface* pIface = QAccessible::queryAccessibleInterface(pData);
        EXPECT_EQ(pIface->text(QAccessible::Value).toStdString(), c.pszText) << c.pszData;
        EXPECT_EQ(LabelOf(pData), m_pDlg->GetDlgItem(IDC_FIELD_NUMBER1 + c.nRow)) << c.pszData;
        EXPECT_EQ(Heard(Button(IDC_FIELD_NAME1 + c.nRow)).strName, c.pszButton);
        // Tab passes the field's text by: its name button is described by it.
        EXPECT_EQ(Button(IDC_FIELD_NAME1 + c.nRow)->accessibleDescription().toStdString(), c.pszText);
    };
    for (const CASE& c : {CASE{0, "field 1", "name of field 1: none", "a"},
                          CASE{1, "field 2", "name of field 2: Date", "b"},
                          CASE{11, "field 12", "name of field 12: none", "l"}})
        check(c);
    // One step moves the rows by one field: row 0 goes from field 1 to field 2 and row 11 from 12
    // to 13. "Date" must move from row 1 to row 0 with its field, and no row may keep its former
    // name.
    Bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    for (const CASE& c : {CASE{0, "field 2", "name of field 2: Date", "b"},
                          CASE{11, "field 13", "name of field 13: none", "m"}})
        check(c);
}

TEST_F(Accessible, EveryControlOfEveryWindowIsNamed)
{
    // Before any report the bar is named by the caption; after one it is named by the reported
    // text, so the name follows the progress.
    m_pDlg->m_dlgProgress.Begin(10);
    QProgressBar* pBar = m_pDlg->m_dlgProgress.GetBar();
    EXPECT_EQ(Heard(pBar).strName, "Converting File");
    m_pDlg->m_dlgProgress.Report(10, "10 of 10");
    EXPECT_EQ(Heard(pBar).role, QAccessible::ProgressBar);
    EXPECT_EQ(Heard(pBar).strName, "10 of 10");
    CAboutDlg about;
    // Created without a modal loop, so the box can be examined here next to the other two windows
    // and then destroyed by hand.
    ASSERT_TRUE(about.Create(m_pDlg.get()));
    for (CDialog* pDlg : std::initializer_list<CDialog*>{m_pDlg.get(), &m_pDlg->m_dlgProgress, &about})
        EXPECT_EQ(Unnamed(*pDlg), std::vector<std::string>{}) << pDlg->GetTemplate().pszCaption;
    about.DestroyWindow();
    m_pDlg->m_dlgProgress.End();

    Open("a,b\r\n");
    // Runs inside the picker's modal loop, so the checks see its controls live. The description
    // tells which field is being named, here field 2 with its text "b".
    m_pick = [](CDialog& dlg) {
        EXPECT_EQ(Unnamed(dlg), std::vector<std::string>{});
        EXPECT_EQ(Heard(dlg.GetWindow()).strDescription, "Field 2: b");
        for (int nId : {IDC_FIELD_TYPE_BASE, IDC_FIELD_TYPE_BASE + 88})
            EXPECT_EQ(Heard(dlg.GetDlgItem(nId)).strName,
                      qobject_cast<QPushButton*>(dlg.GetDlgItem(nId))->text().toStdString());
        // Ends the picker; without it the click below would not return.
        QTest::keyClick(dlg.GetWindow(), Qt::Key_Escape);
    };
    Button(IDC_FIELD_NAME1 + 1)->click();
    // The checks in the callback count only if it ran, and this proves that it did, once.
    EXPECT_EQ(m_nPickerRuns, 1);
}

// The label rule on its own: beside on the row, just above, or else the static text before it.
TEST(AccessibleNames, ALabelBesideOrAboveOrBeforeNamesAControl)
{
    // The four numbers after each text are left, top, width and height. "&Name..." ends at 5 + 10
    // = 15, the top of item 1, so it stands just above it. "Kind" ends at 5 + 25 = 30, the left
    // edge of item 3 on the same row. "Far" ends at 25, well short of item 6 at 60, and names it
    // only by coming directly before it.
    const DIALOG_ITEM items[] = {
        {IDC_STATIC, CONTROL_KIND::Static, "&Name...", 5, 5, 40, 10, 0, {}},   // 0: above 1
        {10, CONTROL_KIND::Edit, "", 5, 15, 100, 12, 0, {}},                    // 1
        {IDC_STATIC, CONTROL_KIND::Static, "Kind", 5, 30, 25, 8, 0, {}},       // 2: beside 3
        {11, CONTROL_KIND::DropDownList, "", 30, 30, 50, 40, 0, {}},            // 3
        {12, CONTROL_KIND::Edit, "", 90, 30, 20, 12, 0, {}},                    // 4: none
        {IDC_STATIC, CONTROL_KIND::Static, "Far", 5, 60, 20, 8, 0, {}},        // 5
        {13, CONTROL_KIND::Edit, "", 60, 60, 20, 12, 0, {}},                    // 6: before
        {14, CONTROL_KIND::Static, "7", 5, 80, 10, 8, 0, {}},                   // 7: has an id
        {15, CONTROL_KIND::Edit, "", 60, 80, 20, 12, 0, {}},                    // 8: none
        {IDC_STATIC, CONTROL_KIND::Static, "Caption", 5, 95, 40, 8, 0, {}},    // 9
        {16, CONTROL_KIND::PushButton, "OK", 5, 103, 40, 14, 0, {}},            // 10: own text
        {IDC_STATIC, CONTROL_KIND::Static, "Heading", 5, 120, 40, 8, 0, {}},   // 11
        {17, CONTROL_KIND::VScrollBar, "", 90, 120, 8, 40, 0, {}},              // 12: not by order
    };
    std::vector<const DIALOG_ITEM*> list;
    for (const DIALOG_ITEM& item : items)
        list.push_back(&item);
    // Each entry is the index of the item's label, or -1 for none. Item 4 follows a list, not a
    // static text, and item 8 follows a text with an id of its own, so neither gets one. The
    // button at 10 has "Caption" right above it but keeps its own text, and the scroll bar at 12
    // does not take the heading before it.
    const int expected[] = {-1, 0, -1, 2, -1, -1, 5, -1, -1, -1, -1, -1, -1};
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(CAccessibleNames::LabelIndex(list, i), expected[i]) << i;
    // The mnemonic mark and the closing dots are not spoken, but a doubled mark stands for a real
    // ampersand and must survive as one.
    EXPECT_EQ(CAccessibleNames::Spoken("&Name..."), "Name");
    EXPECT_EQ(CAccessibleNames::Spoken("Q&&A"), "Q&A");
}

}  // namespace
