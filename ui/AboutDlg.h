#pragma once

#include "Dialog.h"

// The About box on template IDD_ABOUTBOX: the program's name and version, the rights notice and
// what the program does. OK, Escape and the close box end it through the standard handling.
class CAboutDlg : public CDialog {
public:
    CAboutDlg();
    ~CAboutDlg() override;
};
