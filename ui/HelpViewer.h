#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QTextBrowser;

// The program's help page in a window of its own: a text browser with Back, Home and Close.
// The window is modeless; Escape and Close hide it, and the owner keeps it for the next use.
class CHelpViewer : public QDialog {
public:
    explicit CHelpViewer(QWidget* pParent = nullptr);

    // Shows the page at strPath and brings the window to the front. Returns false, showing
    // nothing, when the page cannot be read. The first page shown sets the window's size: wide
    // enough for the page's lines that cannot wrap, and tall enough for PAGE_LINES lines of
    // its text at the window's font, as far as the screen allows.
    bool ShowPage(const QString& strPath);

    // Shows the help page in the program's one viewer window, which is made on first use as a
    // child window of pOwner. False, showing nothing, when no help page is found.
    static bool ShowHelp(QWidget* pOwner);

    // Where the help page may lie for a program in strAppDir, most likely first: beside it (the
    // build tree), under ../share of an installed prefix, then the configured install folder.
    static QStringList HelpPageCandidates(const QString& strAppDir);
    // The first readable candidate for the running program, or an empty text when none is.
    static QString FindHelpPage();

    QTextBrowser* Browser() const { return m_pBrowser; }

    // The narrowest width the page can be laid out in, in pixels.
    int PageMinimumWidth() const;
    static constexpr int PAGE_LINES = 30;

private:
    void FitPage();

    QTextBrowser* m_pBrowser;
    bool m_bSized = false;
};
