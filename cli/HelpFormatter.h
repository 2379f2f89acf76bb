#pragma once

#include <CLI/CLI.hpp>

#include <string>

// The help of qfconvert-cli and its commands: the usage line first, then what the command
// does, its arguments and its options, all within 80 columns.
class CHelpFormatter : public CLI::Formatter {
public:
    CHelpFormatter();
    std::string make_help(const CLI::App* pApp, std::string strName, CLI::AppFormatMode mode) const override;
    std::string make_usage(const CLI::App* pApp, std::string strName) const override;
};
