#pragma once

#include "DialogTemplate.h"
#include "DialogUnits.h"

class QComboBox;
class QWidget;

// Makes the Qt widget for one template control, placed in pixels, with its caption, items and
// styles applied: QLineEdit, QComboBox, QPushButton, QLabel, CGroupFrame, QScrollBar,
// QProgressBar. Returns null for a kind it does not know. Parent-owned.
class CControlFactory {
public:
    static QWidget* Create(const DIALOG_ITEM& item, QWidget* pParent, const CDialogUnits& units);

    // Adds an entry to a list in its place: sorted lists keep case-insensitive order.
    static void AddListItem(QComboBox* pCombo, const QString& strItem, bool bSorted);

private:
    static QWidget* CreateWidget(const DIALOG_ITEM& item, QWidget* pParent);
};
