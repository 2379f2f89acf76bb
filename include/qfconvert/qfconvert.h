#pragma once

// QFConvert's library: previews a delimited text file and converts it into an import document.
// Plain values in, plain values out: every failure comes back in the result's code and message,
// no call throws, and nothing is left to read afterwards.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qfconvert {

// How the bytes above 127 of the file are read. Ascii leaves them out; the others write each
// character in its closest plain form ("J\xc3\xb6rgen" as "Jorgen"). New formats are added at
// the end, so the existing values keep their numbers. Utf8 and Windows1252 need a build with
// ICU; a build without it gets LettersUnavailable. Detect takes the format from the file's bytes
// above 127 (a UTF-16 file is read as Utf8), and Ascii in a build without ICU; the results tell
// the format read with.
enum class TextFormat { Ascii, Utf8, Windows1252, Detect };

// How double quotes are read: Csv, a quote opens a quoted text only as a field's first byte,
// and "" in it is one quote character; Toggle, every quote turns delimiter recognition off and
// on and is dropped; None, quotes are text.
enum class Quotes { Csv, Toggle, None };

// One mapping: import field `field` (from 1) is written under catalogue name `name` (exactly
// as the catalogue spells it, "Last Name" say). With Options::headings, a non-empty `heading`
// names the field instead: the one heading equal to it (as given, then with its bytes above
// 127 in plain letters; exactly, then without regard to case); `field` is then not read.
struct Mapping {
    Mapping() = default;
    Mapping(std::int64_t fieldNumber, std::string catalogueName) : field(fieldNumber), name(std::move(catalogueName)) {}
    // The field whose heading is `fieldHeading`.
    static Mapping ByHeading(std::string fieldHeading, std::string catalogueName)
    {
        Mapping mapping(0, std::move(catalogueName));
        mapping.heading = std::move(fieldHeading);
        return mapping;
    }

    std::int64_t field = 0;
    std::string name;
    std::string heading;
};

struct Options {
    // The delimiters' bytes, 1 to 4 each; empty: guessed from the start of the file, unless the
    // matching ...Given below is true: then there is no such delimiter (no field delimiter makes
    // each record one field, no record delimiter the file one record).
    std::string fieldDelimiter;
    std::string recordDelimiter;
    bool fieldDelimiterGiven = false;
    bool recordDelimiterGiven = false;
    TextFormat format = TextFormat::Detect;
    Quotes quotes = Quotes::Csv;
    // CR LF, LF and CR each end a record (recordDelimiter is then not read).
    bool anyLineEnd = false;
    // The first record holds headings: it is not converted, and the preview returns its texts.
    bool headings = false;
    // Later entries for the same field replace earlier ones.
    std::vector<Mapping> mappings;
};

// What a call took from the file rather than from the options.
struct Guessed {
    bool fieldDelimiter = false;
    bool recordDelimiter = false;
    bool format = false;  // Detect found letters to keep (the format is not Ascii)
};

// The notices of a preview or a conversion as counts, for a caller that words them itself.
struct NoticeCounts {
    std::int64_t bytesLeftOut = 0;        // bytes not valid in the format (Ascii: every one)
    std::int64_t charactersLeftOut = 0;   // characters with no plain form
    std::int64_t nulBytesLeftOut = 0;
    std::int64_t recordsWithLoss = 0;
    std::int64_t firstRecordWithLoss = 0;  // 0: none
    std::int64_t openQuoteRecord = 0;      // a double quote never closed opened here; 0: none
    bool looksUtf16 = false;
    bool looksUtf8 = false;                // read as Windows1252, though its bytes form UTF-8
    TextFormat keeping = TextFormat::Utf8; // the format that keeps the file's letters
    std::int64_t tagFields = 0;            // fields with text the word processor reads as tags
    std::int64_t firstTagRecord = 0;       // 0: none
};

