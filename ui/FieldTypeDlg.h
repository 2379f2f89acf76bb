#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <string>
#include <vector>

#include "Dialog.h"

class QPushButton;

// The field-type picker: one button per catalogue entry in a grid of equal cells. A click
// ends the dialog with the button's id (IDC_FIELD_TYPE_BASE + the entry's id); Escape, the
// close box and Enter (with no button in focus) end it with IDCANCEL or IDOK. The buttons are
// the picker's: they go when a choice is made or, at the latest, with the picker.
class CFieldTypeDlg : public CDialog {
public:
    explicit CFieldTypeDlg(CDialog* pParent = nullptr);
    ~CFieldTypeDlg() override;

    const EVENT_TABLE& GetEventTable() const override;

    // The row the picker is for, before it runs: its field ("field 3", the picker's description
    // for assistive technology) and the name it holds, whose button has the focus at the start.
    void SetField(const std::string& strField, const std::string& strCurrentName);

    // Builds the grid when the window is created; 0, or -1 when the window cannot be made.
    int OnCreate();
    // A grid button was clicked: the buttons go and the dialog ends with nID.
    void OnFieldType(UINT nID);

    QSize GetCellSize() const { return m_cell; }
    bool IsScrolling() const { return m_bScrolling; }  // the screen could not hold the grid

private:
    QFont MainDialogFont() const;
    QWidget* MakeGridArea(QSize grid, QSize screen);
    void FocusCurrentName();

    std::vector<QPointer<QPushButton>> m_buttonList;
    QSize m_cell;
    bool m_bScrolling = false;
    QString m_strField;
    QString m_strCurrentName;
};
