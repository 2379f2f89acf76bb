#include <csignal>

#include "CommandLine.h"
#include "ConvertApp.h"

// --help and --version are answered before any window system is touched.
int main(int argc, char** argv)
{
    const CCommandLine early = CCommandLine::Parse({argv, argv + argc}, true);
    if (early.m_action != CCommandLine::ACTION::Run)
        return early.Print();
    // A file-size limit makes a write fail (EFBIG) instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    return theApp.Run(argc, argv);
}
