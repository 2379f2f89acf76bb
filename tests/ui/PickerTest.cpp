/*
 * Drives the field type picker, run alone through DoModal or opened from the main dialog's name
 * buttons, and checks its layout, keyboard, filter, placement and result. The fixture's m_pick
 * callback plays the user while the picker is open, so it has to be set before the click or
 * DoModal that opens it. Checks on the open picker stand inside that callback; the outcome is
 * checked after it, as DoModal's result or as the row's text and the map list. A picked name comes
 * back as its button id, IDC_FIELD_TYPE_BASE plus the entry's nId.
 */
#include "ConvertDlgFixture.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QScrollArea>
#include <variant>

#include "FieldType.h"
#include "FieldTypeDlg.h"
#include "FieldTypeGrid.h"

namespace {

// Null when the dialog has no such control or it is not a push button, which lets a test check
// that an id is unused.
QPushButton* PickerButton(CDialog& dlg, int nId)
{
    return qobject_cast<QPushButton*>(dlg.GetDlgItem(nId));
}

// Clicks the picker's button for a catalogue name.
std::function<void(CDialog&)> ClickName(const char* pszName)
{
    // The lambda keeps the pointer, not a copy of the text, so the name must outlive the picker's
    // run. A name that is not in the catalogue clicks nothing.
    return [pszName](CDialog& dlg) {
        for (const FIELDTYPE* p = g_fieldTypes; p->pszName; ++p)
            if (std::string(p->pszName) == pszName)
                PickerButton(dlg, IDC_FIELD_TYPE_BASE + p->nId)->click();
    };
}

using Picker = ConvertDlgFixture;

TEST_F(Picker, LaysOutOneButtonPerEntryInTheGrownGrid)
{
    // The cell is as wide as the widest name and as high as the highest: names of 40x15 and 60x14
    // give 60x15. The picker has to arrive at the same size from the same font.
    QSize cell(0, 0);
    const QFontMetrics fm(QApplication::font());
    int nNames = 0;
    for (const FIELDTYPE* p = g_fieldTypes; p->pszName; ++p, ++nNames)
        cell = cell.expandedTo({fm.horizontalAdvance(QString::fromLatin1(p->pszName)), fm.height()});
    // Grow gives the size of the whole grid, and its width tells Place where the rows break. Both
    // need the same cell and count, or the expected rectangles would not belong to this grid.
    const QSize grid = CFieldTypeGrid::Grow(cell, nNames);
    const std::vector<QRect> cells = CFieldTypeGrid::Place(cell, nNames, grid.width());

    int nResult = 0;
    m_pick = [&](CDialog& dlg) {
        auto& picker = static_cast<CFieldTypeDlg&>(dlg);
        EXPECT_EQ(picker.GetCellSize(), cell);
        EXPECT_FALSE(picker.IsScrolling());
        // The grid stands below the filter row.
        QWidget* pArea = PickerButton(dlg, 3088)->parentWidget();
        EXPECT_GT(pArea->y(), picker.GetFilter()->geometry().bottom());
        // The client area is the grid plus the strip above it: a 400x300 grid whose area starts at
        // y = 30 needs 400x330.
        EXPECT_EQ(picker.GetClientRect().size(), grid + QSize(0, pArea->y()));
        EXPECT_EQ(picker.GetWindow()->windowTitle(), "Field Type");
        // The position in the catalogue is counted apart from nId, because the ids have gaps while
        // the cells follow each other without any.
        int i = 0;
        for (const FIELDTYPE* p = g_fieldTypes; p->pszName; ++p, ++i) {
            QPushButton* pButton = PickerButton(dlg, IDC_FIELD_TYPE_BASE + p->nId);
            ASSERT_NE(pButton, nullptr) << p->pszName;
            EXPECT_EQ(pButton->text(), p->pszName);
            EXPECT_EQ(pButton->geometry(), cells[i]) << p->pszName;
            EXPECT_EQ(pButton->font(), m_pDlg->GetWindow()->font());
        }
        for (int nGap : {62, 65, 66, 86})
            EXPECT_EQ(PickerButton(dlg, IDC_FIELD_TYPE_BASE + nGap), nullptr);
        // The click ends the run with this button's id as the result, so it comes after the checks
        // on the open picker.
        PickerButton(dlg, 3088)->click();  // "Priority"
    };
    CFieldTypeDlg dlg;
    nResult = dlg.DoModal();
    EXPECT_EQ(nResult, 3088);
    EXPECT_EQ(m_nPickerRuns, 1);
}

TEST_F(Picker, ClosingWaysEndWithoutAChoice)
{
    // No field is set on this picker, so no name is highlighted and Enter gives IDOK, the window's
    // default, instead of a name's id.
    struct CASE {
        const char* pszWay;
        std::function<void(CDialog&)> close;
        int nResult;
    } const cases[] = {
        {"Escape", [](CDialog& d) { QTest::keyClick(d.GetWindow(), Qt::Key_Escape); }, IDCANCEL},
        {"close box", [](CDialog& d) { d.GetWindow()->close(); }, IDCANCEL},
        {"Enter", [](CDialog& d) { QTest::keyClick(d.GetWindow(), Qt::Key_Return); }, IDOK},
    };
    for (const CASE& c : cases) {
        m_pick = c.close;
        CFieldTypeDlg dlg;
        EXPECT_EQ(dlg.DoModal(), c.nResult) << c.pszWay;
    }
}

// By keyboard: the focus opens in the filter with the row's name highlighted (none when it has
// none, so Enter is the window's default command and the row keeps its text); the arrow keys move
// the highlight in the grid, typed letters filter, Tab steps through the names, and Enter or Space
// picks the one in focus.
TEST_F(Picker, TheKeyboardMovesInTheGridAndPicksTheNameInFocus)
{
    // Takes a position in the catalogue, not an nId. "Date" is at position 1, so the name below it
    // is at 1 + nColumns: with 6 columns, position 7.
    auto name = [](int nIndex) { return std::string(g_fieldTypes[nIndex].pszName); };
    int nColumns = 0;  // the grid's columns, counted in the first run
    struct CASE {
        const char* pszCurrent;
        // A Qt::Key is one key press; a string is typed letter by letter.
        std::vector<std::variant<Qt::Key, const char*>> keys;
        // A function, because nColumns is still 0 when the table is built; it is called after the
        // picker has closed and the columns are counted.
        std::function<std::string()> expected;
    } const cases[] = {
        {"", {Qt::Key_Return}, [] { return std::string(); }},
        {"Date", {Qt::Key_Enter}, [] { return std::string("Date"); }},
        {"Date", {Qt::Key_Right, Qt::Key_Return}, [] { return std::string("Time"); }},
        {"Date", {Qt::Key_Left, Qt::Key_Return}, [] { return std::string("Ignore"); }},
        {"Date", {Qt::Key_Up, Qt::Key_Return}, [] { return std::string("Date"); }},
        {"Date", {Qt::Key_Down, Qt::Key_Return}, [&] { return name(1 + nColumns); }},
        {"Date", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}, [&] { return name(1 + nColumns); }},
        {"", {Qt::Key_Tab, Qt::Key_Right, Qt::Key_Space}, [] { return std::string("Date"); }},
        {"", {"pri", Qt::Key_Return}, [] { return std::string("Priority"); }},
        {"Date", {"T", Qt::Key_Return}, [] { return std::string("Time"); }},
        {"", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, [] { return std::string("Date"); }},
        {"Time", {Qt::Key_Escape}, [] { return std::string("Time"); }},
    };
    Open("1,2,3,4,5,6,7,8,9,10,11,12\r\n");
    static_assert(std::size(cases) <= PREVIEW_ROWS);  // a row for each case
    for (const CASE& c : cases) {
        // The case's distance from the start of the array is its row, so each case works on a row
        // that no earlier case has named.
        const int nRow = static_cast<int>(&c - cases);
        SCOPED_TRACE(std::string(c.pszCurrent) + " in row " + std::to_string(nRow));
        // A first run of the picker gives the row its current name, so that the run under test
        // opens with that name highlighted.
        if (*c.pszCurrent != '\0') {
            m_pick = ClickName(c.pszCurrent);
            Button(IDC_FIELD_NAME1 + nRow)->click();
        }
        m_pick = [&](CDialog& dlg) {
            QWidget* pWindow = dlg.GetWindow();
            // Buttons whose top is 0 stand in the grid's first row, so their number is the number
            // of columns. It is counted before any key is sent, as a filter would hide names and
            // move the others.
            nColumns = 0;
            for (const FIELDTYPE* p = g_fieldTypes; p->pszName; ++p)
                nColumns += PickerButton(dlg, IDC_FIELD_TYPE_BASE + p->nId)->geometry().top() == 0;
            auto& picker = static_cast<CFieldTypeDlg&>(dlg);
            EXPECT_EQ(pWindow->focusWidget(), picker.GetFilter());
            EXPECT_EQ(picker.GetHighlighted(), c.pszCurrent);
            // The focus is looked up again for each key, since Tab moves it from the filter to a
            // name button and the next key must go there.
            for (const auto& key : c.keys) {
                if (const auto* pKey = std::get_if<Qt::Key>(&key))
                    QTest::keyClick(pWindow->focusWidget(), *pKey);
                else
                    QTest::keyClicks(pWindow->focusWidget(), QString::fromLatin1(std::get<const char*>(key)));
            }
        };
        Button(IDC_FIELD_NAME1 + nRow)->click();
        // Covers the runs that pick nothing too: Enter with no highlight leaves the row empty, and
        // Escape leaves "Time" in place.
        EXPECT_EQ(Text(IDC_FIELD_NAME1 + nRow), c.expected());
    }
}

