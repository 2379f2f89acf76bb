#pragma once

// QFConvert's library: previews a delimited text file and converts it into an import document.
// Plain values in, plain values out: every failure comes back in the result's code and message,
// no call throws, and nothing is left to read afterwards. The header is C++17.
//
// Threads: every call may run on any thread, side by side with any other call. Each call opens
// its own files and letters, and the little the engine keeps across calls (the decoded copy of a
// UTF-16 file, where a file's import starts) is locked, so runs side by side (on one import with
// different outputs, say) give what each gives alone. The callbacks run on the calling thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "qfconvert/version.h"  // QFCONVERT_VERSION_STRING, _MAJOR, _MINOR and _PATCH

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
// as the catalogue spells it, "To:Name" say; Catalogue() lists the names). With
// Options::headings, a non-empty `heading` names the field instead: the one heading equal to it
// (as given, then with its bytes above 127 in plain letters; exactly, then without regard to
// case); `field` is then not read.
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
    // The line of the mapping file it was read from (ReadMappingFile); 0 for any other.
    std::int64_t line = 0;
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
    // Records at the start of the file read as neither headings nor data (the account, period
    // and title lines before a bank statement's table, say); the headings follow them.
    std::int64_t skip = 0;
    // Later entries for the same field replace earlier ones.
    std::vector<Mapping> mappings;
    // For a spreadsheet (.xlsx or .ods, known by its content): the sheet read, by its name, else
    // its number from 1; empty: the first. A spreadsheet is read as the delimited text that a
    // spreadsheet program exports from the sheet (UTF-8, comma, CR LF): no delimiter may be
    // given for it, and the format only says how its letters are written.
    std::string sheet;
};

// What a call took from the file rather than from the options.
struct Guessed {
    bool fieldDelimiter = false;
    bool recordDelimiter = false;
    bool format = false;  // Detect found letters to keep (the format is not Ascii)
    // A delimiter guessed without the file showing one: comma for no field delimiter found,
    // CR LF for no line end.
    bool fieldFallback = false;
    bool recordFallback = false;
    // The file mixes line ends (CR LF, LF, CR): every one of them ends a record, as with
    // Options::anyLineEnd, so that no record is merged into its neighbour's last field.
    bool anyLineEnd = false;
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
    std::int64_t errorCells = 0;           // a spreadsheet's cells holding an error, written empty
    std::string firstErrorCell;            // where the first of them stands ("B3")
    std::int64_t fieldNoRecordHas = 0;     // a mapped field number no record reaches; 0: none
    std::int64_t mostFields = 0;           // with it: the most fields a record has
};

// One entry of the field-type catalogue that mappings name.
struct CatalogueEntry {
    int id = 0;          // the number the document writes for it
    std::string name;    // as Mapping::name takes it ("To:Name")
    std::string type;    // its type word ("single", ...)
};

// The shown texts of a preview are cut after this many bytes, each "&" counted as five.
constexpr std::size_t ShownTextBytes = 16383;

// A field the preview shows: its number (from 1) and its text.
struct ShownField {
    std::int64_t field = 0;
    std::string text;
};

enum class Code {
    Ok,
    Cancelled,           // the cancel predicate said so; a new document keeps the records
                         // written, an earlier file under the name is left as it was
    InvalidOptions,      // a delimiter, field number or name that cannot be used; nothing was read
    NoMapping,           // a conversion with no field mapped
    OutputIsImport,      // the output would replace the import file
    LettersUnavailable,  // a format other than Ascii, in a build without ICU
    ImportError,         // the import file cannot be opened or read, is empty or not a file
    Failed,              // the conversion failed; the message says why (also "out of memory" and
                         // the text of an exception a callback threw)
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
    std::int64_t firstField = 1;          // the first field shown (the one asked for, clamped to
                                          // the fields of record 1)
    // The fields shown, 12 at most: those from firstField on ended by a delimiter, then field
    // fieldCount + 1, the text after the last delimiter, when the file ends in this record. Each
    // text is read whole up to ShownTextBytes; a longer one is cut there. Read also without
    // `texts`.
    std::vector<ShownField> shown;
    std::int64_t firstRecordFieldCount = 0;  // fields of record 1 ended by a delimiter
    // The mappings as the conversion takes them: one for each field, by number (a heading
    // found), in the order first given, a later entry's name replacing an earlier one's.
    std::vector<Mapping> mapped;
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
    std::int64_t recordCount = 0;         // records of the file, the headings not counted; a
                                          // cancelled run: the records written whole; a failed
                                          // run: as far as it counted
    std::vector<std::string> notices;     // what the conversion left out, a quote left open, ...
    bool outputReplaced = false;          // the document took the place of an earlier file's
                                          // contents (a complete run only)
    bool outputUnchanged = false;         // a cancelled run left the earlier file under the
                                          // name byte for byte (under a new name a cancel
                                          // keeps the records written)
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

// Converts the file at `path` into the document at `output`, an existing file replaced only by
// a run that succeeds (written beside it and renamed over it); an empty `output` derives the name from `path` (the name cut at its
// first dot, with .qf, then .qf0, .qf1, ... while taken), and an `output` of "-" writes to
// standard output (named "standard output" in messages). Both callbacks may be empty.
// A path, output, delimiter, name or heading holding a NUL byte is refused with InvalidOptions.
// Messages and notices are one line each: a control byte in them (a heading's line end, say)
// is written as \n, \r, \t or \xHH.
ConvertResult Convert(const std::string& path, const std::string& output, const Options& options,
                      const ProgressCallback& progress = {}, const CancelPredicate& cancel = {});

// The catalogue names that headings match by the heading table (the help page lists it): case,
// spaces, punctuation and a byte-order mark aside, the words of contacts exports in English,
// German, French and Spanish; first, middle and last name all "To:Name". One mapping per heading
// matched, by field number, in field order; a heading the table does not hold is left out.
std::vector<Mapping> MatchHeadings(const std::vector<std::string>& headings);

// The mappings of a mapping file: FIELD=NAME lines (FIELD a field number or a heading, as
// Mapping takes them), blank lines and '#' comments left out. False with a one-line reason in
// `message` when the file cannot be read or a line is not FIELD=NAME; names are not checked here.
bool ReadMappingFile(const std::string& path, std::vector<Mapping>& mappings, std::string& message);

// The field-type catalogue in its order: the names a Mapping takes.
std::vector<CatalogueEntry> Catalogue();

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
