/*
 * Runs the convert command: one import goes straight to the library's Convert, while --output-dir
 * hands the list of imports to CBatchConvert. Declare has to come first, as it stores the
 * subcommand whose option counts Run and CheckOutputs read. Run settles what it can from the
 * command line alone before it installs the signal handlers and opens any import. A signal only
 * sets g_nSignal; the conversion polls it through a callback, and a Cancelled result then becomes
 * a note and an exit code.
 */
#include "ConvertCommand.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "BatchConvert.h"
#include "Commands.h"
#include "qfconvert/qfconvert.h"

namespace {

constexpr int EXIT_SIGNALLED = 128;  // plus the number of the signal that cancelled the run
constexpr auto REDRAW = std::chrono::milliseconds(100);   // progress bar redraws

volatile sig_atomic_t g_nSignal = 0;  // the signal that cancels the run; 0 while none came

// A bare store is all a handler may safely do here, since it can interrupt an allocation or a
// write. A later signal overwrites the number, so the exit code follows the last one to arrive.
void OnSignal(int nSignal) { g_nSignal = nSignal; }

// The progress bar on standard error: records done of the total, redrawn at most every REDRAW.
class CProgressBar {
public:
    // An empty file has a total of 0; the divisor is raised to 1 for it, while the text still says
    // "0 of 0".
    explicit CProgressBar(int64_t nTotal) : m_nCount(nTotal), m_nTotal(nTotal < 1 ? 1 : nTotal) {}
    // Ends the bar's line, so that the next note does not run on behind it.
    ~CProgressBar()
    {
        if (m_bDrawn)
            std::fputs("\n", stderr);
    }

    void Show(int64_t nDone)
    {
        const auto now = std::chrono::steady_clock::now();
        // The first report and the one that reaches the total are drawn whatever the time, so the
        // bar does not stop short of full.
        if (m_bDrawn && nDone < m_nTotal && now - m_last < REDRAW)
            return;
        m_last = now;
        m_bDrawn = true;
        constexpr int WIDTH = 30;
        // For example, 45 of 180 records give 0.25 * 30 = 7.5, cut to 7 marks. Dividing as doubles
        // first keeps a large count from overflowing, and a count past the total fills the bar
        // without lengthening it.
        const int nFilled = nDone >= m_nTotal ? WIDTH : static_cast<int>(static_cast<double>(nDone) / static_cast<double>(m_nTotal) * WIDTH);
        std::string strBar(static_cast<std::size_t>(nFilled), '#');
        strBar.resize(WIDTH, '.');
        std::fprintf(stderr, "\r[%s] %lld of %lld", strBar.c_str(), static_cast<long long>(nDone),
                     static_cast<long long>(m_nCount));
        std::fflush(stderr);
    }

private:
    const int64_t m_nCount;  // the records the file holds
    const int64_t m_nTotal;  // the bar's full length, at least 1
    std::chrono::steady_clock::time_point m_last;
    bool m_bDrawn = false;
};

// Whether strPath leads to the file or pipe that standard output writes to.
bool IsStandardOutput(const std::string& strPath)
{
    // Device and inode are compared, not names, so a link, /dev/stdout or "-o a.qf > a.qf" is
    // recognised. A path that cannot be looked up counts as a different file.
    struct stat out {}, path {};
    return ::fstat(STDOUT_FILENO, &out) == 0 && ::stat(strPath.c_str(), &path) == 0 &&
           out.st_dev == path.st_dev && out.st_ino == path.st_ino;
}

}  // namespace

// The options are bound to members by reference, so this object must live until the command line
// has been parsed.
CLI::App* CConvertCommand::Declare(CLI::App& app)
{
    m_pCommand = app.add_subcommand("convert", "convert import files into import documents");
    m_import.Declare(*m_pCommand, true);
    m_pCommand->add_option("-o,--output", m_strOutput,
                           "the document's path, taken as given; - writes it to\n"
                           "standard output; default: IMPORT's name cut at its\n"
                           "first dot, with .qf (then .qf0, .qf1, ... while taken)")
        ->type_name("PATH");
    m_pCommand->add_option("--output-dir", m_strOutputDir,
                           "write each IMPORT's document into folder DIR (made if\n"
                           "missing) as its name without its last extension, with\n"
                           ".qf, replacing a document of that name; several IMPORTs\n"
                           "need it, and an IMPORT of - then reads their paths\n"
                           "from standard input, one a line")
        ->type_name("DIR");
    m_pCommand->footer("Converts IMPORT into an import document, as the Convert button does, and\n"
                       "prints the document's path. A terminal on standard error shows a progress\n"
                       "bar; Ctrl-C (or a TERM or HUP signal) cancels: a new document keeps the\n"
                       "records written so far, an existing file is left unchanged. With\n"
                       "--output-dir, each IMPORT in turn with the same options; a file that\n"
                       "fails is named with its reason and the others go on.\n"
                       "Exit status: 0 complete, 1 failed (with --output-dir: some file was not\n"
                       "converted, and the last line says how many), 2 bad arguments, 130\n"
                       "cancelled (129 and 143 after a HUP or TERM signal).");
    return m_pCommand;
}

