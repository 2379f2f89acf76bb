#include "ConvertDlg.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "AboutDlg.h"
#include "ByteLimitValidator.h"
#include "ConvertApp.h"
#include "ConvertMessages.h"
#include "FieldType.h"
#include "FieldTypeDlg.h"
#include "FileChooser.h"
#include "HeadingNames.h"
#include "ImportText.h"
#include "MappingStore.h"
#include "MessageBox.h"
#include "PathChooser.h"
#include "Resource.h"
#include "ResourceData.h"
#include "Resources.h"
#include "UserInterfaceTurn.h"
#include "WindowRefresh.h"

// The controls that need an import file, ended by 0.
static const int g_importControls[] = {
    IDC_FIELD_DELIM, IDC_FIELD_DELIM_OTHER, IDC_RECORD_DELIM, IDC_RECORD_DELIM_OTHER,
    IDC_NEXT, IDC_PREVIOUS,
    IDC_FIELD_NAME1, IDC_FIELD_NAME1 + 1, IDC_FIELD_NAME1 + 2, IDC_FIELD_NAME1 + 3,
    IDC_FIELD_NAME1 + 4, IDC_FIELD_NAME1 + 5, IDC_FIELD_NAME1 + 6, IDC_FIELD_NAME1 + 7,
    IDC_FIELD_NAME1 + 8, IDC_FIELD_NAME1 + 9, IDC_FIELD_NAME1 + 10, IDC_FIELD_NAME1 + 11,
    0,
};

namespace {

// The column heading's mnemonic moves the focus to the first name button; a label's own handling
// would also press it, which opens the picker.
class CFocusOnlyMnemonic : public QObject {
public:
    CFocusOnlyMnemonic(QLabel* pLabel, QWidget* pTarget) : QObject(pLabel), m_pTarget(pTarget)
    {
        pLabel->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::Shortcut)
            return false;
        if (m_pTarget && m_pTarget->isEnabled())
            m_pTarget->setFocus(Qt::ShortcutFocusReason);
        return true;
    }

private:
    QPointer<QWidget> m_pTarget;
};

const char* const CLOSE_QUESTION = "Close QFConvert? The field names you gave are lost.";

bool IsNameButton(WPARAM wParam)
{
    return wParam >= static_cast<WPARAM>(IDC_FIELD_NAME1) &&
           wParam < static_cast<WPARAM>(IDC_FIELD_NAME1 + PREVIEW_ROWS);
}

}  // namespace

CConvertDlg::CConvertDlg(CDialog* pParent)
    : CDialog(g_dlgConvert), m_dlgProgress(g_dlgProgress), m_hIcon(CResources::LoadIcon(IDR_MAINFRAME))
{
    (void)pParent;
}

CConvertDlg::~CConvertDlg() { m_pConverter.reset(); }

const EVENT_TABLE& CConvertDlg::GetEventTable() const
{
    static const EVENT_TABLE s_table = {
        events::SysCommand(&CConvertDlg::OnSysCommand),
        events::Message(WM_PAINT, &CConvertDlg::OnPaint),
        events::QueryDragIcon(&CConvertDlg::OnQueryDragIcon),
        events::SelChange(IDC_FIELD_DELIM, &CConvertDlg::OnFieldDelimChanged),
        events::SelChange(IDC_RECORD_DELIM, &CConvertDlg::OnDelimiterChanged),
        events::EditChange(IDC_IMPORT_PATH, &CConvertDlg::OnImportChanged),
        events::SelChange(IDC_FORMAT, &CConvertDlg::OnFormatChanged),
        events::EditChange(IDC_FIELD_DELIM_OTHER, &CConvertDlg::OnDelimiterChanged),
        events::EditChange(IDC_RECORD_DELIM_OTHER, &CConvertDlg::OnDelimiterChanged),
        events::Clicked(IDC_NEXT, &CConvertDlg::OnNext),
        events::Clicked(IDC_PREVIOUS, &CConvertDlg::OnPrevious),
        events::Clicked(IDC_HEADINGS, &CConvertDlg::OnHeadingsChanged),
        events::EditChange(IDC_SKIP, &CConvertDlg::OnHeadingsChanged),
        events::Clicked(IDC_SAVE_MAPPING, &CConvertDlg::OnSaveMapping),
        events::Clicked(IDC_OPEN_MAPPING, &CConvertDlg::OnOpenMapping),
        events::Clicked(IDC_CLEAR_MAPPING, &CConvertDlg::OnClearMapping),
        events::VScroll(IDC_FIELD_SCROLL, &CConvertDlg::OnVScroll),
        events::Message(WM_DESTROY, &CConvertDlg::OnDestroy),
        events::DropFiles(&CConvertDlg::OnDropFiles),
    };
    return s_table;
}

