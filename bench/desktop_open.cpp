// Opens an import file in the real main dialog, as "qfconvert FILE" does, and optionally then
// makes one delimiter choice, for timing the whole process against another command.
// Usage: desktop_open [--lists FIELD RECORD] IMPORT [field|record CHOICE]; --lists chooses both
// lists before the file opens, so nothing is detected. Runs offscreen unless a display is
// asked for. Exit 0 once the preview shows the file (and the choice).
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <cstdio>
#include <cstring>

#include "ConvertApp.h"
#include "Resource.h"

namespace {

void Choose(CDialog& dlg, int nList, const char* pszChoice)
{
    auto* pCombo = qobject_cast<QComboBox*>(dlg.GetDlgItem(nList));
    pCombo->setCurrentIndex(pCombo->findText(QString::fromLatin1(pszChoice)));
}

}  // namespace

int main(int argc, char** argv)
{
    const char* pszLists[2] = {};
    if (argc >= 4 && std::strcmp(argv[1], "--lists") == 0) {
        pszLists[0] = argv[2];
        pszLists[1] = argv[3];
        argv += 3;
        argc -= 3;
    }
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: desktop_open [--lists FIELD RECORD] IMPORT [field|record CHOICE]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    theApp.m_strStartFile = argv[1];
    CConvertDlg dlg;
    theApp.m_pConvertDlg = &dlg;
    theApp.m_pMainWnd = &dlg;
    if (!dlg.Create())
        return 1;
    if (pszLists[0]) {
        Choose(dlg, IDC_FIELD_DELIM, pszLists[0]);
        Choose(dlg, IDC_RECORD_DELIM, pszLists[1]);
    }
    while (dlg.GetDlgItemText(IDC_IMPORT_PATH) != argv[1])
        QApplication::processEvents();  // the start file opens once the window is up
    if (argc == 4)
        Choose(dlg, std::strcmp(argv[2], "field") == 0 ? IDC_FIELD_DELIM : IDC_RECORD_DELIM, argv[3]);
    std::printf("%s, %lld fields\n", dlg.GetDlgItemText(IDC_RECORD_POS).c_str(),
                static_cast<long long>(dlg.m_nFieldCount));
    dlg.DestroyWindow();
    theApp.m_pConvertDlg = nullptr;
    theApp.m_pMainWnd = nullptr;
    return 0;
}