// When the picker closes, the main dialog has the keyboard again, though the window system gave
// it elsewhere (with no window manager, X gives it to the root window, and keys go nowhere).
TEST_F(Picker, GivesTheKeyboardBackToTheMainDialog)
{
    QWidget* pMain = m_pDlg->GetWindow();
    pMain->show();
    pMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pMain));
    QWidget elsewhere;
    // The other window is activated after Escape but still inside the callback, so the focus is
    // already elsewhere when DoModal returns. A failing ASSERT_TRUE here leaves just the lambda,
    // not the test.
    m_pick = [&elsewhere](CDialog& dlg) {
        QTest::keyClick(dlg.GetWindow(), Qt::Key_Escape);
        elsewhere.show();
        elsewhere.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    };
    CFieldTypeDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(QTest::qWaitForWindowActive(pMain, 1000));
}

TEST_F(Picker, APickNamesTheRowAndEnablesConvert)
{
    Open("a,b,c\r\n");
    EXPECT_FALSE(Button(IDOK)->isEnabled());
    m_pick = ClickName("To:Name");
    Button(IDC_FIELD_NAME1 + 1)->click();
    EXPECT_EQ(Text(IDC_FIELD_NAME1 + 1), "To:Name");
    EXPECT_EQ(m_pDlg->m_grid.m_rows[1].strName, "To:Name");
    ASSERT_EQ(m_pDlg->m_mapList.size(), 1u);
    // Rows count from 0 and fields from 1, so row 1 maps field 2.
    EXPECT_EQ(m_pDlg->m_mapList.front()->m_nField, 2);
    EXPECT_TRUE(Button(IDOK)->isEnabled());

    Edit(IDC_IMPORT_PATH)->clear();  // a failing refresh leaves Convert enabled
    EXPECT_TRUE(Button(IDOK)->isEnabled());
}

