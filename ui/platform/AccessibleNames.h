#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "DialogTemplate.h"

class QWidget;

// Names the controls of a dialog built from a template for assistive technology, as desktop
// dialogs do: a control with a caption of its own is named by it; an edit, list, scroll bar,
// progress bar or captionless group by the label beside it (a static text just to its left on
// its row) or just above it; failing those, an edit, list or group by the static text that
// precedes it in the template. A label that names a control is its buddy, so the two are related. A control inside
// a captioned group has the caption as its description, and a group frame is a group. A list is
// heard by its name with its entry as its value.
class CAccessibleNames {
public:
    using CREATED = std::vector<std::pair<const DIALOG_ITEM*, QWidget*>>;

    // Names the controls made from a template, given in template order.
    static void NameControls(const CREATED& controls);

    // The index in items of the static text that names items[nIndex]; -1 when none does.
    static int LabelIndex(const std::vector<const DIALOG_ITEM*>& items, size_t nIndex);
    // A caption as it is read: the mnemonic marks ("&&" stays "&") and a trailing "..." go.
    static QString Spoken(const QString& strCaption);
    // Makes group frames expose themselves as groups, and named lists keep their names (their
    // entry is their value); done once, before the first dialog's controls are made.
    static void InstallRoles();
};
