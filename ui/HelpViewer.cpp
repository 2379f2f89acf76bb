/*
 * Finds the help page on disk and shows it in one window that is used again. ShowHelp takes the
 * first readable candidate, makes the viewer if there is none and hands the path to ShowPage,
 * which loads the page, sizes the window the first time and brings it to the front. Loading has to
 * come before sizing, since FitPage measures the loaded document.
 */
#include "HelpViewer.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#ifndef QF_HELP_INSTALL_PATH
#define QF_HELP_INSTALL_PATH ""
#endif

CHelpViewer::CHelpViewer(QWidget* pParent)
    : QDialog(pParent), m_pBrowser(new QTextBrowser(this))
{
    setWindowTitle(QStringLiteral("QFConvert Help"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(true);
    resize(640, 560);

    // Links that are neither file nor qrc addresses go to the desktop's handler; the others open
    // in this window.
    m_pBrowser->setOpenExternalLinks(true);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* pBack = pButtons->addButton(QStringLiteral("&Back"), QDialogButtonBox::ActionRole);
    QPushButton* pHome = pButtons->addButton(QStringLiteral("&Contents"), QDialogButtonBox::ActionRole);
    // backwardAvailable reports changes only, so the button has to start out matching the empty
    // history.
    pBack->setEnabled(false);
    connect(m_pBrowser, &QTextBrowser::backwardAvailable, pBack, &QPushButton::setEnabled);
    connect(pBack, &QPushButton::clicked, m_pBrowser, &QTextBrowser::backward);
    connect(pHome, &QPushButton::clicked, m_pBrowser, &QTextBrowser::home);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pBrowser);
    // FitPage reads the buttons' height as layout item 1, so they must stay the second item.
    pLayout->addWidget(pButtons);
}

bool CHelpViewer::ShowPage(const QString& strPath)
{
    QFileInfo info(strPath);
    if (strPath.isEmpty() || !info.isFile() || !info.isReadable())
        return false;
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    // While the browser still stands at this page it is not loaded again, which leaves the
    // reader's scroll position alone.
    if (m_pBrowser->source() != url)
        m_pBrowser->setSource(url);
    if (!m_bSized) {
        FitPage();
        m_bSized = true;
    }
    show();
    raise();
    activateWindow();
    return true;
}

int CHelpViewer::PageMinimumWidth() const
{
    // Laid out as narrow as it goes, the page is as wide as its widest line that cannot wrap.
    const std::unique_ptr<QTextDocument> pProbe(m_pBrowser->document()->clone());
    // The narrow width is set on a clone, so the page on show is not laid out again.
    pProbe->setTextWidth(1);
    // Rounded up, as 412.3 cut to 412 would be a little too narrow for the widest line.
    return static_cast<int>(std::ceil(pProbe->size().width()));
}

void CHelpViewer::FitPage()
{
    const QMargins margins = layout()->contentsMargins();
    // The scroll bar's width is counted whether or not one shows, so the text keeps its minimum
    // width beside it.
    const int nChrome = margins.left() + margins.right() + 2 * m_pBrowser->frameWidth() +
                        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pBrowser);
    // The present width is the least: at 640, a page needing 700 with 40 around it gives 740, and
    // one needing 500 leaves 640.
    int nWidth = std::max(width(), PageMinimumWidth() + nChrome);
    // A large font gets as many lines as the usual one, with the buttons below them.
    const int nButtons = layout()->itemAt(1)->sizeHint().height();
    const int nLines = PAGE_LINES * m_pBrowser->fontMetrics().lineSpacing() + 2 * m_pBrowser->frameWidth();
    int nHeight = std::max(height(), margins.top() + nLines + layout()->spacing() + nButtons + margins.bottom());
    if (const QScreen* pScreen = screen()) {
        // The screen's limit is applied last, so it wins over what the page needs.
        nWidth = std::min(nWidth, pScreen->availableGeometry().width());
        nHeight = std::min(nHeight, pScreen->availableGeometry().height());
    }
    resize(nWidth, nHeight);
}

bool CHelpViewer::ShowHelp(QWidget* pOwner)
{
    // The QPointer turns null when the viewer is deleted along with its parent, so the next call
    // makes a new one. While a viewer lives, pOwner is not used.
    static QPointer<CHelpViewer> s_pViewer;
    const QString strPage = FindHelpPage();
    if (strPage.isEmpty())
        return false;
    if (!s_pViewer)
        s_pViewer = new CHelpViewer(pOwner);
    return s_pViewer->ShowPage(strPage);
}

QStringList CHelpViewer::HelpPageCandidates(const QString& strAppDir)
{
    const QDir appDir(strAppDir);
    QStringList candidates = {
        appDir.filePath(QStringLiteral("help.html")),
        QDir::cleanPath(appDir.filePath(QStringLiteral("../share/qfconvert/help.html"))),
        QDir::cleanPath(appDir.filePath(QStringLiteral("../share/doc/qfconvert/help.html"))),
    };
    const QString strInstalled = QString::fromLocal8Bit(QF_HELP_INSTALL_PATH);
    if (!strInstalled.isEmpty() && !candidates.contains(strInstalled))
        candidates.append(strInstalled);
    return candidates;
}

QString CHelpViewer::FindHelpPage()
{
    for (const QString& strPath : HelpPageCandidates(QCoreApplication::applicationDirPath())) {
        const QFileInfo info(strPath);
        if (info.isFile() && info.isReadable())
            return info.absoluteFilePath();
    }
    return {};
}
