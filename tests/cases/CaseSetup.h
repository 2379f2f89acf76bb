#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/ReferenceScan.h"

// One conversion setting as the tests give it to every path: the file, the four delimiter texts,
// the mapping list and the text format.
using MAPPINGS = std::vector<std::pair<int, std::string>>;

struct SETUP {
    std::string file;
    std::string fieldChoice = "Comma", fieldOther, recordChoice = "CR/LF", recordOther;
    MAPPINGS maps;
    std::string format = "ascii";
    std::string quotes = "toggle";  // the quote rule: "toggle", "csv" or "none"
};

// The paths a case of the tables cannot take, each said in the case with the reason. Every other
// path runs it against the model: the preview, the one-pass and the general export, the library.
enum CASE_GAP : unsigned {
    NO_ONE_PASS = 1,  // the delimiter pair or a field number sends the run to the general export
    NO_LIBRARY = 2,   // the library refuses the setting (an empty delimiter, a field below 1, ...)
};

inline std::string Describe(const SETUP& s)
{
    std::ostringstream out;
    out << "field '" << s.fieldChoice << "' other '" << s.fieldOther << "', record '"
        << s.recordChoice << "' other '" << s.recordOther << "', format " << s.format << ", quotes "
        << s.quotes << ", maps";
    for (const auto& [field, name] : s.maps)
        out << " " << field << "=" << name;
    out << ", file of " << s.file.size() << " bytes";
    if (s.file.size() < 200)
        out << ": '" << s.file << "'";
    return out.str();
}

// The plain model with the same settings, refreshed once; given a record nCur, it moves there
// with a second refresh, as the dialog's Next does.
inline CReferenceScan ModelFor(const SETUP& setup, int nCur = 0)
{
    CReferenceScan scan;
    scan.fieldChoice = setup.fieldChoice;
    scan.fieldOther = setup.fieldOther;
    scan.recordChoice = setup.recordChoice;
    scan.recordOther = setup.recordOther;
    scan.format = setup.format;
    scan.quotes = setup.quotes;
    for (const auto& [field, name] : setup.maps)
        scan.AddMapping(field, name);
    scan.Refresh(setup.file);
    if (nCur != 0) {
        scan.cur = nCur;
        scan.Refresh(setup.file);
    }
    return scan;
}