TEST_F(Picker, EscapeKeepsTheRowAndStillCollects)
{
    Open("a,b,c\r\n");
    m_pick = ClickName("Ignore");
    Button(IDC_FIELD_NAME1)->click();
    ASSERT_EQ(Text(IDC_FIELD_NAME1), "Ignore");

    // One row with a name and one without: cancelling must neither clear the first nor add an
    // entry for the second, so the list still holds one mapping.
    for (int nRow : {0, 2}) {
        m_pick = [](CDialog& d) { QTest::keyClick(d.GetWindow(), Qt::Key_Escape); };
        Button(IDC_FIELD_NAME1 + nRow)->click();
    }
    EXPECT_EQ(Text(IDC_FIELD_NAME1), "Ignore");
    EXPECT_EQ(Text(IDC_FIELD_NAME1 + 2), "");
    ASSERT_EQ(m_pDlg->m_mapList.size(), 1u);
    EXPECT_EQ(m_pDlg->m_mapList.front()->m_strName, "Ignore");
    EXPECT_TRUE(Button(IDOK)->isEnabled());
    // One run for the pick and one for each of the two cancelled rows.
    EXPECT_EQ(m_nPickerRuns, 3);
}

TEST_F(Picker, TwoFieldsMayCarryTheSameName)
{
    Open("a,b,c\r\n");
    // Stays set for both clicks, so each run of the picker chooses "Date".
    m_pick = ClickName("Date");
    Button(IDC_FIELD_NAME1 + 2)->click();
    Button(IDC_FIELD_NAME1)->click();
    EXPECT_EQ(Text(IDC_FIELD_NAME1), "Date");
    EXPECT_EQ(Text(IDC_FIELD_NAME1 + 2), "Date");
    ASSERT_EQ(m_pDlg->m_mapList.size(), 2u);
    EXPECT_EQ(m_pDlg->m_mapList.front()->m_nField, 3);  // in the order of first collection
    EXPECT_EQ(m_pDlg->m_mapList.back()->m_nField, 1);
}

