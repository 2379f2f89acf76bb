#pragma once

#include <string>
#include <vector>

// One qfconvert-cli command: takes the arguments after its name, writes to stdout and stderr
// and returns the exit code (EXIT_DONE, EXIT_FILE or EXIT_USAGE).
using CommandFn = int (*)(const std::vector<std::string>& args);

inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_FILE = 1;   // the import file (or the output) could not be used
inline constexpr int EXIT_USAGE = 2;  // bad arguments

inline constexpr const char* QF_CLI_VERSION = "qfconvert-cli 1.0 Beta 2";

int RunPreview(const std::vector<std::string>& args);
int RunCatalogue(const std::vector<std::string>& args);
int RunConvert(const std::vector<std::string>& args);

// Prints "qfconvert-cli: <error>" and a pointer to the command's help; returns EXIT_USAGE.
int UsageError(const std::string& strCommand, const std::string& strError);
// Prints "qfconvert-cli: <error>"; returns EXIT_FILE.
int FileError(const std::string& strError);
// Flushes stdout; EXIT_DONE, or EXIT_FILE with a message when the output could not be written.
int FinishOutput();