// ---- the engine's view of the dialog ----

std::string CConvertDlg::GetFieldDelimText() const { return GetDlgItemText(IDC_FIELD_DELIM); }

std::string CConvertDlg::GetFieldDelimOtherText() const
{
    return GetDlgItemText(IDC_FIELD_DELIM_OTHER);
}

std::string CConvertDlg::GetRecordDelimText() const { return GetDlgItemText(IDC_RECORD_DELIM); }

std::string CConvertDlg::GetRecordDelimOtherText() const
{
    return GetDlgItemText(IDC_RECORD_DELIM_OTHER);
}

std::string CConvertDlg::GetImportPathText() const { return GetDlgItemText(IDC_IMPORT_PATH); }

std::string CConvertDlg::GetExportPathText() const { return GetDlgItemText(IDC_EXPORT_PATH); }

void CConvertDlg::EnableFieldDelimOther(bool bEnable)
{
    EnableDlgItem(IDC_FIELD_DELIM_OTHER, bEnable);
}

void CConvertDlg::EnableRecordDelimOther(bool bEnable)
{
    EnableDlgItem(IDC_RECORD_DELIM_OTHER, bEnable);
}

bool CConvertDlg::UserInterfaceTurn()
{
    return CUserInterfaceTurn::Take() || m_dlgProgress.TakeCancelRequest();
}

void CConvertDlg::ShowMessage(const std::string& strText)
{
    const std::string strCaption = CApplication::Get() ? CApplication::Get()->GetAppName() : "";
    CMessageBox::Show({nullptr, strText, strCaption, MB_OK});
}

// ---- start-up, painting and closing ----

BOOL CConvertDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CByteLimitValidator::LimitToDelimiter(GetDlgItem(IDC_FIELD_DELIM_OTHER));
    CByteLimitValidator::LimitToDelimiter(GetDlgItem(IDC_RECORD_DELIM_OTHER));
    NameOtherEdits();
    m_mirror.Attach(*this);
    m_headingColumn.Attach(*this);
    if (auto* pSkip = qobject_cast<QLineEdit*>(GetDlgItem(IDC_SKIP)))
        pSkip->setValidator(new QIntValidator(0, 999999, pSkip));
    MirrorGrid();
    MakeScrollBarTabStop();
    LeadTabToTheNames();

    const std::string strAboutMenu = CResources::LoadString(IDS_ABOUTBOX);
    if (!strAboutMenu.empty()) {
        GetSystemMenu().AppendMenu(MF_SEPARATOR);
        GetSystemMenu().AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
    }
    // The installed icon theme has the picture at every size; the compiled-in one is the fallback.
    GetWindow()->setWindowIcon(QIcon::fromTheme("qfconvert", m_hIcon));

    Refresh();
    SetFocusTo(IDC_IMPORT_PATH);
    SetCurSel(IDC_DOC_TYPE, 0);
    // Without a decoder only the plain format is offered.
    if (auto* pFormats = qobject_cast<QComboBox*>(GetDlgItem(IDC_FORMAT)); pFormats && !CTextFormat::Available())
        while (pFormats->count() > 1)
            pFormats->removeItem(pFormats->count() - 1);
    SetCurSel(IDC_FORMAT, 0);
    m_pConverter = std::make_unique<CDelimitedConverter>(*this);
    if (!theApp.m_strStartFile.empty())
        QTimer::singleShot(0, GetWindow(), [this] { OpenStartFile(50); });
    return FALSE;
}

