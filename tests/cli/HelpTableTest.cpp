#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliRun.h"

namespace {

// What one option says of itself: the commands that take it and its default ("" for none).
struct OPTION_ROW {
    std::set<std::string> names;  // the page's row may hold several options
    std::set<std::string> commands;
    std::map<std::string, std::string> defaults;  // by command: each says its own
};

// Spaces collapsed, ends trimmed.
std::string Collapsed(const std::string& strText)
{
    std::string out;
    for (const char c : strText) {
        const bool bSpace = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (!bSpace)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// The text after "default: " to the end of a description, without a closing full stop.
std::string DefaultIn(const std::string& strText)
{
    static const std::regex defaultAt("[Dd]efault: (.*)$");
    std::smatch match;
    if (!std::regex_search(strText, match, defaultAt))
        return "";
    std::string strDefault = match[1];
    if (!strDefault.empty() && strDefault.back() == '.')
        strDefault.pop_back();
    return strDefault;
}

// The names of an option ("-d,--field-delim") as one key, in order.
std::string Key(const std::set<std::string>& names)
{
    std::string strKey;
    for (const std::string& strName : names)
        strKey += (strKey.empty() ? "" : ",") + strName;
    return strKey;
}

// The commands the program's help lists, after "Commands:".
std::vector<std::string> Commands()
{
    std::vector<std::string> commands;
    std::istringstream lines(RunCli({"--help"}).out);
    bool bIn = false;
    for (std::string strLine; std::getline(lines, strLine);) {
        if (strLine == "Commands:")
            bIn = true;
        else if (bIn && strLine.rfind("  ", 0) == 0)
            commands.push_back(strLine.substr(2, strLine.find(' ', 2) - 2));
        else
            bIn = false;
    }
    return commands;
}

// Each option of --help of the program ("") and of each command, with its default.
std::map<std::string, OPTION_ROW> HelpOptions()
{
    std::map<std::string, OPTION_ROW> options;
    std::vector<std::string> commands = Commands();
    commands.insert(commands.begin(), "");
    for (const std::string& strCommand : commands) {
        std::vector<std::string> args = {"--help"};
        if (!strCommand.empty())
            args.insert(args.begin(), strCommand);
        std::istringstream lines(RunCli(args).out);
        std::string strKey, strText;
        std::set<std::string> names;
        const auto finish = [&] {
            if (!strKey.empty()) {
                options[strKey].names = names;
                options[strKey].commands.insert(strCommand);
                options[strKey].defaults[strCommand] = DefaultIn(Collapsed(strText));
            }
            strKey.clear();
        };
        for (std::string strLine; std::getline(lines, strLine);) {
            if (strLine.rfind("  -", 0) == 0) {  // "  -d,--field-delim DELIM  the field ..."
                finish();
                const std::string strNames = strLine.substr(2, strLine.find(' ', 2) - 2);
                names.clear();
                std::istringstream parts(strNames);
                for (std::string strName; std::getline(parts, strName, ',');)
                    names.insert(strName);
                strKey = Key(names);
                const std::size_t nText = strLine.find("  ", 2);
                strText = nText == std::string::npos ? "" : strLine.substr(nText);
            } else if (!strKey.empty() && strLine.rfind("      ", 0) == 0) {
                strText += " " + strLine;
            } else {
                finish();
            }
        }
        finish();
    }
    return options;
}

// The page's text without its tags and with its few entities written out.
std::string PlainText(std::string strHtml)
{
    strHtml = std::regex_replace(strHtml, std::regex("<[^>]*>"), "");
    for (const auto& [pszEntity, pszText] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
        strHtml = std::regex_replace(strHtml, std::regex(pszEntity), pszText);
    return Collapsed(strHtml);
}

// Each row of the help page's option table (the first table after the command-line heading).
std::vector<OPTION_ROW> PageRows(const std::vector<std::string>& commands)
{
    const std::string strPage = ReadWhole(QF_HELP_PAGE);
    const std::size_t nStart = strPage.find("<table>", strPage.find("<h2 id=\"cli\""));
    const std::string strTable = strPage.substr(nStart, strPage.find("</table>", nStart) - nStart);
    static const std::regex row("<tr>([\\s\\S]*?)</tr>"), cell("<td[^>]*>([\\s\\S]*?)</td>"),
        code("<code>(-[^<]*)</code>");
    std::vector<OPTION_ROW> options;
    for (auto it = std::sregex_iterator(strTable.begin(), strTable.end(), row); it != std::sregex_iterator(); ++it) {
        const std::string strRow = (*it)[1];
        std::vector<std::string> cells;
        for (auto c = std::sregex_iterator(strRow.begin(), strRow.end(), cell); c != std::sregex_iterator(); ++c)
            cells.push_back((*c)[1]);
        if (cells.size() != 3)
            continue;  // the heading row
        OPTION_ROW& option = options.emplace_back();
        for (auto c = std::sregex_iterator(cells[0].begin(), cells[0].end(), code); c != std::sregex_iterator(); ++c)
            option.names.insert((*c)[1]);
        const std::string strCommands = PlainText(cells[1]);
        if (strCommands == "all") {
            option.commands = {commands.begin(), commands.end()};
            option.commands.insert("");
        } else {
            std::istringstream parts(strCommands);
            for (std::string strName; std::getline(parts >> std::ws, strName, ',');)
                option.commands.insert(strName);
        }
        option.defaults[""] = DefaultIn(PlainText(cells[2]));
    }
    return options;
}

}  // namespace

// The help page's option table and --help agree: the same options, each under the same names,
// taken by the same commands, with the same default. A row per option (or per group of names);
// "all" in the Commands column is the program and every command.
TEST(HelpTable, PageRowsMatchTheHelpOfEachCommand)
{
    const std::vector<std::string> commands = Commands();
    ASSERT_EQ(commands, (std::vector<std::string>{"preview", "convert", "catalogue"}));
    const std::map<std::string, OPTION_ROW> help = HelpOptions();
    const std::vector<OPTION_ROW> rows = PageRows(commands);
    // Each option of the help to the row that names all its names; no name of the page is left.
    std::map<std::string, OPTION_ROW> page;
    std::set<std::string> pageNames, helpNames;
    for (const OPTION_ROW& row : rows)
        pageNames.insert(row.names.begin(), row.names.end());
    for (const auto& [strKey, option] : help) {
        helpNames.insert(option.names.begin(), option.names.end());
        for (const OPTION_ROW& row : rows)
            if (std::includes(row.names.begin(), row.names.end(), option.names.begin(), option.names.end()))
                page[strKey] = row;
    }
    ASSERT_EQ(pageNames, helpNames);
    ASSERT_GT(help.size(), 15u);
    for (const auto& [strKey, option] : help) {
        SCOPED_TRACE(strKey);
        ASSERT_EQ(page.count(strKey), 1u) << "no row names all of " << strKey;
        const OPTION_ROW& row = page.at(strKey);
        EXPECT_EQ(row.commands, option.commands);
        for (const auto& [strCommand, strDefault] : option.defaults)
            EXPECT_EQ(row.defaults.at(""), strDefault) << "the default in the help of '" << strCommand << "'";
    }
    // The defaults that must be there, so that the comparison above compares something.
    EXPECT_EQ(page.at("--format").defaults.at(""), "taken from the file");
    EXPECT_EQ(page.at("--record").defaults.at(""), "1");
}
