#include <csignal>

#include "ConvertApp.h"

int main(int argc, char** argv)
{
    // A file-size limit makes a write fail (EFBIG) instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    return theApp.Run(argc, argv);
}
