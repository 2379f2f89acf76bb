// Converts a delimited text file into an import document with the library alone:
//   qfconvert-example IMPORT OUTPUT FIELD=NAME... [--utf-8] [--headings]
// The delimiters (and, without --utf-8, the text format) are taken from the file. Prints the document's path and the notices; exits
// 0 when the document is complete, 1 when it is not, 2 on bad arguments.
#include <qfconvert/qfconvert.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s IMPORT OUTPUT FIELD=NAME... [--utf-8] [--headings]\n(QFConvert %s)\n",
                     argv[0], QFCONVERT_VERSION_STRING);
        return 2;
    }
    qfconvert::Options options;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::size_t eq = arg.find('=');
        if (arg == "--utf-8")
            options.format = qfconvert::TextFormat::Utf8;
        else if (arg == "--headings")
            options.headings = true;
        else if (eq != std::string::npos)
            options.mappings.push_back({std::atoll(arg.substr(0, eq).c_str()), arg.substr(eq + 1)});
        else {
            std::fprintf(stderr, "not FIELD=NAME: %s\n", arg.c_str());
            return 2;
        }
    }
    const qfconvert::ConvertResult result = qfconvert::Convert(argv[1], argv[2], options);
    for (const std::string& notice : result.notices)
        std::fprintf(stderr, "note: %s\n", notice.c_str());
    if (result.code != qfconvert::Code::Ok) {
        std::fprintf(stderr, "%s: %s\n", qfconvert::CodeName(result.code), result.message.c_str());
        return 1;
    }
    std::printf("%s\n", result.outputPath.c_str());
    return 0;
}