// The file named at start opens once the window is on screen and painted, so that a long
// first refresh shows a window that paints as it reads; the wait is bounded by nTries turns.
void CConvertDlg::OpenStartFile(int nTries)
{
    const QWindow* pWindow = GetWindow() ? GetWindow()->windowHandle() : nullptr;
    if (pWindow && !pWindow->isExposed() && nTries > 0) {
        QTimer::singleShot(10, GetWindow(), [this, nTries] { OpenStartFile(nTries - 1); });
        return;
    }
    if (GetWindow())
        GetWindow()->repaint();
    TakePath(IDC_IMPORT_PATH, theApp.m_strStartFile);
}

// The "Other" edits stand beside their lists with no label of their own.
void CConvertDlg::NameOtherEdits()
{
    if (QWidget* pEdit = GetDlgItem(IDC_FIELD_DELIM_OTHER))
        pEdit->setAccessibleName(QStringLiteral("Other field delimiter"));
    if (QWidget* pEdit = GetDlgItem(IDC_RECORD_DELIM_OTHER))
        pEdit->setAccessibleName(QStringLiteral("Other record delimiter"));
}

// Without a tab stop on the scroll bar, fields past the twelfth could not be reached from the
// keyboard; it comes last in the tab order, where its arrow and page keys scroll the fields.
void CConvertDlg::MakeScrollBarTabStop()
{
    QScrollBar* pBar = GetScrollBar(IDC_FIELD_SCROLL);
    QWidget* pLast = nullptr;
    for (const DIALOG_ITEM& item : GetTemplate().controls)
        if (item.style & WS_TABSTOP)
            pLast = GetDlgItem(item.nId);
    if (!pBar || !pLast)
        return;
    pBar->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(pLast, pBar);
}

// The read-only field texts take the focus from a click (to copy from them) but not from Tab,
// which goes from Previous straight to the name buttons; a name button's description is its
// field's text, and the column heading's mnemonic leads to the first name.
void CConvertDlg::LeadTabToTheNames()
{
    for (int r = 0; r < PREVIEW_ROWS; ++r)
        if (QWidget* pData = GetDlgItem(IDC_FIELD_DATA1 + r))
            pData->setFocusPolicy(Qt::ClickFocus);
    if (auto* pHeading = qobject_cast<QLabel*>(GetDlgItem(IDC_NAME_HEADING))) {
        pHeading->setBuddy(GetDlgItem(IDC_FIELD_NAME1));
        new CFocusOnlyMnemonic(pHeading, GetDlgItem(IDC_FIELD_NAME1));
    }
}

QPoint CConvertDlg::IconOrigin(QSize client, QSize icon)
{
    return {(client.width() - icon.width() + 1) / 2, (client.height() - icon.height() + 1) / 2};
}

void CConvertDlg::OnPaint()
{
    if (!IsIconic()) {
        Default();
        return;
    }
    QPainter painter(GetWindow());
    const QSize icon(32, 32);
    painter.drawPixmap(IconOrigin(GetClientRect().size(), icon), m_hIcon.pixmap(icon));
}

void CConvertDlg::OnDestroy()
{
    Default();
    m_pConverter.reset();
    m_mirror.Detach();
    m_headingColumn.Detach();
}

