#include "ConvertCommand.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Commands.h"
#include "ImportSource.h"
#include "NoticeText.h"
#include "OutputName.h"
#include "PlainWindow.h"

namespace {

constexpr int EXIT_SIGNALLED = 128;  // plus the number of the signal that cancelled the run
constexpr auto PACING = std::chrono::milliseconds(30);    // UI turns and progress reports
constexpr auto REDRAW = std::chrono::milliseconds(100);   // progress bar redraws

volatile sig_atomic_t g_nSignal = 0;  // the signal that cancels the run; 0 while none came

void OnSignal(int nSignal) { g_nSignal = nSignal; }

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

// Whether strPath leads to the file or pipe that standard output writes to.
bool IsStandardOutput(const std::string& strPath)
{
    struct stat out {}, path {};
    return ::fstat(STDOUT_FILENO, &out) == 0 && ::stat(strPath.c_str(), &path) == 0 &&
           out.st_dev == path.st_dev && out.st_ino == path.st_ino;
}

}  // namespace

CLI::App* CConvertCommand::Declare(CLI::App& app)
{
    m_pCommand = app.add_subcommand("convert", "convert an import file into an import document");
    m_import.Declare(*m_pCommand);
    m_pCommand->add_option("-o,--output", m_strOutput,
                           "the document's path, taken as given; - writes it to\n"
                           "standard output. Default: IMPORT's name cut at its\n"
                           "first dot, with .qf (then .qf0, .qf1, ... while taken)")
        ->type_name("PATH");
    m_pCommand->footer("Converts IMPORT into an import document, as the Convert button does, and\n"
                       "prints the document's path. A terminal on standard error shows a progress\n"
                       "bar; Ctrl-C (or a TERM or HUP signal) cancels and leaves the records\n"
                       "written so far.\n"
                       "Exit status: 0 complete, 1 failed, 2 bad arguments, 130 cancelled (129 and\n"
                       "143 after a HUP or TERM signal).");
    return m_pCommand;
}

int CConvertCommand::Run()
{
    std::string strError;
    if (!m_import.Check(strError))
        return UsageError("convert", strError);
    const bool bOutputGiven = m_pCommand->count("--output") > 0;
    if (bOutputGiven && m_strOutput.empty())
        return UsageError("convert", "option '--output' needs a path");
    if (m_pCommand->count("--map") == 0)
        return UsageError("convert", "no field is mapped: give --map N=NAME for each field to write "
                                     "('qfconvert-cli catalogue' lists the names)");
    CImportSource source;
    if (const int nExit = m_import.OpenImport(source, "convert", bOutputGiven); nExit != EXIT_DONE)
        return nExit;

    const bool bToStdout = m_strOutput == "-";
    // A copy of the import file (standard input, a stream, the records after the headings) is no
    // guard against replacing the file itself.
    if (bOutputGiven && !bToStdout && source.Path() != source.Name() &&
        (COutputName::IsSameFile(m_strOutput, source.Name()) || source.IsImportFile(m_strOutput)))
        return FileError("output " + Quoted(m_strOutput) + " is the import file");
    FILE* pStdout = nullptr;
    if (bToStdout) {
        // A standard output open for reading only is as good as closed.
        const int nFlags = ::fcntl(STDOUT_FILENO, F_GETFL);
        if (nFlags >= 0 && (nFlags & O_ACCMODE) == O_RDONLY)
            errno = EBADF;
        const int fd = nFlags < 0 || (nFlags & O_ACCMODE) == O_RDONLY ? -1 : ::dup(STDOUT_FILENO);
        pStdout = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (!pStdout) {
            const int nError = errno;
            if (fd >= 0)
                ::close(fd);
            return FileError(std::string("cannot write to standard output: ") + std::strerror(nError));
        }
    }

    CPlainWindow window;
    window.m_bKeepsPreview = false;  // nothing shows the window once the document is written
    m_import.ApplyTo(window, source);
    CDelimitedConverter& converter = *window.m_pConverter;
    if (bOutputGiven)
        converter.SetOutput(bToStdout ? "standard output" : m_strOutput, pStdout);
    else
        converter.DeriveOutputFrom(source.Name());

    // The export's own opening refresh counts the records before the first report.
    std::unique_ptr<CProgressBar> pBar;
    if (!m_import.m_bQuiet && ::isatty(STDERR_FILENO))
        window.m_onProgress = [&](int64_t nPos, const std::string& strText) {
            if (!pBar)
                pBar = std::make_unique<CProgressBar>(window.m_nRecordCount);
            pBar->Show(nPos, strText);
        };
    window.m_onTurn = [] { return g_nSignal != 0; };
    window.m_onCancelWaiting = [] { return g_nSignal != 0; };  // a long record is not read to its end
    // A terminal closed or a request to end cancels as Ctrl-C does: the document is left whole up
    // to a record, not cut in the middle of a text.
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int nSignal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(nSignal, &action, nullptr);

    converter.SetPacing(PACING);
    const int nResult = converter.Export();
    pBar.reset();
    if (nResult == EXPORT_FAILED)
        return FileError(source.ForUser(converter.GetLastError()));
    if (nResult == EXPORT_CANCELLED) {
        // Through Note, so that control bytes in the path are escaped.
        const COutputFile::KIND kind = converter.GetOutputKind();
        const std::string strOutput = Quoted(converter.GetOutputPath());
        if (kind == COutputFile::KIND::NONE)
            Note("cancelled; nothing was written to " + strOutput);
        else
            Note("cancelled; " + strOutput + " holds the records written before" +
                 (kind == COutputFile::KIND::REPLACE || kind == COutputFile::KIND::IN_PLACE
                      ? ", in place of its earlier contents" : ""));
        return EXIT_SIGNALLED + g_nSignal;
    }
    if (!bToStdout && !IsStandardOutput(converter.GetOutputPath()))
        std::printf("%s\n", OneLine(converter.GetOutputPath()).c_str());
    const int nExit = FinishOutput();
    if (!m_import.m_bQuiet)
        for (const std::string& strLine : CNoticeText::Lines(converter.GetNotices(), m_import.m_format))
            Note(strLine);
    return nExit;
}