// Typing keeps the names that contain the text (case, spaces and punctuation ignored), shown from
// the grid's first cell in catalogue order; Enter picks the highlighted one (the first that starts
// with the text, else the first kept) and the arrows move the highlight among the kept names.
TEST_F(Picker, TheFilterNarrowsTheNamesAndEnterPicksTheHighlightedOne)
{
    struct CASE {
        const char* pszTyped;
        std::vector<Qt::Key> arrows;
        std::vector<std::string> shown;
        int nResult;  // the name picked, as its button id; IDOK when none is highlighted
    } const cases[] = {
        {"email", {}, {"To:Email", "From:Email"}, 3024},
        {"EMAIL", {Qt::Key_Right}, {"To:Email", "From:Email"}, 3025},
        {"to name", {}, {"To:Name"}, 3005},
        {"phone", {}, {"Home:Phone", "Home:Phone2", "Cell Phone", "To:Phone", "From:Phone"}, 3063},
        {"fax", {Qt::Key_Right, Qt::Key_Left}, {"Work:Fax", "Home:Fax"}, 3035},
        {"xyz", {Qt::Key_Down}, {}, IDOK},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.pszTyped);
        m_pick = [&](CDialog& dlg) {
            auto& picker = static_cast<CFieldTypeDlg&>(dlg);
            QTest::keyClicks(picker.GetFilter(), QString::fromLatin1(c.pszTyped));
            std::vector<std::string> shown;
            // Where the next kept button should stand. With a parent 300 wide and buttons of
            // 100x20, the first three are at x = 0, 100 and 200; for the fourth 300 + 100 exceeds
            // 300, so it is expected at (0, 20).
            QPoint next(0, 0);
            for (const FIELDTYPE* p = g_fieldTypes; p->pszName; ++p) {
                QPushButton* pButton = PickerButton(dlg, IDC_FIELD_TYPE_BASE + p->nId);
                // A name that is filtered out keeps its button, merely hidden, so it is skipped
                // without moving the expected position.
                if (pButton->isHidden())
                    continue;
                shown.push_back(p->pszName);
                if (next.x() + pButton->width() > pButton->parentWidget()->width())
                    next = QPoint(0, next.y() + pButton->height());  // the grid's next row
                EXPECT_EQ(pButton->pos(), next) << p->pszName;  // the kept names close up
                // QRect's right edge is x + width - 1, so one more pixel gives the left edge of
                // the neighbour.
                next = pButton->geometry().topRight() + QPoint(1, 0);
            }
            EXPECT_EQ(shown, c.shown);
            // Right after "EMAIL" goes from To:Email to From:Email, 3024 to 3025; Right then Left
            // after "fax" is back at Work:Fax. With "xyz" there is nothing to move to, and Enter
            // gives IDOK.
            for (Qt::Key key : c.arrows)
                QTest::keyClick(picker.GetFilter(), key);
            QTest::keyClick(picker.GetFilter(), Qt::Key_Return);
        };
        CFieldTypeDlg dlg;
        EXPECT_EQ(dlg.DoModal(), c.nResult);
    }
}