// Escape would end the program: with field names given, it asks first (No is the default).
void CConvertDlg::OnEscapeKey()
{
    if (!m_mapList.empty() &&
        MessageBox(CLOSE_QUESTION, CApplication::Get() ? CApplication::Get()->GetAppName() : "",
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    CDialog::OnEscapeKey();
}

void CConvertDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    (void)lParam;
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
        return;
    }
    Default();
}

// ---- refresh and navigation ----

void CConvertDlg::Trace(const std::string& strText)
{
    if (m_onTrace)
        m_onTrace(strText);
}

void CConvertDlg::MirrorGrid()
{
    m_mirror.Show(m_grid);
    m_headingColumn.Show(m_grid, m_headingChoice.Headings());
    FitNumberColumn();
}

// A field number wider than its label (100000 and up) widens the number column, and the field
// texts give way to it; shorter numbers give the template's layout back.
void CConvertDlg::FitNumberColumn()
{
    const DIALOG_ITEM* pNumber = nullptr;
    const DIALOG_ITEM* pData = nullptr;
    for (const DIALOG_ITEM& item : GetTemplate().controls) {
        pNumber = item.nId == IDC_FIELD_NUMBER1 ? &item : pNumber;
        pData = item.nId == IDC_FIELD_DATA1 ? &item : pData;
    }
    auto* pFirst = qobject_cast<QLabel*>(GetDlgItem(IDC_FIELD_NUMBER1));
    if (!pNumber || !pData || !pFirst)
        return;
    const QRect number = GetDialogUnits().ToPixels(pNumber->x, pNumber->y, pNumber->cx, pNumber->cy);
    const QRect data = GetDialogUnits().ToPixels(pData->x, pData->y, pData->cx, pData->cy);
    int nWidth = number.width();
    for (int r = 0; r < PREVIEW_ROWS; ++r)
        if (const auto* pLabel = qobject_cast<QLabel*>(GetDlgItem(IDC_FIELD_NUMBER1 + r)))
            nWidth = std::max(nWidth, pLabel->fontMetrics().horizontalAdvance(pLabel->text()) + 2);
    if (pFirst->width() == nWidth)
        return;
    const int nDataLeft = data.left() + (nWidth - number.width());
    for (int r = 0; r < PREVIEW_ROWS; ++r) {
        QWidget* pLabel = GetDlgItem(IDC_FIELD_NUMBER1 + r);
        QWidget* pText = GetDlgItem(IDC_FIELD_DATA1 + r);
        if (!pLabel || !pText)
            continue;
        pLabel->setGeometry(number.left(), pLabel->y(), nWidth, pLabel->height());
        pText->setGeometry(nDataLeft, pText->y(), std::max(1, data.right() + 1 - nDataLeft), pText->height());
    }
}

// Until a new file is counted, its rows are blank and the record label says so: the previous
// file's rows and note are not shown as if they were the new one's.
void CConvertDlg::BlankPreview()
{
    CPreviewGrid blank = m_grid;
    for (PREVIEW_ROW& row : blank.m_rows)
        row = PREVIEW_ROW{row.strNumber, "", false, "", row.bNameEnabled};
    blank.m_strRecordPos.clear();
    m_mirror.Show(blank);
    SetDlgItemText(IDC_RECORD_POS, "Counting records…");
    SetNote("");
}

void CConvertDlg::ImportFileOpened()
{
    if (std::exchange(m_bNewImport, false))
        BlankPreview();
    m_detection.FileOpened(*this, m_pImportFile);
    m_pConverter->SetTextFormat(CImportDetection::ChosenFormat(*this));
    // A sheet's copy doubles the quotes of its cells, as a spreadsheet's CSV export does; a text
    // file keeps the window's quote rule.
    m_pConverter->SetQuoteRule(m_detection.IsSheet() ? QUOTE_RULE::CSV : QUOTE_RULE::TOGGLE);
}

