#include "AccessibleNames.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include "DialogWindow.h"
#include "GroupFrame.h"

namespace {

// How far, in dialog units, a label may stand from the control it names.
constexpr int LABEL_GAP = 4;

bool IsLabel(const DIALOG_ITEM& item)
{
    return item.kind == CONTROL_KIND::Static && item.nId == IDC_STATIC && *item.pszCaption != '\0';
}

// The kinds that show no text of their own, so are named by a label.
bool NeedsLabel(const DIALOG_ITEM& item)
{
    switch (item.kind) {
    case CONTROL_KIND::Edit:
    case CONTROL_KIND::DropDownList:
    case CONTROL_KIND::VScrollBar:
    case CONTROL_KIND::ProgressBar:
        return true;
    case CONTROL_KIND::GroupBox:
        return *item.pszCaption == '\0';
    default:
        return false;
    }
}

// The closed height of a list: its cy counts the opened list too.
int Height(const DIALOG_ITEM& item) { return item.kind == CONTROL_KIND::DropDownList ? 12 : item.cy; }

bool Overlap(int a, int na, int b, int nb) { return a < b + nb && b < a + na; }

// The gap from label to control when the label stands just left of it on its row, or just
// above it; -1 otherwise.
int Gap(const DIALOG_ITEM& label, const DIALOG_ITEM& control)
{
    const int nBeside = control.x - (label.x + label.cx);
    if (Overlap(label.y, label.cy, control.y, Height(control)) && nBeside >= 0 && nBeside <= LABEL_GAP)
        return nBeside;
    const int nAbove = control.y - (label.y + label.cy);
    if (Overlap(label.x, label.cx, control.x, control.cx) && nAbove >= 0 && nAbove <= LABEL_GAP)
        return nAbove;
    return -1;
}

bool Inside(const DIALOG_ITEM& item, const DIALOG_ITEM& group)
{
    return item.x >= group.x && item.y >= group.y && item.x + item.cx <= group.x + group.cx &&
           item.y + Height(item) <= group.y + group.cy;
}

// A pick-only list named by its label: Qt's own list takes its current entry as its name on
// this platform, so here the entry is its value and its text (and its name while it has none
// other), and a change of entry is told as a change of text. Its child is the opened list.
class CNamedListAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit CNamedListAccessible(QComboBox* pCombo) : QAccessibleWidget(pCombo, QAccessible::ComboBox)
    {
        QObject::connect(pCombo, &QComboBox::currentTextChanged, pCombo,
                         [pCombo, strOld = pCombo->currentText()](const QString& strNew) mutable {
                             QAccessibleTextUpdateEvent event(pCombo, 0, strOld, strNew);
                             QAccessible::updateAccessibility(&event);
                             strOld = strNew;
                         });
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value || (t == QAccessible::Name && Combo()->accessibleName().isEmpty()))
            return Combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int nIndex) const override
    {
        return nIndex == 0 ? QAccessible::queryAccessibleInterface(Combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* pChild) const override
    {
        return pChild && pChild->object() == Combo()->view() ? 0 : -1;
    }
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} << QAccessibleWidget::actionNames();
    }
    void doAction(const QString& strAction) override
    {
        if (strAction == showMenuAction() || strAction == pressAction())
            Combo()->showPopup();
        else
            QAccessibleWidget::doAction(strAction);
    }

    // The entry as read-only text, with no selection and the caret at its start.
    QString text(int nStart, int nEnd) const override { return Combo()->currentText().mid(nStart, nEnd - nStart); }
    int characterCount() const override { return static_cast<int>(Combo()->currentText().size()); }
    void selection(int, int* pStart, int* pEnd) const override { *pStart = *pEnd = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* pStart, int* pEnd) const override
    {
        *pStart = 0;
        *pEnd = characterCount();
        return {};
    }

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* Factory(const QString&, QObject* pObject)
{
    if (auto* pFrame = dynamic_cast<CGroupFrame*>(pObject))
        return new QAccessibleWidget(pFrame, QAccessible::Grouping);
    // The lists of template dialogs only: they are named before anyone asks, others keep Qt's.
    auto* pCombo = qobject_cast<QComboBox*>(pObject);
    if (pCombo && !pCombo->isEditable() && dynamic_cast<CDialogWindow*>(pCombo->window()))
        return new CNamedListAccessible(pCombo);
    return nullptr;
}

}  // namespace

QString CAccessibleNames::Spoken(const QString& strCaption)
{
    QString str;
    for (qsizetype i = 0; i < strCaption.size(); ++i) {
        if (strCaption[i] == '&' && i + 1 < strCaption.size())
            ++i;
        str += strCaption[i];
    }
    if (str.endsWith(QStringLiteral("...")))
        str.chop(3);
    return str.trimmed();
}

int CAccessibleNames::LabelIndex(const std::vector<const DIALOG_ITEM*>& items, size_t nIndex)
{
    const DIALOG_ITEM& control = *items[nIndex];
    if (!NeedsLabel(control))
        return -1;
    int nBest = -1;
    int nBestGap = LABEL_GAP + 1;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!IsLabel(*items[i]))
            continue;
        const int nGap = Gap(*items[i], control);
        if (nGap >= 0 && nGap < nBestGap) {
            nBest = static_cast<int>(i);
            nBestGap = nGap;
        }
    }
    const bool bByOrder = control.kind != CONTROL_KIND::VScrollBar && control.kind != CONTROL_KIND::ProgressBar;
    if (nBest < 0 && bByOrder && nIndex > 0 && IsLabel(*items[nIndex - 1]))
        nBest = static_cast<int>(nIndex - 1);
    return nBest;
}

void CAccessibleNames::NameControls(const CREATED& controls)
{
    std::vector<const DIALOG_ITEM*> items;
    for (const auto& [pItem, pWidget] : controls)
        items.push_back(pItem);
    for (size_t i = 0; i < controls.size(); ++i) {
        const auto& [pItem, pWidget] = controls[i];
        if (pItem->kind == CONTROL_KIND::GroupBox && *pItem->pszCaption != '\0')
            pWidget->setAccessibleName(Spoken(QString::fromLocal8Bit(pItem->pszCaption)));
        if (const int nLabel = LabelIndex(items, i); nLabel >= 0) {
            pWidget->setAccessibleName(Spoken(QString::fromLocal8Bit(items[nLabel]->pszCaption)));
            if (auto* pLabel = qobject_cast<QLabel*>(controls[nLabel].second))
                pLabel->setBuddy(pWidget);
        }
        for (const DIALOG_ITEM* pGroup : items)
            if (pGroup->kind == CONTROL_KIND::GroupBox && pGroup != pItem && *pGroup->pszCaption != '\0' &&
                Inside(*pItem, *pGroup))
                pWidget->setAccessibleDescription(Spoken(QString::fromLocal8Bit(pGroup->pszCaption)));
    }
}

void CAccessibleNames::InstallRoles()
{
    static const bool s_bInstalled = (QAccessible::installFactory(&Factory), true);
    (void)s_bInstalled;
}
