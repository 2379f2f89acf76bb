#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Runs the built qfconvert-cli with the given arguments and captures what it prints.
struct CLI_RESULT {
    int nExit = -1;
    std::string out, err;
};

inline std::string ShellQuoted(const std::string& strArg)
{
    std::string out = "'";
    for (char c : strArg)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string TempPath()
{
    std::string path = "/tmp/qfcliXXXXXX";
    const int fd = mkstemp(path.data());
    if (fd >= 0)
        close(fd);
    return path;
}

// Runs the program in the folder strDir (when given); with pInput, standard input is a pipe
// that carries those bytes.
inline CLI_RESULT RunCli(const std::vector<std::string>& args, const std::string* pInput = nullptr,
                         const std::string& strDir = "")
{
    const std::string errPath = TempPath(), inPath = TempPath();
    std::string command = strDir.empty() ? "" : "cd " + ShellQuoted(strDir) + " && ";
    if (pInput) {
        std::ofstream(inPath, std::ios::binary) << *pInput;
        command += "cat " + ShellQuoted(inPath) + " | ";
    }
    command += "timeout 120 " + ShellQuoted(QF_CLI);  // a hang fails the test with 124
    for (const std::string& arg : args)
        command += " " + ShellQuoted(arg);
    command += " 2>" + ShellQuoted(errPath);
    CLI_RESULT result;
    if (FILE* pPipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pPipe)) > 0)
            result.out.append(buffer, n);
        const int nStatus = pclose(pPipe);
        result.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    }
    result.err = ReadWhole(errPath);
    std::remove(errPath.c_str());
    std::remove(inPath.c_str());
    return result;
}