void CConvertDlg::Refresh()
{
    if (m_busy.Turning()) {
        m_bRefreshAgain = true;  // a long refresh is giving a turn: its end runs this one
        return;
    }
    m_busy.Begin(qobject_cast<QLabel*>(GetDlgItem(IDC_RECORD_POS)));
    do {
        m_bRefreshAgain = false;
        RefreshOnce();
    } while (m_bRefreshAgain);
    if (m_busy.End())
        SetDlgItemText(IDC_RECORD_POS, m_grid.m_strRecordPos);
}

void CConvertDlg::ScanProgress(int64_t nRecord, int64_t nFields) { m_busy.Progress(nRecord, nFields); }

void CConvertDlg::RefreshOnce()
{
    std::string strHeadingFault;
    const bool bRecords = !m_pConverter || m_pConverter->IsExporting() ||
                          m_headingChoice.Prepare(*this, *m_pConverter, m_detection, strHeadingFault);
    if (!CWindowRefresh::Run(*this, m_pConverter.get())) {
        SetNote(bRecords ? ImportNote(GetImportPathText(), m_nOpenError) : strHeadingFault);
        return;
    }
    if (!m_pConverter->IsExporting())
        ProposeMappings();
    SetNote(!m_strRunNote.empty() ? m_strRunNote : m_strHeadingNote);
    // The scroll bar follows the first field shown, also where the scan or Convert moved it.
    m_grid.m_nScrollPos =
        std::clamp<int64_t>(m_nFirstField - 1, 0, std::max<int64_t>(0, m_grid.m_nScrollMax));
    MirrorGrid();
    // A run reports its own read errors; otherwise the preview is not shown as if it were whole.
    if (m_pConverter->ScanFailed() && !m_pConverter->IsExporting())
        ShowMessage(m_pConverter->GetLastError());
}

void CConvertDlg::OnFormatChanged()
{
    m_detection.FormatPicked();  // from now on the list is the user's
    Refresh();
}

void CConvertDlg::EnableImportControls(bool bEnable)
{
    for (const int* pId = g_importControls; *pId != 0; ++pId) {
        if (*pId >= IDC_FIELD_NAME1 && *pId < IDC_FIELD_NAME1 + PREVIEW_ROWS)
            m_grid.m_rows[*pId - IDC_FIELD_NAME1].bNameEnabled = bEnable;
        else
            EnableDlgItem(*pId, bEnable);
    }
    MirrorGrid();
}

void CConvertDlg::OnImportChanged()
{
    m_strRunNote.clear();
    m_strHeadingNote.clear();
    m_proposedFor.clear();  // a new file with nothing mapped gets names for its headings
    m_nImportStart = 0;     // a new file is guessed for from its start
    m_bNewImport = true;  // taken by the first refresh that opens the file
    Refresh();
}

void CConvertDlg::OnHeadingsChanged()
{
    m_nCurRecord = 1;
    OnDelimiterChanged();  // from field 1 of the first record
}

void CConvertDlg::ProposeMappings()
{
    const std::vector<std::string>& headings = m_headingChoice.Headings();
    if (headings == m_proposedFor)
        return;
    m_proposedFor = headings;
    if (headings.empty() || !m_mapList.empty())
        return;
    std::vector<CMappingFile::ENTRY> entries;
    std::string strError;
    if (CMappingStore::Recall(headings, entries) && ApplyMapping(entries, strError)) {
        m_strHeadingNote = "The mapping last converted with these headings is set: change or clear it";
        return;
    }
    const auto matches = CHeadingNames::MatchAll(headings);
    if (matches.empty())
        return;
    SetMapping(matches);
    m_strHeadingNote = std::to_string(matches.size()) + " of " + std::to_string(headings.size()) +
                       " headings matched to names: check them before Convert";
}

void CConvertDlg::SetMapping(const std::vector<std::pair<int64_t, std::string>>& mappings)
{
    m_mapList.clear();
    for (const auto& [nField, strName] : mappings) {
        auto pMap = std::make_unique<CFieldMap>();
        pMap->m_nField = nField;
        pMap->m_strName = strName;
        m_pConverter->AddMapping(std::move(pMap));
    }
    m_pConverter->ShowMappings();
    MirrorGrid();
    EnableDlgItem(IDOK, !m_mapList.empty());
}

