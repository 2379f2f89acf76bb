// Takes the README's picture of the main dialog: a sample file loaded and a few fields mapped,
// all through the dialog's real controls and the real picker. Run it on a display (for example
// under xvfb-run). Usage: qf-screenshot SAMPLE.csv OUTPUT.png; exit 0 when the picture is saved.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

#include "ConvertApp.h"
#include "FieldType.h"
#include "ModalRunner.h"
#include "Resource.h"

namespace {

void Choose(CDialog& dlg, int nListId, const char* pszItem)
{
    auto* pCombo = qobject_cast<QComboBox*>(dlg.GetDlgItem(nListId));
    pCombo->setCurrentIndex(pCombo->findText(QString::fromLatin1(pszItem)));
}

// Clicks row nRow's name button, and the picker's button for pszName.
void PickName(CDialog& dlg, int nRow, const char* pszName)
{
    CModalRunner::SetHook([pszName](CDialog& picker) {
        for (const FIELDTYPE* p = g_fieldTypes; p->pszName; ++p)
            if (std::string(p->pszName) == pszName)
                qobject_cast<QPushButton*>(picker.GetDlgItem(IDC_FIELD_TYPE_BASE + p->nId))->click();
    });
    qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_FIELD_NAME1 + nRow - 1))->click();
    CModalRunner::SetHook({});
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 1;
    QApplication app(argc, argv);
    CConvertDlg dlg;
    theApp.m_pConvertDlg = &dlg;
    theApp.m_pMainWnd = &dlg;
    if (!dlg.Create())
        return 1;
    qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_IMPORT_PATH))->setText(QString::fromLocal8Bit(argv[1]));
    Choose(dlg, IDC_FIELD_DELIM, "Comma");
    Choose(dlg, IDC_RECORD_DELIM, "LF");
    const std::pair<int, const char*> picks[] = {
        {1, "To:Name"}, {2, "To:Name"}, {3, "To:AddressLn1"}, {4, "To:City"}, {6, "Date"}};
    for (const auto& [nRow, pszName] : picks)
        PickName(dlg, nRow, pszName);
    qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_EXPORT_PATH))->setText("contacts.qf");
    dlg.SetFocusTo(IDC_IMPORT_PATH);
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    const bool bSaved = dlg.GetWindow()->grab().save(QString::fromLocal8Bit(argv[2]), "PNG");
    dlg.DestroyWindow();
    theApp.m_pConvertDlg = nullptr;
    theApp.m_pMainWnd = nullptr;
    return bSaved ? 0 : 1;
}
