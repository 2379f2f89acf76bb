#pragma once

#include "DialogTemplate.h"
#include "Platform.h"

class QPoint;
class QWidget;

// What a dialog's helpers (its window, its scroll-bar adapters and its system menu) ask of the
// dialog they serve, and all they know of it: they send it messages and read its window and
// template. CDialog implements it; the helpers never include the dialog's own header.
class CDialogLink {
public:
    virtual ~CDialogLink() = default;

    // Runs the dialog's message path at once and returns the handler's result.
    virtual LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) = 0;
    // The dialog's window; null when it has none.
    virtual QWidget* GetWindow() const = 0;
    virtual bool IsIconic() const = 0;
    virtual const DIALOG_TEMPLATE& GetTemplate() const = 0;
    // The id of a control of the dialog; 0 for anything else (null included).
    virtual int GetDlgCtrlID(const QWidget* pControl) const = 0;
    // Enter was pressed in the window: the default button's command, as the dialog defines it.
    virtual void OnEnterKey() = 0;
    // Escape was pressed in the window: a cancel, unless the dialog asks first.
    virtual void OnEscapeKey() = 0;
    // Pops the dialog's system menu up at a global position.
    virtual void ShowSystemMenu(const QPoint& globalPos) = 0;
};
