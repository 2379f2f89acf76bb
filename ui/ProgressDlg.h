#pragma once

#include <QElapsedTimer>
#include <memory>
#include <string>

#include "Dialog.h"

class QLabel;
class QObject;
class QProgressBar;

// The progress window of the Convert command, on its template (IDD_PROGRESS): a bar, a status
// text and Cancel. A left-button press anywhere in the program cancels through the user-interface
// turn; the keyboard cancels too (Escape, or Space or Enter on the focused Cancel button), and so
// does a request to close any of the program's windows. While a run is under way the program's
// other windows get no keys, so no handler of theirs runs in the middle of a conversion.
class CProgressDlg : public CDialog {
public:
    explicit CProgressDlg(const DIALOG_TEMPLATE& tmpl);
    ~CProgressDlg() override;

    // Creates the window (hidden, owned by no other window, so that it stays on screen while the
    // main dialog is minimised) with the bar's range 0..nMax at 0 and an empty status text.
    // Without a window (it cannot be created) the reports go nowhere.
    void Begin(int nMax);
    // The bar's position and the status text. They are put on screen at most every 30 ms, and
    // always when nPos reaches the end of the range.
    void Report(int nPos, const std::string& strText);
    // Destroys the window; the object stays for the next run.
    void End();

    // True once after the keyboard or a close request asked to cancel; consumed by the call.
    bool TakeCancelRequest();

    QProgressBar* GetBar() const { return m_pBar; }  // null while there is no window
    QLabel* GetText() const { return m_pText; }

    void OnOK() override;      // Enter: the only button is Cancel
    void OnCancel() override;  // Escape, Space or a click on Cancel, close

private:
    void RequestCancel() { m_bCancelRequested = true; }

    QProgressBar* m_pBar = nullptr;
    QLabel* m_pText = nullptr;
    std::unique_ptr<QObject> m_pGuard;  // holds keys back from the other windows during a run
    QElapsedTimer m_sinceShown;
    bool m_bCancelRequested = false;
};
