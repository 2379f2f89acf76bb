#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <string>
#include <vector>

#include "Dialog.h"

class CGridKeyboard;
#include <QLineEdit>
class QPushButton;

// The field-type picker: a filter edit above one button per catalogue entry in a grid of equal
// cells. Typing in the filter keeps the names that contain it (CNameFilter) and highlights the
// best; the arrow keys move the highlight and Enter picks it (CGridKeyboard). A click ends the
// dialog with the button's id (IDC_FIELD_TYPE_BASE + the entry's id); Escape, the close box and
// Enter (with nothing highlighted) end it with IDCANCEL or IDOK. The buttons are the picker's:
// they go when a choice is made or, at the latest, with the picker.
class CFieldTypeDlg : public CDialog {
public:
    explicit CFieldTypeDlg(CDialog* pParent = nullptr);
    ~CFieldTypeDlg() override;

    const EVENT_TABLE& GetEventTable() const override;

    // The row the picker is for, before it runs: its title ("Field 5: E-mail Address", also the
    // description for assistive technology; "" keeps the template's caption) and the name it
    // holds, which is highlighted at the start, so that Enter keeps it.
    void SetField(const std::string& strTitle, const std::string& strCurrentName);
    // The row on screen (global coordinates): the picker opens beside it, leaving it in view.
    void SetRowToKeepInView(const QRect& row) { m_row = row; }

    // Builds the filter and the grid when the window is created; 0, or -1 when the window
    // cannot be made.
    int OnCreate();
    // A grid button was clicked: the buttons go and the dialog ends with nID.
    void OnFieldType(UINT nID);
    // The filter's text changed: only the names it keeps are shown, in grid order.
    void OnFilterChanged();

    QSize GetCellSize() const { return m_cell; }
    bool IsScrolling() const { return m_bScrolling; }  // the screen could not hold the grid
    QLineEdit* GetFilter() const { return m_pFilter; }
    // The highlighted button's name; "" when none is.
    QString GetHighlighted() const;

private:
    QFont MainDialogFont() const;
    int MakeFilterRow();  // returns the row's height
    void FitFilterRow(int nWidth);
    QWidget* MakeGridArea(QSize grid, QSize screen, int nTop);
    void HighlightCurrentName();
    void PlaceBesideRow();

    std::vector<QPointer<QPushButton>> m_buttonList;
    CGridKeyboard* m_pKeys = nullptr;  // owned by the window
    QPointer<QLineEdit> m_pFilter;
    QPointer<QWidget> m_pFilterLabel;
    QSize m_cell;
    int m_nOuterWidth = 0;
    bool m_bScrolling = false;
    QString m_strTitle;
    QString m_strCurrentName;
    QRect m_row;
};
