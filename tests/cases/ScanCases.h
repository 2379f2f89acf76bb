#pragma once

#include <string>

#include "cases/CaseSetup.h"

// The record scans the preview is known by: record nCur shown, with the rows ("number:text|..."),
// the ended fields and the records it must find. Each runs through the preview at several read
// sizes and the library's preview, and, with fields 1 to 3 mapped, through every export path;
// each against the plain model. nGaps names the paths a case cannot take, pszWhy says why.
struct SCAN_CASE {
    const char* pszWhat;
    std::string file;
    int nCur;
    const char* pszRows;
    int nFields;
    int nRecords;
    const char* pszFieldChoice = "Comma";
    const char* pszRecordChoice = "CR/LF";
    unsigned nGaps = 0;
    const char* pszWhy = "";
};

inline const SCAN_CASE kScanCases[] = {
    {"first of two records", "a,b,c\r\nd,e\r\n", 1, "1:a|2:b|3:c", 3, 2},
    {"last record ended by the delimiter", "a,b,c\r\nd,e\r\n", 2, "1:d|2:e|3:", 2, 2},
    {"last record without delimiter", "a,b\r\nc,d", 2, "1:c|2:d", 1, 2},
    {"one-byte last record", "a\r\nb", 2, "1:b", 0, 2},
    {"empty last record", "a\r\nb\r\n\r\n", 3, "1:|2:", 1, 3},
    {"quoted delimiter", "\"x,y\",z\r\n", 1, "1:x,y|2:z|3:", 2, 1},
    {"doubled quote leaves nothing", "a\"\"b,c", 1, "1:ab|2:c", 1, 1},
    {"quote without partner", "a,\"b\r\nc,d\r\ne", 1, "1:a|2:b\r\nc,d\r\ne", 1, 1},
    {"ampersand rewritten", "A&B<C", 1, "1:A&amp;B<C", 0, 1},
    {"bytes above 127 left out", "caf\xe9,x", 1, "1:caf|2:x", 1, 1},
    {"NUL bytes left out", std::string("a\0b,c", 5), 1, "1:ab|2:c", 1, 1},
    {"long NUL run left out", "a" + std::string(100, '\0') + "b,c", 1, "1:ab|2:c", 1, 1},
    {"partial field delimiter kept raw", "a\r,b\r\n", 1, "1:a\r|2:b|3:", 2, 1},
    {"lone CR in the current record", "a\rb,c\r\n", 1, "1:a\rb|2:c|3:", 2, 1},
    {"lone CR in an earlier record", "x\ry\r\nab,c", 2, "1:ab|2:c", 1, 2},
    {"quoted record delimiter", "\"a\r\nb\",c\r\nd", 2, "1:d", 0, 2},
    {"empty field delimiter", "a,b\r\nc,d", 1, "1:a,b", 1, 2, "", "CR/LF",
     NO_LIBRARY, "the library takes no empty delimiter"},
    {"empty record delimiter", "a,b\r\nc", 1, "1:a|2:b\r\nc", 1, 1, "Comma", "",
     NO_LIBRARY, "the library takes no empty delimiter"},
    {"no choice at all", "a,b\r\nc", 1, "1:a,b\r\nc", 0, 1, "", "",
     NO_LIBRARY, "the library takes no empty delimiter"},
    {"same delimiter for fields and records", "a\r\nb\r\nc", 1, "1:a|2:b|3:c", 2, 1, "CR/LF", "CR/LF",
     NO_ONE_PASS, "equal delimiters"},
    {"same delimiter, later record", "a\r\nb\r\nc", 3, "1:a|2:b|3:c", 2, 1, "CR/LF", "CR/LF",
     NO_ONE_PASS, "equal delimiters"},
    {"both tab", "a\tb\tc", 1, "1:a|2:b|3:c", 2, 1, "Tab", "Tab", NO_ONE_PASS, "equal delimiters"},
    {"LF records", "a,b\nc\n", 2, "1:c|2:", 1, 2, "Comma", "LF"},
    {"page break records", "a\fb", 2, "1:b", 0, 2, "Comma", "Page Break"},
    {"semicolon fields and records", "a;b", 1, "1:a|2:b", 1, 1, "Semi-Colon", "Semi-Colon",
     NO_ONE_PASS, "equal delimiters"},
    {"record beyond the count", "a\r\nb\r\n", 9, "1:b|2:", 1, 2},
};

// The case as a conversion: its delimiter choices, with fields 1 to 3 mapped.
inline SETUP SetupOf(const SCAN_CASE& c)
{
    return {c.file, c.pszFieldChoice, "", c.pszRecordChoice, "", {{1, "To:Name"}, {2, "Date"}, {3, "Text"}}};
}
