/*
 * Turns one row of a dialog template into a live Qt widget. Create has CreateWidget build the
 * widget for the item's kind, then applies what the kinds share: place in pixels, enabled state
 * and focus policy. Lists are filled through AddListItem, which keeps sorted ones in order as they
 * grow. The widgets are children of pParent, which deletes them.
 */
#include "ControlFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

#include "GroupFrame.h"
#include "Resources.h"

namespace {

QRect PlaceOf(const DIALOG_ITEM& item, const CDialogUnits& units)
{
    QRect rect = units.ToPixels(item.x, item.y, item.cx, item.cy);
    if (item.kind == CONTROL_KIND::DropDownList)
        rect.setHeight(units.ToPixelsY(12));  // closed height; cy includes the opened list
    return rect;
}

// SS_RIGHT is tested first, so it wins if both bits are set; with neither the text is
// left-aligned.
Qt::Alignment StaticAlignment(unsigned style)
{
    if (style & SS_RIGHT)
        return Qt::AlignRight | Qt::AlignTop;
    if (style & SS_CENTER)
        return Qt::AlignHCenter | Qt::AlignTop;
    return Qt::AlignLeft | Qt::AlignTop;
}

}  // namespace

QWidget* CControlFactory::Create(const DIALOG_ITEM& item, QWidget* pParent,
                                 const CDialogUnits& units)
{
    QWidget* pWidget = CreateWidget(item, pParent);
    if (!pWidget)
        return nullptr;
    pWidget->setGeometry(PlaceOf(item, units));
    pWidget->setEnabled(!(item.style & WS_DISABLED));
    // A scroll bar keeps the NoFocus that CreateWidget gave it, even with WS_TABSTOP in its style.
    if (item.kind != CONTROL_KIND::VScrollBar)
        pWidget->setFocusPolicy((item.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::NoFocus);
    return pWidget;
}

QWidget* CControlFactory::CreateWidget(const DIALOG_ITEM& item, QWidget* pParent)
{
    const QString strCaption = QString::fromLocal8Bit(item.pszCaption);
    switch (item.kind) {
    case CONTROL_KIND::Edit: {
        auto* pEdit = new QLineEdit(strCaption, pParent);
        pEdit->setReadOnly(item.style & ES_READONLY);
        return pEdit;
    }
    case CONTROL_KIND::DropDownList: {
        auto* pCombo = new QComboBox(pParent);
        for (const char* pszItem : item.items)
            AddListItem(pCombo, QString::fromLocal8Bit(pszItem), item.style & CBS_SORT);
        // Qt makes the first entry added to an empty list current, so the choice is cleared after
        // filling; the list starts with nothing chosen.
        pCombo->setCurrentIndex(-1);
        return pCombo;
    }
    case CONTROL_KIND::PushButton: {
        auto* pButton = new QPushButton(strCaption, pParent);
        pButton->setAutoDefault(item.style & WS_TABSTOP);
        pButton->setDefault(item.style & BS_DEFPUSHBUTTON);
        return pButton;
    }
    case CONTROL_KIND::Static: {
        auto* pLabel = new QLabel(strCaption, pParent);
        // Without this Qt would guess the format, and a text that looks like markup would be
        // rendered as such.
        pLabel->setTextFormat(Qt::PlainText);
        pLabel->setAlignment(StaticAlignment(item.style));
        pLabel->setWordWrap(true);
        // Mouse events go to the widget beneath, as if the label were not there.
        pLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        return pLabel;
    }
    case CONTROL_KIND::GroupBox:
        return new CGroupFrame(strCaption, pParent);
    case CONTROL_KIND::VScrollBar: {
        auto* pBar = new QScrollBar(Qt::Vertical, pParent);
        pBar->setRange(0, 0);
        pBar->setFocusPolicy(Qt::NoFocus);
        return pBar;
    }
    case CONTROL_KIND::ProgressBar: {
        auto* pBar = new QProgressBar(pParent);
        pBar->setRange(0, 100);
        pBar->setValue(0);
        pBar->setTextVisible(false);
        return pBar;
    }
    case CONTROL_KIND::CheckBox:
        return new QCheckBox(strCaption, pParent);
    case CONTROL_KIND::Icon: {
        auto* pLabel = new QLabel(pParent);
        // An icon's caption is its resource number in decimal digits; toInt gives 0 for anything
        // else.
        pLabel->setPixmap(CResources::LoadIcon(QString::fromLatin1(item.pszCaption).toInt()).pixmap(32, 32));
        pLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        return pLabel;
    }
    }
    return nullptr;
}

// Sorted insertion relies on the entries already being in order. It stops at the first entry
// greater than strItem, ignoring case, so equals keep their order of arrival: "b" added to "A",
// "B", "C" passes "A" and "B" and lands at index 2.
void CControlFactory::AddListItem(QComboBox* pCombo, const QString& strItem, bool bSorted)
{
    int nIndex = pCombo->count();
    if (bSorted) {
        nIndex = 0;
        while (nIndex < pCombo->count() &&
               QString::compare(pCombo->itemText(nIndex), strItem, Qt::CaseInsensitive) <= 0)
            ++nIndex;
    }
    pCombo->insertItem(nIndex, strItem);
}
