#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "CliOptions.h"
#include "Commands.h"
#include "PlainWindow.h"

namespace {

const char g_szHelp[] =
    "Usage: qfconvert-cli convert IMPORT [OPTIONS]\n\n"
    "Converts IMPORT into an import document, as the Convert button does, and prints the\n"
    "document's path. While it runs, a terminal on standard error shows a progress bar;\n"
    "Ctrl-C cancels and leaves the records written so far.\n"
    "Exit status: 0 complete, 1 failed, 2 bad arguments, 130 cancelled.\n\n"
    "Options:\n"
    "  --output PATH          the document's path (the Export To text); under 3 characters or\n"
    "                         absent, the name comes from IMPORT with \".qf\" (then \".qf0\",\n"
    "                         \".qf1\", ... while the name is taken)\n"
    "  --quiet                no progress bar\n";

constexpr int EXIT_CANCELLED = 130;
constexpr auto PACING = std::chrono::milliseconds(30);    // UI turns and progress reports
constexpr auto REDRAW = std::chrono::milliseconds(100);   // progress bar redraws

volatile sig_atomic_t g_bInterrupted = 0;

void OnInterrupt(int) { g_bInterrupted = 1; }

// The progress bar on standard error: records done of the total, redrawn at most every REDRAW.
class CProgressBar {
public:
    explicit CProgressBar(int64_t nTotal) : m_nTotal(nTotal < 1 ? 1 : nTotal) {}
    ~CProgressBar()
    {
        if (m_bDrawn)
            std::fputs("\n", stderr);
    }

    void Show(int64_t nDone, const std::string& strText)
    {
        const auto now = std::chrono::steady_clock::now();
        if (m_bDrawn && nDone < m_nTotal && now - m_last < REDRAW)
            return;
        m_last = now;
        m_bDrawn = true;
        constexpr int WIDTH = 30;
        const int nFilled = nDone >= m_nTotal ? WIDTH : static_cast<int>(static_cast<double>(nDone) / static_cast<double>(m_nTotal) * WIDTH);
        std::string strBar(static_cast<std::size_t>(nFilled), '#');
        strBar.resize(WIDTH, '.');
        std::fprintf(stderr, "\r[%s] %s", strBar.c_str(), strText.c_str());
        std::fflush(stderr);
    }

private:
    const int64_t m_nTotal;
    std::chrono::steady_clock::time_point m_last;
    bool m_bDrawn = false;
};

}  // namespace

int RunConvert(const std::vector<std::string>& args)
{
    CCliOptions options({{"--output", true}, {"--quiet", false}});
    if (!options.Parse(args))
        return UsageError("convert", options.GetError());
    if (options.m_bHelp) {
        std::printf("%s%s", g_szHelp, CCliOptions::SharedHelp());
        return FinishOutput();
    }
    if (options.m_bVersion) {
        std::printf("%s\n", QF_CLI_VERSION);
        return FinishOutput();
    }
    if (options.m_positional.size() != 1)
        return UsageError("convert", options.m_positional.empty()
                                         ? "missing import file"
                                         : "unexpected argument '" + options.m_positional[1] + "'");

    CPlainWindow window;
    options.ApplyTo(window);
    window.m_strImportPath = options.m_positional[0];
    window.m_strExportPath = options.Value("--output");

    // The export's own opening refresh counts the records before the first report.
    std::unique_ptr<CProgressBar> pBar;
    if (!options.Has("--quiet") && ::isatty(STDERR_FILENO))
        window.m_onProgress = [&](int64_t nPos, const std::string& strText) {
            if (!pBar)
                pBar = std::make_unique<CProgressBar>(window.m_nRecordCount);
            pBar->Show(nPos, strText);
        };
    window.m_onTurn = [] { return g_bInterrupted != 0; };
    struct sigaction action {};
    action.sa_handler = &OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);

    CDelimitedConverter& converter = *window.m_pConverter;
    converter.SetPacing(PACING);
    const int nResult = converter.Export();
    pBar.reset();
    if (nResult == EXPORT_FAILED)
        return FileError(converter.GetLastError());
    if (nResult == EXPORT_CANCELLED) {
        std::fprintf(stderr, "qfconvert-cli: cancelled; '%s' holds the records written before\n",
                     converter.GetOutputPath().c_str());
        return EXIT_CANCELLED;
    }
    std::printf("%s\n", converter.GetOutputPath().c_str());
    return FinishOutput();
}