// strError must come in empty: the result is read from whether a message was set.
bool CConvertCommand::CheckOutputs(std::string& strError) const
{
    // The counts tell an option given with an empty text from one not given at all.
    const bool bOutputGiven = m_pCommand->count("--output") > 0;
    const bool bFolderGiven = m_pCommand->count("--output-dir") > 0;
    if (bOutputGiven && m_strOutput.empty())
        strError = "option '--output' needs a path";
    else if (bFolderGiven && m_strOutputDir.empty())
        strError = "option '--output-dir' needs a path";
    else if (bOutputGiven && bFolderGiven)
        strError = "option '--output' conflicts with '--output-dir'";
    else if (m_import.m_imports.size() > 1 && !bFolderGiven) {
        // An option written after "--" is taken as an import file.
        for (std::size_t i = 1; i < m_import.m_imports.size(); ++i)
            if (const std::string& strArg = m_import.m_imports[i]; strArg.size() > 1 && strArg[0] == '-' &&
                                                                   m_pCommand->get_option_no_throw(strArg)) {
                strError = "unexpected argument " + Shown(strArg) + ": options go before '--'";
                return false;
            }
        strError = "several import files need '--output-dir DIR'";
    }
    return strError.empty();
}

int CConvertCommand::Run()
{
    std::string strError;
    // CheckOutputs relies on Check having passed: m_imports is filled by the parser, and strError
    // is still empty.
    if (!m_import.Check(strError) || !CheckOutputs(strError))
        return UsageError("convert", strError);
    if (!m_import.HasMappings())
        return UsageError("convert", "no field is mapped: give --map N=NAME for each field to write "
                                     "('qfconvert-cli catalogue' lists the names)");
    // The export's own opening refresh counts the records before the first report; a run of
    // several files shows no bar.
    std::unique_ptr<CProgressBar> pBar;
    // Stays empty when no bar is wanted. Otherwise the bar is made at the first report, when the
    // total is known, so a run that fails before it draws nothing.
    qfconvert::ProgressCallback progress;
    if (!m_import.m_bQuiet && ::isatty(STDERR_FILENO) && m_import.m_imports.size() == 1)
        progress = [&](int64_t nDone, int64_t nTotal) {
            if (!pBar)
                pBar = std::make_unique<CProgressBar>(nTotal);
            pBar->Show(nDone);
        };
    // A terminal closed or a request to end cancels as Ctrl-C does: the document is left whole up
    // to a record, not cut in the middle of a text.
    struct sigaction action {};
    // sa_flags stays 0 from the braces, so a blocked read is interrupted with EINTR and not
    // restarted by the system.
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int nSignal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(nSignal, &action, nullptr);
    if (m_pCommand->count("--output-dir") > 0)
        return RunBatch(progress);
    // Must run before LibraryOptions below, which adds the mappings matched here to the given
    // ones.
    if (const qfconvert::Code code = m_import.MatchHeadings(strError); code != qfconvert::Code::Ok)
        return m_import.Failed("convert", code, strError);
    // CheckOutputs has refused an empty --output, so an empty path here can only mean that the
    // name is to be derived from the import.
    const qfconvert::ConvertResult result =
        qfconvert::Convert(m_import.m_strImport, m_pCommand->count("--output") > 0 ? m_strOutput : "",
                           m_import.LibraryOptions(), progress, [] { return g_nSignal != 0; });
    // Destroyed before Finish, so that the bar's line is ended before any note or path is printed.
    pBar.reset();
    return Finish(result);
}

// Listed paths take the place of their "-", so the order is kept: "a.csv - b.csv" with x and y
// listed gives a.csv, x, y, b.csv.
std::vector<std::string> CConvertCommand::ImportPaths() const
{
    std::vector<std::string> paths;
    for (const std::string& strImport : m_import.m_imports) {
        if (strImport != "-") {
            paths.push_back(strImport);
            continue;
        }
        const std::vector<std::string> listed = CBatchConvert::ReadList(std::cin);
        paths.insert(paths.end(), listed.begin(), listed.end());
    }
    return paths;
}

int CConvertCommand::RunBatch(const qfconvert::ProgressCallback& progress)
{
    const std::vector<std::string> imports = ImportPaths();
    // IMPORT is required, so only a "-" with an empty list leads here.
    if (imports.empty())
        return UsageError("convert", "no import file listed on standard input");
    CBatchConvert batch(m_import, m_strOutputDir);
    if (std::string strError; !batch.Plan(imports, strError))
        return UsageError("convert", strError);
    // Cancelled is handed over so that a batch can end with the same note and exit code as a
    // single run.
    return batch.Run(progress, [] { return g_nSignal != 0; }, &CConvertCommand::Cancelled);
}

int CConvertCommand::Cancelled(const qfconvert::ConvertResult& result)
{
    // Through Note, so that control bytes in the path are escaped.
    const std::string strOutput = Quoted(result.outputPath);
    if (result.outputUnchanged)
        Note("cancelled; " + strOutput + " is unchanged");
    else if (!result.outputOpened)
        Note("cancelled; nothing was written to " + strOutput);
    else
        Note("cancelled; " + strOutput + " holds the records written before");
    // g_nSignal is not 0 here, as the cancel callback answers true only after a signal. Ctrl-C is
    // signal 2, which gives 130.
    return EXIT_SIGNALLED + g_nSignal;
}

int CConvertCommand::Finish(const qfconvert::ConvertResult& result) const
{
    // Told before the result is looked at, so that a failed or cancelled run also shows which
    // delimiters were used.
    m_import.TellGuess(result.guessed, result.fieldDelimiter, result.recordDelimiter, result.format);
    if (result.code == qfconvert::Code::Cancelled)
        return Cancelled(result);
    if (result.code != qfconvert::Code::Ok)
        return m_import.Failed("convert", result.code, result.message);
    // When the document itself went to standard output, printing its path would add a stray line
    // to it.
    if (m_strOutput != "-" && !IsStandardOutput(result.outputPath))
        std::printf("%s\n", OneLine(result.outputPath).c_str());
    // The exit code is fixed here; the notices that follow do not change it.
    const int nExit = FinishOutput();
    m_import.TellNotices(result.noticeCounts, result.format);
    return nExit;
}