bool CConvertDlg::ApplyMapping(const std::vector<CMappingFile::ENTRY>& entries, std::string& strError)
{
    std::vector<std::pair<int64_t, std::string>> mappings;
    for (const CMappingFile::ENTRY& entry : entries) {
        const int64_t nField = CMappingFile::FieldOf(entry.strField, Headings());
        const FIELDTYPE* pType = FIELDTYPE::ByName(entry.strName);
        for (const FIELDTYPE* pAny = g_fieldTypes; !pType && pAny->pszName; ++pAny)  // a name in other case
            if (QString::fromLatin1(pAny->pszName).compare(QString::fromStdString(entry.strName), Qt::CaseInsensitive) == 0)
                pType = pAny;
        if (nField == 0 || !pType) {
            strError = "line " + std::to_string(entry.nLine) + ": " +
                       (nField == 0 ? "no field '" + entry.strField + "' in this file" : "no catalogue name '" + entry.strName + "'");
            return false;
        }
        mappings.emplace_back(nField, pType->pszName);
    }
    SetMapping(mappings);
    return true;
}

std::string CConvertDlg::MappingText() const
{
    std::vector<std::pair<int64_t, std::string>> mappings;
    for (const auto& pMap : m_mapList)
        mappings.emplace_back(pMap->m_nField, pMap->m_strName);
    return CMappingFile::Text(mappings, Headings());
}

void CConvertDlg::OnSaveMapping()
{
    std::string strPath, strError;
    if (m_pConverter->IsExporting() || !CFileChooser::Run({false, this}, strPath))
        return;
    if (!CMappingFile::Write(strPath, MappingText(), strError)) {
        CMessageBox::Show({nullptr, strError, "Save Mapping", MB_ICONERROR});
        return;
    }
    SetNote("Mapping saved to " + strPath);
}

void CConvertDlg::OnOpenMapping()
{
    std::string strPath, strError;
    if (m_pConverter->IsExporting() || !CFileChooser::Run({true, this}, strPath))
        return;
    std::vector<CMappingFile::ENTRY> entries;
    if (!CMappingFile::Read(strPath, entries, strError) || !ApplyMapping(entries, strError)) {
        if (strError.compare(0, 5, "line ") == 0)
            strError = "mapping file '" + strPath + "' " + strError;
        CMessageBox::Show({nullptr, strError, "Open Mapping", MB_ICONERROR});
        return;
    }
    SetNote("Mapping opened from " + strPath);
}

void CConvertDlg::OnClearMapping()
{
    if (m_pConverter->IsExporting())
        return;
    SetMapping({});
    m_strHeadingNote.clear();
    SetNote("Mapping cleared");
}

std::string CConvertDlg::ImportNote(const std::string& strPath, int nOpenError)
{
    if (strPath.empty())
        return {};
    if (nOpenError == EISDIR)
        return "Import From is a folder";
    if (nOpenError == EINVAL && !CImportText::SheetFailure().empty())
        return "Import From " + CImportText::SheetFailure();
    if (nOpenError != 0)
        return std::string("Import From: ") + std::strerror(nOpenError);
    return "Import From is empty";
}

void CConvertDlg::SetNote(const std::string& strText)
{
    auto* pNote = qobject_cast<QLabel*>(GetDlgItem(IDC_NOTE));
    if (!pNote)
        return;
    const QString strWhole = QString::fromLocal8Bit(strText.c_str());
    pNote->setToolTip(strWhole);
    // A path too long for a line shows its file name (its middle giving way if need be).
    QStringList words = strWhole.split(' ');
    for (QString& strWord : words) {
        if (pNote->fontMetrics().horizontalAdvance(strWord) > pNote->width())
            strWord = strWord.mid(strWord.lastIndexOf('/') + 1);
        strWord = pNote->fontMetrics().elidedText(strWord, Qt::ElideMiddle, pNote->width());
    }
    pNote->setText(words.join(' '));
}

