#pragma once

// QFConvert's library: previews a delimited text file and converts it into an import document.
// Plain values in, plain values out: every failure comes back in the result's code and message,
// no call throws, and nothing is left to read afterwards.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qfconvert {

// How the bytes above 127 of the file are read. Ascii leaves them out; the others write each
// character in its closest plain form ("J\xc3\xb6rgen" as "Jorgen"). New formats (a guess from
// the file, say) are added at the end, so the existing values keep their numbers. Utf8 and
// Windows1252 need a build with ICU; a build without it gets LettersUnavailable.
enum class TextFormat { Ascii, Utf8, Windows1252 };

// One mapping: import field `field` (from 1) is written under catalogue name `name` (exactly
// as the catalogue spells it, "Last Name" say).
struct Mapping {
    std::int64_t field = 0;
    std::string name;
};

struct Options {
    // The delimiters' bytes, 1 to 4 each; empty: guessed from the start of the file.
    std::string fieldDelimiter;
    std::string recordDelimiter;
    TextFormat format = TextFormat::Ascii;
    // The first record holds headings: it is not converted, and the preview returns its texts.
    bool headings = false;
    // Later entries for the same field replace earlier ones.
    std::vector<Mapping> mappings;
};

enum class Code {
    Ok,
    Cancelled,           // the cancel predicate said so; the document keeps the records written
    InvalidOptions,      // a delimiter, field number or name that cannot be used; nothing was read
    NoMapping,           // a conversion with no field mapped
    OutputIsImport,      // the output would replace the import file
    LettersUnavailable,  // a format other than Ascii, in a build without ICU
    ImportError,         // the import file cannot be opened or read, is empty or not a file
    Failed,              // the conversion failed; the message says why
};

struct PreviewResult {
    Code code = Code::Ok;
    std::string message;                  // one line; empty when code is Ok
    std::string fieldDelimiter;           // the delimiters used (guessed or given)
    std::string recordDelimiter;
    std::int64_t record = 1;              // the record shown, from 1 (clamped to the file)
    std::int64_t recordCount = 0;         // records of the file, the headings not counted
    std::int64_t fieldCount = 0;          // fields of the record ended by a delimiter
    std::vector<std::string> fields;      // the record's field texts, field 1 first
    std::vector<std::string> headings;    // the heading texts, with Options::headings
    std::vector<std::string> notices;     // what the user should be told, one line each
};

struct ConvertResult {
    Code code = Code::Ok;
    std::string message;                  // one line; empty when code is Ok
    std::string outputPath;               // the document's path; empty when none was opened
    std::int64_t recordCount = 0;         // records of the file, the headings not counted (a
                                          // failed or cancelled run: as far as it counted)
    std::vector<std::string> notices;     // what the conversion left out, a quote left open, ...
};

// Records done so far and the records the file holds; called at most every few milliseconds.
using ProgressCallback = std::function<void(std::int64_t done, std::int64_t total)>;
// Asked between records (and during long reads); true ends the run as a cancel.
using CancelPredicate = std::function<bool()>;

// The fields, counts and notices of one record of the file at `path` (from 1; a record past the
// end shows the last).
PreviewResult Preview(const std::string& path, const Options& options, std::int64_t record = 1);

// Converts the file at `path` into the document at `output`, replaced only by a run that
// succeeds or is cancelled; an empty `output` derives the name from `path` (the name cut at its
// first dot, with .qf, then .qf0, .qf1, ... while taken). Both callbacks may be empty.
ConvertResult Convert(const std::string& path, const std::string& output, const Options& options,
                      const ProgressCallback& progress = {}, const CancelPredicate& cancel = {});

// A short name of a code, for messages and logs ("ok", "cancelled", ...).
const char* CodeName(Code code);

}  // namespace qfconvert
