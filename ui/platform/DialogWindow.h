#pragma once

#include <QDialog>

class CDialogLink;

// The Qt window of a CDialog: it turns Qt's events into the dialog's messages (close box,
// Escape, Enter, painting, the system menu) and otherwise behaves as a plain QDialog.
class CDialogWindow : public QDialog {
public:
    CDialogWindow(CDialogLink& dlg, QWidget* pParent);

    // Qt's own painting of the window, for the standard handling of WM_PAINT.
    void PaintDefault(QPaintEvent* pEvent) { QDialog::paintEvent(pEvent); }
    QPaintEvent* CurrentPaintEvent() const { return m_pPaintEvent; }
    // Lets the window see a control's keys first (Alt+Space opens the system menu; Alt with a
    // letter that is no mnemonic is swallowed).
    void WatchControl(QWidget* pControl);

    // Qt's own ways of cancelling a dialog go through the dialog's Cancel command.
    void reject() override;

    // Centres the window with its frame on the available area of the screen under the mouse
    // pointer (the primary screen when there is none), keeping the title bar on that screen
    // when the window is taller than the area. Done again once the window manager has framed it.
    void CentreOnScreen();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

private:
    bool ShowSystemMenu();
    bool AcceptsFiles() const;
    // Takes a drag or drop event aimed at pTarget (the window or one of its controls): local
    // files are accepted, anything else is refused. False when pEvent is no such event.
    bool HandleDrag(QWidget* pTarget, QEvent* pEvent);

    CDialogLink& m_dlg;
    QPaintEvent* m_pPaintEvent = nullptr;
    bool m_bCentre = false;  // centre again when first shown
};