void CConvertDlg::TakePath(int nEditId, const std::string& strPath)
{
    const bool bUnchanged = GetDlgItemText(nEditId) == strPath;
    CPathChooser::PutPath(*this, nEditId, strPath);  // a changed import path refreshes
    if (nEditId == IDC_IMPORT_PATH && bUnchanged)
        Refresh();
}

void CConvertDlg::OnDropFiles(const DROPPED_FILES& dropped)
{
    if (m_dlgProgress.HasWindow() || dropped.paths.empty())
        return;  // a run owns the paths until it ends
    TakePath(dropped.nControlId == IDC_EXPORT_PATH ? IDC_EXPORT_PATH : IDC_IMPORT_PATH,
             dropped.paths.front());
}

void CConvertDlg::OnDelimiterChanged() { OnVScroll(SB_TOP, 0, GetScrollBar(IDC_FIELD_SCROLL)); }

void CConvertDlg::OnFieldDelimChanged()
{
    m_detection.FieldChoiceChanged(*this);
    OnDelimiterChanged();
}

void CConvertDlg::OnNext()
{
    ++m_nCurRecord;
    Refresh();
}

void CConvertDlg::OnPrevious()
{
    --m_nCurRecord;
    Refresh();
}

void CConvertDlg::SetScrollPos(QScrollBar* pScrollBar, int nPos)
{
    m_grid.m_nScrollPos = std::clamp(nPos, pScrollBar->minimum(), pScrollBar->maximum());
    MirrorGrid();
}

void CConvertDlg::OnVScroll(UINT nSBCode, UINT nPos, QScrollBar* pScrollBar)
{
    if (!pScrollBar)
        return;
    const int nMin = pScrollBar->minimum();
    const int nMax = pScrollBar->maximum();
    const int nCurrent = pScrollBar->value();
    std::optional<int> nNewPos;
    switch (nSBCode) {
    case SB_LINEUP: nNewPos = nCurrent - 1; break;
    case SB_LINEDOWN: nNewPos = nCurrent + 1; break;
    case SB_PAGEUP: nNewPos = std::max(nCurrent - SCROLL_PAGE, nMin); break;
    case SB_PAGEDOWN: nNewPos = std::min(nCurrent + SCROLL_PAGE, nMax); break;
    case SB_THUMBTRACK: nNewPos = static_cast<int>(nPos); break;
    case SB_TOP: nNewPos = nMin; break;
    case SB_BOTTOM: nNewPos = nMax; break;
    default: break;  // SB_THUMBPOSITION, SB_ENDSCROLL and the rest keep the position
    }
    if (nNewPos)
        SetScrollPos(pScrollBar, *nNewPos);
    m_nFirstField = pScrollBar->value() + 1;
    Refresh();
}

LRESULT CConvertDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && IsNameButton(wParam) && m_pConverter) {
        PickFieldType(static_cast<UINT>(wParam));
        m_pConverter->CollectMappings();
    }
    if (!m_mapList.empty())
        EnableDlgItem(IDOK, true);
    return CDialog::WindowProc(message, wParam, lParam);
}

