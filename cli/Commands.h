#pragma once

#include <string>
#include <vector>

// One qfconvert-cli command: takes the arguments after its name, writes to stdout/stderr and
// returns the exit code (0 done, 1 the file could not be used, 2 usage error).
using CommandFn = int (*)(const std::vector<std::string>& args);

int RunPreview(const std::vector<std::string>& args);
int RunCatalogue(const std::vector<std::string>& args);