// One row of the preview grid, as the window shows it.
struct PreviewRow {
    std::string number;     // the field number's label
    std::string data;       // the field's text as shown ("&" as "&amp;")
    bool dataEnabled = false;
    std::string name;       // the catalogue name mapped to the field; empty: none
    bool nameEnabled = false;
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
    NoOutputName,        // a conversion of a stream with no output: no name to derive one from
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
    // The window's view of the record: its position text, the first field shown, the field
    // scroll bar and the grid's rows.
    std::string position;
    std::int64_t firstField = 1;
    bool scrollEnabled = false;
    std::int64_t scrollMax = 0;
    std::vector<PreviewRow> rows;
    NoticeCounts noticeCounts;
    TextFormat format = TextFormat::Ascii;  // the format read with
    Guessed guessed;                        // set as soon as the guess is made, even on failure
};

struct ConvertResult {
    Code code = Code::Ok;
    std::string message;                  // one line; empty when code is Ok
    std::string outputPath;               // the document's path ("standard output" for "-"), also
                                          // when none was opened; empty before it is known
    bool outputOpened = false;            // a document was opened (and holds what was written)
    std::int64_t recordCount = 0;         // records of the file, the headings not counted (a
                                          // failed or cancelled run: as far as it counted)
    std::vector<std::string> notices;     // what the conversion left out, a quote left open, ...
    bool outputReplaced = false;          // the document took the place of an earlier file's
                                          // contents (with a cancel: it holds what was written)
    std::string fieldDelimiter;           // the delimiters used (guessed or given)
    std::string recordDelimiter;
    NoticeCounts noticeCounts;
    TextFormat format = TextFormat::Ascii;  // the format read with
    Guessed guessed;                        // set as soon as the guess is made, even on failure
};

// Records done so far and the records the file holds; called at most every few milliseconds.
using ProgressCallback = std::function<void(std::int64_t done, std::int64_t total)>;
// Asked between records (and during long reads, and while a stream is copied); true ends the
// run as a cancel.
using CancelPredicate = std::function<bool()>;

// An import `path` of "-" reads standard input; standard input, a pipe, a FIFO or a socket is
// read once to its end into a temporary copy. A file is read as its text: a UTF-8 file past its
// byte-order mark, where it stands; a file in UTF-16 through a decoded copy in the temporary folder.

// The fields, counts and notices of one record of the file at `path` (from 1; a record past the
// end shows the last), its grid from field `field` on. Without `texts`, `fields` and `headings`
// stay empty: the record is not read whole, however long it is (the grid holds the start of
// each field it shows).
PreviewResult Preview(const std::string& path, const Options& options, std::int64_t record = 1,
                      std::int64_t field = 1, bool texts = true);

// Converts the file at `path` into the document at `output`, replaced only by a run that
// succeeds or is cancelled; an empty `output` derives the name from `path` (the name cut at its
// first dot, with .qf, then .qf0, .qf1, ... while taken), and an `output` of "-" writes to
// standard output (named "standard output" in messages). Both callbacks may be empty.
ConvertResult Convert(const std::string& path, const std::string& output, const Options& options,
                      const ProgressCallback& progress = {}, const CancelPredicate& cancel = {});

// A short name of a code, for messages and logs ("ok", "cancelled", ...).
const char* CodeName(Code code);

// The name of a text format: "ascii", "utf-8", "windows-1252" or "detect".
const char* FormatName(TextFormat format);
// The format a name stands for (the names above, without regard to case, "utf8" and "cp1252"
// too); false when it names none.
bool FormatFromName(const std::string& name, TextFormat& format);
// Whether this build writes letters for Utf8 and Windows1252: false in a build without ICU.
bool LettersAvailable();

// Names a text format in a notice's hint ("--format utf-8" say).
using FormatHint = std::function<std::string(TextFormat)>;
// The notices of a file read with `format` as lines; with an empty hint the hints are left out.
std::vector<std::string> NoticeLines(const NoticeCounts& counts, TextFormat format, const FormatHint& hint);
// The notices as one JSON object.
std::string NoticeJson(const NoticeCounts& counts);

}  // namespace qfconvert
