#include "CommandLine.h"

#include <QCommandLineParser>
#include <QStringList>
#include <cstdio>

#include "QFVersion.h"

namespace {

std::string ToLocal(const QString& str) { return str.toLocal8Bit().toStdString(); }

}  // namespace

CCommandLine CCommandLine::Parse(const std::vector<std::string>& args, bool bEarly)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{"h", "help"});
    const QCommandLineOption version(QStringList{"v", "V", "version"});
    parser.addOption(help);
    parser.addOption(version);
    QStringList list;
    for (const std::string& str : args)
        list << QString::fromLocal8Bit(str);
    const bool bParsed = parser.parse(list);

    CCommandLine result;
    if (parser.isSet(help))
        result.m_action = ACTION::Help;
    else if (parser.isSet(version))
        result.m_action = ACTION::Version;
    if (bEarly || result.m_action != ACTION::Run)
        return result;

    const QStringList files = parser.positionalArguments();
    if (!bParsed) {
        result.m_action = ACTION::Error;
        result.m_strError = ToLocal(parser.errorText());
    } else if (files.size() > 1) {
        result.m_action = ACTION::Error;
        result.m_strError = "Only one file can be opened; got " + std::to_string(files.size()) + ".";
    } else if (files.size() == 1) {
        result.m_strFile = ToLocal(files.front());
    }
    return result;
}

std::string CCommandLine::HelpText()
{
    return "Usage: qfconvert [FILE]\n"
           "Preview a delimited text file, map its fields to Quillfern field names and convert\n"
           "it into a Quillfern import document.\n"
           "\n"
           "  FILE           the delimited file to open (it fills Import From)\n"
           "  -h, --help     show this help and exit\n"
           "  -v, -V, --version\n"
           "                 show the version and licence and exit\n"
           "\n"
           "qfconvert-cli converts from the command line; see qfconvert-cli --help.\n";
}

std::string CCommandLine::VersionText()
{
    return std::string("qfconvert ") + QF_VERSION_TEXT + "\n" + QF_LICENSE_LINE + "\n";
}

int CCommandLine::Print() const
{
    switch (m_action) {
    case ACTION::Help: std::fputs(HelpText().c_str(), stdout); break;
    case ACTION::Version: std::fputs(VersionText().c_str(), stdout); break;
    case ACTION::Error:
        std::fprintf(stderr, "qfconvert: %s\nTry 'qfconvert --help'.\n", m_strError.c_str());
        return 2;
    case ACTION::Run: break;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
