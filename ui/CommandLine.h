#pragma once

#include <string>
#include <vector>

// The desktop program's command line: qfconvert [-h|--help] [-v|-V|--version] [FILE].
// Parse never fails: a wrong command line gives ACTION::Error with a one-line reason.
class CCommandLine {
public:
    enum class ACTION { Run, Help, Version, Error };

    // args[0] is the program. Qt's own options (-platform, -style, ...) are passed over, so the
    // same parse serves before Qt has taken them out (bEarly: no file is kept) and after.
    static CCommandLine Parse(const std::vector<std::string>& args, bool bEarly = false);

    // Prints the help, the version or the error (standard output, standard error) and returns
    // the exit code: 0, or 2 for an error. Nothing for Run (returns 0).
    int Print() const;

    static std::string HelpText();
    static std::string VersionText();

    ACTION m_action = ACTION::Run;
    std::string m_strFile;   // the file to open at start; "" when none is given
    std::string m_strError;  // why the command line was refused
};
