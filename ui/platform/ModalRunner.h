#pragma once

#include <functional>

class CDialog;
class QWidget;

// Runs a dialog's modal loop; it knows the dialog only by name, for the hook. The dialog's window exists (controls built, OnInitDialog done)
// when Run is called; Run returns once the dialog has ended (CDialog::EndDialog), and DoModal
// then takes the dialog's result. Tests replace the loop with a hook that acts on the real
// dialog (clicks a button, presses Escape) without spinning a nested event loop.
class CModalRunner {
public:
    using HOOK = std::function<void(CDialog&)>;

    // pWindow is the dialog's window, which the real loop runs.
    static void Run(CDialog& dlg, QWidget* pWindow);
    // Replaces the loop for every later run; an empty hook restores the real loop.
    static void SetHook(HOOK hook);
    // Gives the keyboard back to the owner of a modal window that has closed, unless the owner
    // is gone, hidden or minimised: with no window manager nothing else does, and keys went nowhere.
    static void ReturnFocus(QWidget* pOwner);

private:
    static HOOK& Hook();
};
