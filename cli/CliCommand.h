#pragma once

namespace CLI {
class App;
}  // namespace CLI

// One command of qfconvert-cli: it declares its name, help, arguments and options in one place,
// and runs once the one parse of the command line chose it.
class CCliCommand {
public:
    virtual ~CCliCommand() = default;
    // Adds the command to app; returns it.
    virtual CLI::App* Declare(CLI::App& app) = 0;
    // Returns the exit code; messages go to standard error.
    virtual int Run() = 0;
};
