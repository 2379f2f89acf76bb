/*
 * Lays out CLI11's help with the usage line first. make_help treats the root app, known by having
 * no parent, apart from a command: a command's footer serves as its description above the options,
 * while the root shows its description there and its footer last.
 */
#include "HelpFormatter.h"

#include <sstream>

namespace {

constexpr std::size_t OPTION_COLUMN = 24;  // where the options' descriptions start

}  // namespace

CHelpFormatter::CHelpFormatter()
{
    column_width(OPTION_COLUMN);
    label("REQUIRED", "");
    label("Positionals", "Arguments");
}

std::string CHelpFormatter::make_help(const CLI::App* pApp, std::string strName, CLI::AppFormatMode mode) const
{
    // Sub mode lists a command inside another app's help, where a usage line of its own would be
    // out of place.
    if (mode == CLI::AppFormatMode::Sub)
        return make_expanded(pApp);
    std::ostringstream out;
    const bool bRoot = pApp->get_parent() == nullptr;
    out << make_usage(pApp, strName) << (bRoot ? pApp->get_description() : pApp->get_footer()) << "\n";
    out << make_positionals(pApp) << make_groups(pApp, mode) << make_subcommands(pApp, mode);
    if (bRoot)
        out << "\n" << pApp->get_footer() << "\n";
    return out.str();
}

std::string CHelpFormatter::make_usage(const CLI::App* pApp, std::string strName) const
{
    if (pApp->get_parent() == nullptr)
        return "Usage: " + strName + " COMMAND [ARGUMENTS]\n\n";
    std::string strUsage = "Usage: qfconvert-cli " + pApp->get_name();
    // An argument that takes several values gets "...", as in "convert IMPORT... [OPTIONS]".
    for (const CLI::Option* pOption : pApp->get_options([](const CLI::Option* pOpt) { return pOpt->get_positional(); }))
        strUsage += " " + pOption->get_name() + (pOption->get_items_expected_max() > 1 ? "..." : "");
    return strUsage + " [OPTIONS]\n\n";
}
