#pragma once

#include <cstddef>
#include <string>

// Exit codes and the one-line messages of qfconvert-cli, shared by its commands.
inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_FILE = 1;   // the import file (or the output) could not be used
inline constexpr int EXIT_USAGE = 2;  // bad arguments


// Prints "qfconvert-cli: <error>" and, when bHelpHint, a pointer to the command's help;
// returns EXIT_USAGE.
int UsageError(const std::string& strCommand, const std::string& strError, bool bHelpHint = true);
// Prints "qfconvert-cli: <error>"; returns EXIT_FILE.
int FileError(const std::string& strError);
// Prints "qfconvert-cli: <note>" on standard error; the run goes on.
void Note(const std::string& strNote);
// Flushes stdout; EXIT_DONE, or EXIT_FILE with a message when the output could not be written.
int FinishOutput();

// A path or value in single quotes (messages escape control characters as they are printed).
std::string Quoted(const std::string& strText);
// A word the user typed (an option, a command, a name), quoted as Quoted does and cut after its
// first SHOWN_BYTES bytes (then "..."), so that a message stays one readable line.
inline constexpr std::size_t SHOWN_BYTES = 60;
std::string Shown(const std::string& strText);
// strText with its control characters written as escapes (\n, \t, \x01).
std::string OneLine(const std::string& strText);
