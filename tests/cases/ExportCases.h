#pragma once

#include <string>

#include "cases/CaseSetup.h"

// The conversions the export is known by. Each runs through every path that can take it (the
// preview, the one-pass and the general export, with and without a window that shows progress,
// and the library), each against the plain model; nGaps names the paths it cannot take, and
// pszWhy says why.
struct EXPORT_CASE {
    const char* pszWhat;
    SETUP setup;
    unsigned nGaps = 0;
    const char* pszWhy = "";
};

inline const EXPORT_CASE kExportCases[] = {
    {"one mapping, three records", {"a,b\r\nc,d\r\ne,f\r\n", "Comma", "", "CR/LF", "", {{1, "Date"}}}},
    {"two fields to one name", {"a,b\r\n,d\r\n,\r\n", "Comma", "", "CR/LF", "", {{1, "To:Name"}, {2, "To:Name"}}}},
    {"field 20 of 25", {std::string(48, ',') + "\r\nx\r\n", "Comma", "", "CR/LF", "", {{20, "Date"}}}},
    {"field 16 of 15", {std::string(14, 'a') + "\r\n", "Comma", "", "CR/LF", "", {{16, "Date"}, {2, "Text"}}}},
    {"mapping beyond the last field", {"a,b\r\nc", "Comma", "", "CR/LF", "", {{9, "Date"}}}},
    {"city, name, city", {"1,2,3\r\n4,5,6", "Comma", "", "CR/LF", "", {{3, "To:City"}, {1, "To:Name"}, {2, "To:City"}}}},
    {"Ignore is written", {"a,b", "Comma", "", "CR/LF", "", {{1, "Ignore"}}}},
    {"text with LF, percent and angle", {"a\nb%s<i>,c\r\n", "Comma", "", "CR/LF", "", {{1, "Text"}}}},
    {"field number 0", {"a,b\r\n", "Comma", "", "CR/LF", "", {{0, "Text"}, {1, "Date"}}},
     NO_LIBRARY, "the library takes field numbers from 1"},
    {"negative field number", {"a,b,c\r\nd,e\r\n", "Comma", "", "CR/LF", "", {{-3, "Text"}, {2, "Date"}, {-20, "Text"}}},
     NO_ONE_PASS | NO_LIBRARY, "a field below 0 is read by the general export; the library takes fields from 1"},
    {"same delimiter both ways", {"a\r\nb\r\nc", "CR/LF", "", "CR/LF", "", {{2, "Text"}, {3, "Date"}}},
     NO_ONE_PASS, "equal delimiters"},
    {"same delimiter, field longer than the preview keeps",
     {"a\tb" + std::string(20000, '&') + "\tc", "Tab", "", "Tab", "", {{2, "Text"}, {3, "Date"}}},
     NO_ONE_PASS, "equal delimiters"},
    {"quoted CSV delimiter", {"\"a\",\"b\"\r\n\"c\",\"d\"\r\n", "Other", "\",\"", "CR/LF", "", {{2, "Text"}, {1, "Date"}}}},
    {"field delimiter holds the record's first byte", {"a\rb\r\nc\rd\r\n", "Other", "\r", "CR/LF", "", {{2, "Text"}}},
     NO_ONE_PASS, "the field delimiter holds the record delimiter's first byte"},
    {"unknown name", {"a,b", "Comma", "", "CR/LF", "", {{1, "Nope"}, {2, "Date"}}},
     NO_LIBRARY, "the library refuses a name the catalogue lacks"},
    {"record delimiter ends the file", {"a,b\r\nc,d\r\n", "Comma", "", "CR/LF", "", {{3, "Text"}, {2, "Date"}}}},
    {"thirteen fields", {"1,2,3,4,5,6,7,8,9,10,11,12,13,14\r\n1,2", "Comma", "", "CR/LF", "", {{14, "Text"}, {1, "Date"}}}},
    // Every '&' becomes five bytes: a render block's text fills more than a quarter MiB.
    {"ampersands longer than a render block",
     {"a," + std::string(70000, '&') + ",b\r\nc,d\r\n", "Comma", "", "CR/LF", "", {{2, "Text"}, {3, "Date"}}}},
    {"quoted ampersands longer than a render block",
     {"a,\"" + std::string(70000, '&') + ",\"b\r\nc,\"d\r\n", "Other", ",\"", "CR/LF", "", {{2, "Text"}, {3, "Date"}}},
     NO_ONE_PASS, "a quote in the field delimiter"},
    {"long records, short texts near each other",
     {std::string(20000, 'q') + "\r\nb&\r\n\"c\r\n\"\r\nx\nd\r\n" + std::string(20000, 'q') + "\r\ne\n", "CR/LF", "", "LF", "",
      {{2, "Text"}, {3, "Date"}, {2, "To:Name"}}},
     NO_ONE_PASS, "the field delimiter holds the record delimiter's first byte"},
    // Quotes left open or closed where the record bounds depend on the current record: the
    // count the run makes itself must be the one the preview makes.
    {"quote open at the end", {"a\r\nb\nc\r\n\"d\ne", "CR/LF", "", "LF", "", {{1, "Text"}, {2, "Date"}}},
     NO_ONE_PASS, "the field delimiter holds the record delimiter's first byte"},
    {"quote closed", {"a\r\nb\nc\r\n\"d\"\ne\n", "CR/LF", "", "LF", "", {{2, "Text"}}},
     NO_ONE_PASS, "the field delimiter holds the record delimiter's first byte"},
    {"quote inside the first record only", {"\"a\n\"\r\nb\nc", "CR/LF", "", "LF", "", {{1, "Text"}}},
     NO_ONE_PASS, "the field delimiter holds the record delimiter's first byte"},
    {"quoted CSV delimiter, quote open at the end", {"\"x\",\"y\r\n\"z\r\n\"q", "Other", "\",\"", "CR/LF", "", {{2, "Text"}}}},
    {"equal delimiters, quote open at the end", {"a\tb\t\"c\td", "Tab", "", "Tab", "", {{1, "Text"}, {3, "Date"}}},
     NO_ONE_PASS, "equal delimiters"},
    // A CR LF inside a field's text stays CR LF in the document, a lone LF becomes CR LF and a
    // lone CR stays as it is, also where a dropped quote stands between CR and LF.
    {"line breaks inside a field", {"\"a\r\nb\nc\rd\r\"\ne\",f\r\n\r\n\"\r\n\"\r\n", "Comma", "", "CR/LF", "", {{1, "Text"}, {2, "Date"}}}},
    // The csv and none quote rules and any line end, as files are written today.
    {"csv: doubled quotes in quotes are quote characters",
     {"Name,Note\r\n\"Ann\",\"He said \"\"hi\"\"\"\r\n\"\",\"\"\"\"\r\n", "Comma", "", "CR/LF", "", {{1, "To:Name"}, {2, "Text"}}, "ascii", "csv"}},
    {"csv: an inch mark in a tab-separated field is text",
     {"a\t12\" long\r\nb\tc\r\nd\te\"\r\n", "Tab", "", "CR/LF", "", {{1, "To:Name"}, {2, "Text"}}, "ascii", "csv"}},
    {"csv: text after a closing quote runs to the delimiter",
     {"\"a,b\" x\"y,z\r\n\"c\"\"\"\"d\"\r\n", "Comma", "", "CR/LF", "", {{1, "Text"}, {2, "Date"}}, "ascii", "csv"}},
    {"csv: a quote left open runs to the end of the file",
     {"a,\"b\r\nc,d\r\n", "Comma", "", "CR/LF", "", {{2, "Text"}}, "ascii", "csv"}},
    {"none: quotes are text", {"\"a\"\t\"b\r\nc\td\"\r\n", "Tab", "", "CR/LF", "", {{1, "Text"}, {2, "Date"}}, "ascii", "none"}},
    {"any line end: CR LF, LF and CR each end a record",
     {"Name,City\r\nAnna,Boston\nBob,Denver\r\nCara,Austin\rDan,\"Mi\r\nami\"\r\n", "Comma", "", "Any Line End", "",
      {{2, "To:City"}, {1, "To:Name"}}, "ascii", "csv"}},
    {"two-byte record delimiter", {"aXb\"aaXc\"aa\"d", "Other", "X", "Other", "aa", {{1, "Text"}}}},
};
