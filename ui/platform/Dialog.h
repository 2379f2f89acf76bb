#pragma once

#include <QPointer>
#include <QRect>
#include <string>
#include <unordered_map>
#include <vector>

#include "DialogLink.h"
#include "DialogTemplate.h"
#include "DialogUnits.h"
#include "EventTable.h"
#include "Platform.h"
#include "SystemMenu.h"

class CDialogWindow;
class QScrollArea;
class QScrollBar;
class QWidget;

// A dialog built from a template. The object lives apart from its window: the window exists
// from Create or DoModal until DestroyWindow (or the end of the modal run), and the object
// may be reused for another window afterwards. Every message the window receives goes through
// WindowProc, then the dialog's event table, then the standard handling (OK, Cancel, Close,
// system commands), and a command left over goes to the application's command table. A window
// too large for its screen shows its controls in a scroll area.
class CDialog : public CDialogLink {
public:
    explicit CDialog(const DIALOG_TEMPLATE& tmpl);
    ~CDialog() override;  // destroys the window if one is still open

    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Runs the dialog modally over pOwner (the application's main window when null) through
    // CModalRunner. Returns the EndDialog result, or -1 when the window cannot be created.
    int DoModal(CDialog* pOwner = nullptr);
    // Creates the window modelessly (hidden unless the template says WS_VISIBLE) and runs
    // OnInitDialog. pOwner defaults to the application's main window. False on failure.
    bool Create(CDialog* pOwner = nullptr);
    // Ends a modal run with nResult (hides a modeless window).
    void EndDialog(int nResult);
    // Sends WM_DESTROY and destroys the window and its controls; nothing when there is none.
    void DestroyWindow();
    bool HasWindow() const { return !m_pWnd.isNull(); }

    // The message path. SendMessage runs WindowProc at once; Default runs the standard
    // handling of the message being processed.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) override;
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default();

    virtual BOOL OnInitDialog();  // shows ID_HELP only when the application handles it
    virtual void OnOK();          // EndDialog(IDOK)
    virtual void OnCancel();      // EndDialog(IDCANCEL)
    // The Escape key in the window: the Cancel command unless a dialog says otherwise.
    void OnEscapeKey() override;
    virtual const EVENT_TABLE& GetEventTable() const;

    // Controls by identifier; null when the dialog has no such control or no window.
    QWidget* GetDlgItem(int nId) const;
    QScrollBar* GetScrollBar(int nId) const;
    // The id of a control of this dialog; 0 for anything else (null included).
    int GetDlgCtrlID(const QWidget* pControl) const override;
    // Control texts as 8-bit strings in the local encoding; "" for an unknown control.
    std::string GetDlgItemText(int nId) const;
    void SetDlgItemText(int nId, const std::string& strText);
    void EnableDlgItem(int nId, bool bEnable);
    void SetFocusTo(int nId);
    // Selects a list entry (-1: none) without raising the change event.
    void SetCurSel(int nId, int nIndex);
    // Controls made at run time: reachable by id and raising their events like template ones.
    void AddDlgItem(int nId, QWidget* pControl);
    void RemoveDlgItem(int nId);

    // The window.
    QWidget* GetWindow() const override;
    const DIALOG_TEMPLATE& GetTemplate() const override { return m_template; }
    const CDialogUnits& GetDialogUnits() const { return m_units; }
    void ShowWindow(int nCmdShow);  // SW_SHOWNORMAL or SW_SHOWMINIMIZED
    bool IsIconic() const override;
    QRect GetClientRect() const;
    QSize GetOuterSize() const;              // the window with its frame
    void SetOuterSize(int cx, int cy);       // keeps the position
    void SetClientSize(int cx, int cy);      // keeps the position
    CSystemMenu& GetSystemMenu() { return m_systemMenu; }
    void ShowSystemMenu(const QPoint& globalPos) override { m_systemMenu.Show(*this, globalPos); }
    // A message box owned by this dialog (through CMessageBox).
    int MessageBox(const std::string& strText, const std::string& strCaption, UINT nType);

private:
    bool CreateWindowFor(CDialog* pOwner);
    void DeleteWindow();
    void CreateControls();
    QWidget* MakeControlHost();

public:
    // Scrolls pScroll so that pControl, one of its page's controls, is seen whole where it fits.
    static void ShowWhole(QScrollArea* pScroll, QWidget* pControl);

private:
    void ConnectControl(int nId, QWidget* pControl);
    LRESULT HandleStandard(UINT message, WPARAM wParam, LPARAM lParam);
    void OnEnterKey() override;

    struct MESSAGE {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    const DIALOG_TEMPLATE& m_template;
    CDialogUnits m_units;
    QPointer<CDialogWindow> m_pWnd;
    std::unordered_map<int, QWidget*> m_controls;
    std::vector<MESSAGE> m_messages;  // messages being processed, innermost last
    CSystemMenu m_systemMenu;
    int m_nModalResult = IDCANCEL;
    bool m_bEnded = false;
};