// Typing on a name button reached by Tab goes on in the filter; emptying the filter shows every
// name again with the row's own name highlighted.
TEST_F(Picker, TypingOnAButtonGoesToTheFilter)
{
    m_pick = [](CDialog& dlg) {
        auto& picker = static_cast<CFieldTypeDlg&>(dlg);
        QTest::keyClick(picker.GetFilter(), Qt::Key_Tab);
        // The focused widget is looked up once, so both letters are sent to the name button, even
        // though the first already moves the focus to the filter.
        QTest::keyClicks(dlg.GetWindow()->focusWidget(), "zi");
        EXPECT_EQ(dlg.GetWindow()->focusWidget(), picker.GetFilter());
        EXPECT_EQ(picker.GetFilter()->text(), "zi");
        EXPECT_EQ(picker.GetHighlighted(), "To:ZIP");
        picker.GetFilter()->clear();
        EXPECT_EQ(picker.GetHighlighted(), "Time");
        EXPECT_FALSE(PickerButton(dlg, 3000)->isHidden());
        QTest::keyClick(picker.GetFilter(), Qt::Key_Return);
    };
    CFieldTypeDlg dlg;
    // Must come before DoModal: "Time" is the name highlighted again once the filter is emptied,
    // and the one the final Enter picks.
    dlg.SetField("Field 3", "Time");
    EXPECT_EQ(dlg.DoModal(), 3002);
}

// The picker is titled by the field it maps and its text, and opens beside the row, which stays
// in view.
TEST_F(Picker, IsTitledByItsFieldAndLeavesTheRowInView)
{
    // The trailing comma makes a fourth, empty field, whose title is then the number alone,
    // without a colon.
    Open("First Name,E-mail Address," + std::string(60, 'x') + ",\r\n");
    m_pDlg->GetWindow()->show();
    for (int nRow : {1, 2, 3}) {
        QString strTitle;
        QRect picker;
        // Title and position are read while the picker is open and compared after it has closed.
        m_pick = [&](CDialog& dlg) {
            strTitle = dlg.GetWindow()->windowTitle();
            picker = QRect(dlg.GetWindow()->pos(), dlg.GetClientRect().size());
            QTest::keyClick(dlg.GetWindow(), Qt::Key_Escape);
        };
        Button(IDC_FIELD_NAME1 + nRow)->click();
        // Indexed by row; row 0 is not tried, so its entry is empty. The 60 letters are cut to 37
        // and three dots, 40 characters in all.
        const std::string titles[] = {"", "Field 2: E-mail Address", "Field 3: " + std::string(37, 'x') + "...",
                                      "Field 4"};
        EXPECT_EQ(strTitle.toStdString(), titles[nRow]);
        QRect row;
        // Joins the row's number, text and name into one rectangle in screen coordinates, the same
        // ones the picker's position is given in.
        for (int nId : {IDC_FIELD_NUMBER1 + nRow, IDC_FIELD_DATA1 + nRow, IDC_FIELD_NAME1 + nRow}) {
            QWidget* pControl = m_pDlg->GetDlgItem(nId);
            row |= QRect(pControl->mapToGlobal(QPoint(0, 0)), pControl->size());
        }
        EXPECT_FALSE(picker.intersects(row)) << nRow;
    }
}

TEST_F(Picker, OnlyAClickOnANameButtonOpensIt)
{
    Open("a,b,c\r\n");
    // A right id with a notification code other than BN_CLICKED, then a click with the id just
    // past the last row: neither may open the picker. The last row's own id does.
    m_pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FIELD_NAME1, 5));
    m_pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FIELD_NAME1 + PREVIEW_ROWS, BN_CLICKED));
    EXPECT_EQ(m_nPickerRuns, 0);
    m_pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FIELD_NAME1 + PREVIEW_ROWS - 1, BN_CLICKED));
    EXPECT_EQ(m_nPickerRuns, 1);
}

