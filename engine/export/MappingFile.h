#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A mapping file: plain text, one FIELD=NAME line a mapping (FIELD a field number from 1 or a
// heading, NAME a catalogue name), blank lines and lines starting with '#' left out. The last
// '=' of a line ends its FIELD, as --map reads it; spaces around FIELD and NAME do not count.
// The window saves and opens these files, the command line reads them with --mapping, and the
// window keeps one for each set of headings it has converted.
class CMappingFile {
public:
    struct ENTRY {
        std::string strField;  // a number or a heading, as written
        std::string strName;   // as written; the caller checks it against the catalogue
        int nLine = 0;         // from 1
    };

    // The entries of a file's text; false with "line N: needs FIELD=NAME" in strError.
    static bool Parse(const std::string& strText, std::vector<ENTRY>& entries, std::string& strError);
    // Parse of the file at strPath; false with "cannot read mapping file '<path>': <reason>" or
    // "mapping file '<path>' line N: needs FIELD=NAME".
    static bool Read(const std::string& strPath, std::vector<ENTRY>& entries, std::string& strError);

    // The text of (field, name) pairs in order under a comment line. A field is written as its
    // heading when headings holds one for it that reads back as that field alone (not a number,
    // not starting with '#', no line end, no spaces around it, no other field's), else as its number.
    static std::string Text(const std::vector<std::pair<int64_t, std::string>>& mappings,
                            const std::vector<std::string>& headings);
    // Writes strText to strPath through a file beside it renamed over it, so a failure leaves the
    // file that was there; false with "cannot write mapping file '<path>': <reason>".
    static bool Write(const std::string& strPath, const std::string& strText, std::string& strError);

    // The field an entry's FIELD names: its number when it is one (0 when below 1), else the one
    // heading equal to it, exactly before without regard to case; 0 when none or several.
    static int64_t FieldOf(const std::string& strField, const std::vector<std::string>& headings);
    // Whether FIELD is written as a number.
    static bool IsNumber(const std::string& strField);
};
