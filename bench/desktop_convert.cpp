// Times the Convert command as the desktop runs it, and as the command line runs it, in one
// process on the engine alone, so the two can be compared without a display.
// Usage: desktop_convert desktop|cli [--format NAME] IMPORT OUTPUT N=NAME...
// (comma fields, CR LF records; the text format "ascii" unless given)
// Prints the seconds the command took. "desktop": the dialog has shown the file (one refresh,
// not timed), then Convert refreshes, exports with a progress report after every record and a
// user-interface turn before every mapping, and refreshes at record 1 again. "cli": the export
// alone with no progress shown and turns at most every 30 ms, as `qfconvert-cli convert --quiet`
// runs it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "PlainWindow.h"

int main(int argc, char** argv)
{
    if (argc < 5 || (std::strcmp(argv[1], "desktop") != 0 && std::strcmp(argv[1], "cli") != 0)) {
        std::fprintf(stderr, "usage: desktop_convert desktop|cli [--format NAME] IMPORT OUTPUT N=NAME...\n");
        return 2;
    }
    const bool bDesktop = std::strcmp(argv[1], "desktop") == 0;
    TEXT_FORMAT format = TEXT_FORMAT::ASCII;
    if (std::strcmp(argv[2], "--format") == 0) {
        if (argc < 7 || !CTextFormat::FromName(argv[3], format)) {
            std::fprintf(stderr, "desktop_convert: --format takes ascii, utf-8 or windows-1252\n");
            return 2;
        }
        argv += 2;
        argc -= 2;
    }
    CPlainWindow window;
    window.m_pConverter->SetTextFormat(format);
    window.m_strImportPath = argv[2];
    window.m_strExportPath = argv[3];
    window.m_strFieldDelim = "Comma";
    window.m_strRecordDelim = "CR/LF";
    for (int i = 4; i < argc; ++i) {
        const std::string map = argv[i];
        auto pMap = std::make_unique<CFieldMap>();
        pMap->m_nField = std::atoi(map.c_str());
        pMap->m_strName = map.substr(map.find('=') + 1);
        window.m_pConverter->AddMapping(std::move(pMap));
    }
    long nReports = 0;
    if (!bDesktop) {
        window.m_pConverter->SetPacing(std::chrono::milliseconds(30));  // as qfconvert-cli does
        window.m_bKeepsPreview = false;  // and it keeps no preview after the run
    }
    if (bDesktop) {
        window.Refresh();  // what the dialog shows before Convert is pressed
        window.m_onProgress = [&](int64_t, const std::string&) { ++nReports; };
        window.m_onTurn = [] { return false; };
    }
    const auto start = std::chrono::steady_clock::now();
    if (bDesktop)
        window.Refresh();
    const int nResult = window.m_pConverter->Export();
    if (bDesktop) {
        window.m_nCurRecord = 1;
        window.m_nFirstField = 1;
        window.Refresh();
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    if (nResult != EXPORT_OK) {
        std::fprintf(stderr, "desktop_convert: %s\n", window.m_pConverter->GetLastError().c_str());
        return 1;
    }
    std::printf("%.6f\n", seconds.count());
    return 0;
}
