#include "ProgressDlg.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <climits>
#include <functional>

#include "AccessibleNames.h"
#include "Resource.h"

namespace {

constexpr int REPAINT_INTERVAL_MS = 30;
// A screen reader reads the bar's name again at each change: twice a second is enough.
constexpr int NAME_INTERVAL_MS = 500;

// Application-wide filter for the length of a run: keys and shortcuts for windows other than
// the progress window are not delivered (Escape there cancels), and a close request to any
// window becomes the cancel request.
class CRunGuard : public QObject {
public:
    CRunGuard(QWidget* pProgressWindow, std::function<void()> onCancel)
        : m_pProgressWindow(pProgressWindow), m_onCancel(std::move(onCancel))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        switch (pEvent->type()) {
        case QEvent::Close:
            if (!pWatched->isWidgetType() || !static_cast<QWidget*>(pWatched)->isWindow())
                return false;
            m_onCancel();
            pEvent->ignore();
            return true;
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (IsInProgressWindow(pWatched))
                return false;
            if (pEvent->type() == QEvent::KeyPress &&
                static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape)
                m_onCancel();
            return true;
        default:
            return false;
        }
    }

private:
    bool IsInProgressWindow(QObject* pWatched) const
    {
        const auto* pWidget = qobject_cast<QWidget*>(pWatched);
        return pWidget && pWidget->window() == m_pProgressWindow;
    }

    QWidget* m_pProgressWindow;
    std::function<void()> m_onCancel;
};

}  // namespace

CProgressDlg::CProgressDlg(const DIALOG_TEMPLATE& tmpl) : CDialog(tmpl) {}

CProgressDlg::~CProgressDlg() { End(); }

void CProgressDlg::Begin(int64_t nMax)
{
    m_bCancelRequested = false;
    m_pHold = std::make_unique<CUserInterfaceTurn::RunHold>();
    m_pRunSignals = std::make_unique<CRunSignals>();
    if (!Create())
        return;
    // Owned by no window, as window managers hide the transients of a minimised window. Window-
    // modal without a parent it blocks nothing, and as the newest modal window it is not blocked
    // by the main dialog's modal run, so a press on it reaches the user-interface turn.
    QWidget* pWindow = GetWindow();
    pWindow->setParent(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    pWindow->setWindowModality(Qt::WindowModal);
    m_pBar = qobject_cast<QProgressBar*>(GetDlgItem(IDC_PROGRESS_BAR));
    m_pText = qobject_cast<QLabel*>(GetDlgItem(IDC_PROGRESS_TEXT));
    m_nMax = std::max<int64_t>(0, nMax);
    m_nScale = m_nMax / INT_MAX + 1;
    m_pBar->setRange(0, static_cast<int>(m_nMax / m_nScale));
    m_pBar->setValue(0);
    m_pText->clear();
    m_sinceNamed.invalidate();
    m_pBar->setAccessibleName(CAccessibleNames::Spoken(pWindow->windowTitle()));
    m_pGuard = std::make_unique<CRunGuard>(pWindow, [this] { RequestCancel(); });
    m_sinceShown.start();
}

void CProgressDlg::Report(int64_t nPos, const std::string& strText)
{
    if (!m_pBar || (nPos < m_nMax && m_sinceShown.elapsed() < REPAINT_INTERVAL_MS))
        return;
    m_pBar->setValue(static_cast<int>(std::clamp<int64_t>(nPos, 0, m_nMax) / m_nScale));
    m_pText->setText(QString::fromLocal8Bit(strText));
    if (nPos >= m_nMax || !m_sinceNamed.isValid() || m_sinceNamed.elapsed() >= NAME_INTERVAL_MS) {
        m_pBar->setAccessibleName(Grouped(m_pText->text()));  // the bar reads as its status text
        m_sinceNamed.start();
    }
    m_sinceShown.start();
}

QString CProgressDlg::Grouped(const QString& strText)
{
    QString str;
    qsizetype nDigits = 0;  // digits in the run that ends at i
    for (qsizetype i = 0; i < strText.size(); ++i) {
        str += strText[i];
        nDigits = strText[i].isDigit() ? nDigits + 1 : 0;
        const bool bRunGoesOn = i + 1 < strText.size() && strText[i + 1].isDigit();
        if (bRunGoesOn || nDigits <= 3)
            continue;
        const qsizetype nRunStart = str.size() - nDigits;
        for (qsizetype nAt = str.size() - 3; nAt > nRunStart; nAt -= 3)  // right to left
            str.insert(nAt, QLatin1Char(','));
    }
    return str;
}

void CProgressDlg::End()
{
    m_pGuard.reset();
    m_pHold.reset();
    m_pBar = nullptr;
    m_pText = nullptr;
    DestroyWindow();
    m_pRunSignals.reset();  // last: a signal that came during the run ends the program here
}

bool CProgressDlg::TakeCancelRequest()
{
    const bool bCancel = m_bCancelRequested;
    m_bCancelRequested = false;
    return bCancel || (m_pRunSignals && CRunSignals::Pending());
}

void CProgressDlg::OnOK() { RequestCancel(); }

void CProgressDlg::OnCancel() { RequestCancel(); }