void CConvertDlg::PickFieldType(UINT nID)
{
    CFieldTypeDlg dlg;
    const int nRow = static_cast<int>(nID) - IDC_FIELD_NAME1;
    const PREVIEW_ROW& row = m_grid.m_rows[nRow];
    dlg.SetField(PickerTitle(row), row.strName);
    QRect rowRect;
    for (const int nId : {IDC_FIELD_NUMBER1 + nRow, IDC_FIELD_DATA1 + nRow, static_cast<int>(nID)})
        if (const QWidget* pControl = GetDlgItem(nId))
            rowRect |= QRect(pControl->mapToGlobal(QPoint(0, 0)), pControl->size());
    dlg.SetRowToKeepInView(rowRect);
    const int nResult = dlg.DoModal();
    if (const FIELDTYPE* pType = FIELDTYPE::ById(int64_t{nResult} - IDC_FIELD_TYPE_BASE)) {
        m_grid.m_rows[nID - IDC_FIELD_NAME1].strName = pType->pszName;
        MirrorGrid();
    }
}

std::string CConvertDlg::PickerTitle(const PREVIEW_ROW& row)
{
    constexpr size_t MAX_TEXT = 40;  // a longer text is cut, its end marked
    std::string strText = row.strData.substr(0, row.strData.find_first_of("\r\n"));
    if (strText.size() > MAX_TEXT)
        strText = strText.substr(0, MAX_TEXT - 3) + "...";
    return "Field " + row.strNumber + (strText.empty() ? "" : ": " + strText);
}

// ---- convert command ----

bool CConvertDlg::ImportFileReady() const
{
    const QWidget* pNext = GetDlgItem(IDC_NEXT);  // one of the import controls
    return pNext && pNext->isEnabled();
}

void CConvertDlg::OnOK()
{
    Refresh();
    if (!ImportFileReady()) {
        // The path no longer names a file with content: the converter still holds the stream of
        // the earlier file, which must not be written under the new name.
        const std::string strReason =
            GetImportPathText().empty() ? "no import file is given" : m_pConverter->ImportRefusal();
        CMessageBox::Show({nullptr, CConvertMessages::ExportError(strReason), "Error!", MB_ICONERROR});
        return;
    }
    const std::string strRefusal = CConvertMessages::OutputRefusal(GetExportPathText());
    if (!strRefusal.empty()) {
        CMessageBox::Show({nullptr, CConvertMessages::ExportError(strRefusal), "Error!", MB_ICONERROR});
        return;
    }
    m_dlgProgress.Begin(m_nRecordCount);
    m_pProgressBar = m_dlgProgress.GetDlgItem(IDC_PROGRESS_BAR);
    ShowWindow(SW_SHOWMINIMIZED);
    m_dlgProgress.ShowWindow(SW_SHOWNORMAL);

    const int nResult = m_pConverter->Export();
    // Taken now: the closing refresh below scans again.
    const std::vector<std::string> notices =
        CConvertMessages::Notices(m_pConverter->GetNotices(), CImportDetection::ChosenFormat(*this));

    m_dlgProgress.End();
    m_pProgressBar = nullptr;
    if (nResult == EXPORT_FAILED) {
        // Owned by no window, so that it shows while the main dialog is minimised.
        CMessageBox::Show(
            {nullptr, CConvertMessages::ExportError(m_pConverter->GetLastError()), "Error!", MB_ICONERROR});
    } else if (nResult == EXPORT_CANCELLED && m_pImportFile) {
        m_pConverter->SetImportFile(nullptr);
        m_pImportFile = nullptr;
    }
    m_strRunNote = nResult == EXPORT_CANCELLED ? CConvertMessages::CancelNote(m_pConverter->GetOutputPath(), m_pConverter->OldFileKept()) : "";
    m_nCurRecord = 1;
    m_nFirstField = 1;
    Refresh();
    ShowWindow(SW_SHOWNORMAL);
    if (nResult == EXPORT_OK && !Headings().empty())
        CMappingStore::Remember(Headings(), MappingText());  // headings and names only
    if (nResult == EXPORT_OK)
        MessageBox(CConvertMessages::Complete(m_pConverter->GetOutputPath(), notices), "Conversion Complete", MB_OK);
}

void CConvertDlg::ReportProgress(int64_t nPos, const std::string& strText)
{
    m_dlgProgress.Report(nPos, strText);
}

