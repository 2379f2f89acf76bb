/*
 * Binds the About box to its template, adding no handlers.
 */
#include "AboutDlg.h"

#include "ResourceData.h"

CAboutDlg::CAboutDlg() : CDialog(g_dlgAbout) {}

CAboutDlg::~CAboutDlg() = default;