TEST_F(Picker, NamesFollowTheirFieldsWhenScrolled)
{
    std::string strRecord;
    for (int f = 1; f <= 20; ++f)
        strRecord += (f > 1 ? "," : "") + std::to_string(f);
    Open(strRecord + "\r\n");
    m_pick = ClickName("Subject");
    Button(IDC_FIELD_NAME1 + 4)->click();  // field 5
    // One step moves the view by one field, so field 5 goes from row 4 to row 3 and row 4 now
    // shows the unnamed field 6.
    Bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Text(IDC_FIELD_NAME1 + 3), "Subject");
    EXPECT_EQ(Text(IDC_FIELD_NAME1 + 4), "");
    Bar()->triggerAction(QAbstractSlider::SliderToMaximum);  // field 5 out of view
    for (int r = 0; r < PREVIEW_ROWS; ++r)
        EXPECT_EQ(Text(IDC_FIELD_NAME1 + r), "");
}

}  // namespace

namespace {

// Runs only on a screen that cannot hold the grid (see tests/ui/CMakeLists.txt).
using PickerSmallScreen = ConvertDlgFixture;

TEST_F(PickerSmallScreen, FitsTheScreenAndScrollsToEveryButton)
{
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    const QFontMetrics fm(QApplication::font());
    QSize cell(0, 0);
    int nNames = 0;
    for (const FIELDTYPE* p = g_fieldTypes; p->pszName; ++p, ++nNames)
        cell = cell.expandedTo({fm.horizontalAdvance(QString::fromLatin1(p->pszName)), fm.height()});
    // Where the whole grid fits, the picker has no reason to scroll and the checks below would not
    // apply.
    if (CFieldTypeGrid::ScreenHolds(cell, nNames, screen))
        GTEST_SKIP() << "the screen holds the grid";

    // FitScreenWidth takes the place of Grow here: the grid's width is bound to the screen, and
    // Place breaks the rows at that width.
    const QSize grid = CFieldTypeGrid::FitScreenWidth(cell, nNames, screen);
    const std::vector<QRect> cells = CFieldTypeGrid::Place(cell, nNames, grid.width());
    m_pick = [&](CDialog& dlg) {
        auto& picker = static_cast<CFieldTypeDlg&>(dlg);
        dlg.GetWindow()->show();  // lays out the scroll area
        EXPECT_TRUE(picker.IsScrolling());
        EXPECT_LE(picker.GetOuterSize().width(), screen.width());
        EXPECT_LE(picker.GetOuterSize().height(), screen.height());
        auto* pArea = dlg.GetWindow()->findChild<QScrollArea*>();
        ASSERT_NE(pArea, nullptr);
        // It opens scrolled to the row's name, which is highlighted.
        QWidget* pCurrent = PickerButton(dlg, 3088);
        EXPECT_EQ(picker.GetHighlighted(), "Priority");
        EXPECT_TRUE(pArea->viewport()->rect().contains(
            QRect(pCurrent->mapTo(pArea->viewport(), QPoint(0, 0)), pCurrent->size())));
        int i = 0;
        for (const FIELDTYPE* p = g_fieldTypes; p->pszName; ++p, ++i) {
            QPushButton* pButton = PickerButton(dlg, IDC_FIELD_TYPE_BASE + p->nId);
            // The geometry is relative to the scrolled parent, so it still matches the cell after
            // earlier turns of the loop have scrolled the area.
            EXPECT_EQ(pButton->geometry(), cells[i]) << p->pszName;
            // Without margins it scrolls just far enough to show the button, which must then lie
            // wholly inside the viewport; a button larger than the viewport would fail.
            pArea->ensureWidgetVisible(pButton, 0, 0);
            const QRect shown(pButton->mapTo(pArea->viewport(), QPoint(0, 0)), pButton->size());
            EXPECT_TRUE(pArea->viewport()->rect().contains(shown)) << p->pszName;
        }
        PickerButton(dlg, 3088)->click();
    };
    CFieldTypeDlg dlg;
    // Set before the run, since the picker scrolls to this name and highlights it as it opens.
    dlg.SetField("field 1", "Priority");
    EXPECT_EQ(dlg.DoModal(), 3088);
}

}  // namespace
