#include "FuzzSeeds.h"

namespace {

constexpr std::size_t KIB = 1024;

CFuzzInput Case(std::string file, std::vector<std::pair<int, std::string>> maps,
                std::string fieldChoice = "Comma", std::string recordChoice = "CR/LF")
{
    CFuzzInput c;
    c.file = std::move(file);
    c.maps = std::move(maps);
    c.fieldChoice = std::move(fieldChoice);
    c.recordChoice = std::move(recordChoice);
    return c;
}

// Records whose CR LF straddles the 64 KiB read, then a quoted field across the second one.
std::string ReadCrossing()
{
    std::string file = "h1,h2\r\n";
    file += "p," + std::string(64 * KIB - 1 - file.size() - 2, 'q');
    file += "\r\n";  // the CR is the last byte of the first read, the LF the first of the next
    file += "\"" + std::string(33 * KIB, 'r') + ", \r\n" + std::string(33 * KIB, 'r') + "\",s\r\n";
    return file + "end,\"open";
}

// A field longer than the preview keeps, with an ampersand and a high byte at the cut.
std::string TextCut()
{
    const std::string longField = std::string(16380, 'a') + "&\xe9&b" + std::string(3000, 'c');
    return "id," + longField + ",tail\r\n" + "id2," + longField.substr(100) + ",t2\r\n";
}

// A record that starts in the first 1 MiB read and runs past the next, so the export drops its
// start from the buffer and reads its early fields back; a quoted delimiter and an ampersand
// stand at the second read's edge.
std::string RecordLimit()
{
    std::string big(1600 * KIB, 'd');
    big.replace(1536 * KIB - 3, 8, "\"a,\r\n&\"");
    return "a,b\r\nc," + big + ",e\r\nf,g";
}

// The text in UTF-16, low byte first or high byte first, behind a mark or without one.
std::string Utf16(const std::string& text, bool bLowFirst, bool bMark)
{
    std::string out = bMark ? (bLowFirst ? "\xff\xfe" : "\xfe\xff") : "";
    for (const char c : text) {
        out += bLowFirst ? std::string{c, '\0'} : std::string{'\0', c};
    }
    return out;
}

}  // namespace

std::vector<FUZZ_SEED> FuzzSeeds()
{
    std::vector<FUZZ_SEED> seeds;
    seeds.push_back({"quotes", Case("a,\"b,c\",d\r\n\"x\"\"y\",&\xe9z\r\n1,2,3",
                                    {{1, "To:Name"}, {2, "Date"}, {3, "To:Name"}, {14, "Text"}})});
    CFuzzInput other = Case("a||b#\nc||\"d||e\"#\n||#\n", {{2, "Date"}, {1, "Text"}}, "Other", "Other");
    other.fieldOther = "||";
    other.recordOther = "#\n";
    seeds.push_back({"other", other});
    CFuzzInput cancel = Case("1,2\r\n3,4\r\n5,6\r\n", {{1, "Date"}, {2, "Date"}, {-1, "Ignore"}});
    cancel.nCancel = 4;
    seeds.push_back({"cancel", cancel});
    seeds.push_back({"read-crossing", Case(ReadCrossing(), {{1, "Date"}, {2, "To:Name"}, {13, "Text"}})});
    seeds.push_back({"read-crossing-same-delimiters", Case(ReadCrossing(), {{2, "Text"}}, "CR/LF", "CR/LF")});
    seeds.push_back({"text-cut", Case(TextCut(), {{2, "Text"}, {3, "Date"}, {1, "To:Name"}})});
    seeds.push_back({"record-limit",
                     Case(RecordLimit(), {{1, "To:Name"}, {2, "Text"}, {3, "Date"}, {2, "To:Name"}})});
    // Files read as text other than their bytes: past a UTF-8 mark, and UTF-16 decoded.
    const std::string marked = "n\xc3\xa9,\"a,b\"\r\nx,&y\r\nz";
    const std::vector<std::pair<int, std::string>> textMaps = {{1, "To:Name"}, {2, "Date"}};
    seeds.push_back({"utf8-mark", Case("\xef\xbb\xbf" + marked, textMaps)});
    seeds.push_back({"utf16le-mark", Case(Utf16(marked, true, true), textMaps)});
    seeds.push_back({"utf16be-mark", Case(Utf16(marked, false, true), textMaps)});
    seeds.push_back({"utf16le-bare", Case(Utf16("name,town\r\nAnn,Leeds\r\nBob,York\r\n", true, false), textMaps)});
    return seeds;
}
