#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CPlainWindow;

// A command's own option: its name with the leading "--", and whether it takes a value.
struct CLI_OPTION {
    const char* pszName;
    bool bTakesValue;
};

// The options that the commands on an import file share: the two delimiter choices and their
// "Other" texts, the mappings, --help and --version; plus the options a command declares itself.
// Values come as "--name VALUE" or "--name=VALUE".
class CCliOptions {
public:
    explicit CCliOptions(std::vector<CLI_OPTION> commandOptions = {});

    // Parses the arguments after the command's name. Returns false on a usage error, whose
    // reason GetError() then gives as one short line.
    bool Parse(const std::vector<std::string>& args);
    const std::string& GetError() const { return m_strError; }

    // What every command on one import file does first: parses, and handles usage errors,
    // --help (printing pszHelp and the shared options' help) and --version, and demands exactly
    // one IMPORT argument. Returns true when the command goes on; else nExit is its exit code.
    bool ParseCommand(const std::vector<std::string>& args, const char* pszCommand,
                      const char* pszHelp, int& nExit);

    // Gives a fresh window the choice and "Other" texts and adds the mappings in order.
    void ApplyTo(CPlainWindow& window) const;

    // Whether a command option was given, and its last value (empty for a flag).
    bool Has(const std::string& strName) const;
    std::string Value(const std::string& strName) const;
    // The last value of a command option as a whole number; false with GetError() set when it
    // is none.
    bool IntValue(const std::string& strName, int64_t& nValue);

    // The help lines of the shared options, for a command's --help.
    static const char* SharedHelp();

    std::string m_strFieldDelim = "Comma";   // choice texts exactly as the dialog lists them
    std::string m_strRecordDelim = "CR/LF";
    std::string m_strFieldOther, m_strRecordOther;
    std::vector<std::pair<int64_t, std::string>> m_maps;  // field number, catalogue name
    std::vector<std::string> m_positional;
    bool m_bHelp = false;
    bool m_bVersion = false;

private:
    bool Take(const std::string& strName, const std::string& strValue);
    bool Fail(const std::string& strError);

    std::vector<CLI_OPTION> m_commandOptions;
    std::vector<std::pair<std::string, std::string>> m_given;  // command options, in order
    std::string m_strError;
};
