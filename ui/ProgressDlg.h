#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "Dialog.h"
#include "RunSignals.h"
#include "UserInterfaceTurn.h"

class QLabel;
class QObject;
class QProgressBar;

// The progress window of the Convert command, on its template (IDD_PROGRESS): a bar, a status
// text and Cancel. A left-button press anywhere in the program cancels through the user-interface
// turn; the keyboard cancels too (Escape, or Space or Enter on the focused Cancel button), and so
// does a request to close any of the program's windows, and a signal to end the program (which
// then ends once the run has closed its document). While a run is under way the program's
// other windows get no keys, no wheel, no other button, no drag or drop, so no handler of theirs
// runs in the middle of a conversion.
class CProgressDlg : public CDialog {
public:
    explicit CProgressDlg(const DIALOG_TEMPLATE& tmpl);
    ~CProgressDlg() override;

    // Creates the window (hidden, owned by no other window, so that it stays on screen while the
    // main dialog is minimised) with the bar's range 0..nMax at 0 and an empty status text.
    // A range beyond the bar's int is scaled down: the bar then counts in steps of
    // nMax / INT_MAX + 1 records. Without a window (it cannot be created) the reports go nowhere.
    void Begin(int64_t nMax);
    // The bar's position and the status text. They are put on screen at most every 30 ms, and
    // always when nPos reaches the end of the range; the bar's accessible name (the text with its
    // digits grouped by three) changes at most twice a second, and at the end.
    void Report(int64_t nPos, const std::string& strText);
    // Destroys the window; the object stays for the next run.
    void End();

    // True once after the keyboard or a close request asked to cancel, consumed by the call; true
    // for the rest of the run once a signal to end the program came.
    bool TakeCancelRequest();

    // Each run of more than three digits in strText grouped by three with commas.
    static QString Grouped(const QString& strText);

    QProgressBar* GetBar() const { return m_pBar; }  // null while there is no window
    QLabel* GetText() const { return m_pText; }

    void OnOK() override;      // Enter: the only button is Cancel
    void OnCancel() override;  // Escape, Space or a click on Cancel, close

private:
    void RequestCancel() { m_bCancelRequested = true; }

    QProgressBar* m_pBar = nullptr;
    QLabel* m_pText = nullptr;
    std::unique_ptr<QObject> m_pGuard;  // holds keys back from the other windows during a run
    std::unique_ptr<CUserInterfaceTurn::RunHold> m_pHold;  // and every other input but the cancel
    std::unique_ptr<CRunSignals> m_pRunSignals;  // a signal to end the program cancels the run
    QElapsedTimer m_sinceShown;
    QElapsedTimer m_sinceNamed;  // since the bar's accessible name last changed
    bool m_bCancelRequested = false;
    int64_t m_nMax = 0;
    int64_t m_nScale = 1;  // records per step of the bar
};
