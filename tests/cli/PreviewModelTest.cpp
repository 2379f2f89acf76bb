/*
 * Draws random cases, gives the same input to the command and to CReferenceScan, and compares the
 * two results as JSON text. While a case is built, the argument list and the model's members are
 * filled side by side, so a new option has to be added to both. Refresh then works out the model's
 * state, Json writes it in the command's format, and one comparison covers all of it.
 */
#include <gtest/gtest.h>

// GCC 12 reports a false overlap in std::string concatenation at -O2 (its bug 105651).
#pragma GCC diagnostic ignored "-Wrestrict"

#include <random>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "engine/TempFile.h"
#include "model/ReferenceScan.h"

// `preview --json` against the byte-at-a-time model on random files, delimiter choices (as
// dialog texts and as aliases), "Other" texts, positions and mappings.
namespace {

// One delimiter in two spellings: the command gets the first and the model the second, so equal
// output also proves the alias right.
struct CHOICE {
    const char* pszArg;     // as given on the command line
    const char* pszChoice;  // the dialog text it stands for
};

const CHOICE kFieldChoices[] = {{"Comma", "Comma"}, {"semicolon", "Semi-Colon"}, {"CR/LF", "CR/LF"},
                                {"tab", "Tab"},     {"Other", "Other"},          {"other", "Other"},
                                {"None", ""},       {"none", ""}};
const CHOICE kRecordChoices[] = {{"CR/LF", "CR/LF"}, {"lf", "LF"},     {"Page Break", "Page Break"},
                                 {"Semi-Colon", "Semi-Colon"}, {"Tab", "Tab"}, {"Other", "Other"},
                                 {"other", "Other"}, {"none", ""},   {"LF", "LF"}, {"cr", "CR"}};
// Mostly delimiters, quotes and line ends, so that short files hit many edge cases. 0xe9 followed
// by a letter is broken UTF-8, while 0xc3 and 0xb6 drawn in this order form a valid character.
const char kAlphabet[] = ",;\t\r\n\"&ab\f\xe9|\xc3\xb6";
const char* const kFormats[] = {"ascii", "utf-8", "windows-1252"};
const char* const kNames[] = {"Date", "To:Name", "Ignore", "Cell Phone"};

std::string JsonText(const std::string& text)
{
    std::string out = "\"";
    // The bytes must be unsigned: as a negative char, 0xe9 would count as below 0x20 and print
    // with too many digits.
    for (unsigned char b : text) {
        char buf[8];
        if (b == '"' || b == '\\')
            out += std::string("\\") + static_cast<char>(b);
        else if (b < 0x20 || b > 0x7e)
            out += (std::snprintf(buf, sizeof buf, "\\u%04x", b), buf);
        else
            out += static_cast<char>(b);
    }
    return out + "\"";
}

// Whether the file's bytes above 127, of which there is one at least, form UTF-8 (shortest forms,
// no surrogates, nothing cut at the end).
bool FormsUtf8(const std::string& file)
{
    bool high = false;
    for (std::size_t i = 0; i < file.size();) {
        const auto c = static_cast<unsigned char>(file[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        high = true;
        // 0xc0 and 0xc1 could only begin overlong forms, and bytes from 0xf5 on would pass
        // 0x10ffff, so they get length 0 like a stray continuation byte.
        const int len = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
        if (len == 0 || i + len > file.size())
            return false;
        // The shift leaves the payload bits of the lead byte: 0x1f for length 2, 0x0f for 3, 0x07
        // for 4. For 0xc3 0xb6 this gives 3, and the loop makes it 0xf6.
        unsigned long cp = c & (0x7f >> len);
        for (int k = 1; k < len; ++k) {
            const auto d = static_cast<unsigned char>(file[i + k]);
            if ((d & 0xc0) != 0x80)
                return false;
            cp = cp << 6 | (d & 0x3f);
        }
        // Length 2 needs no check here, since a lead byte from 0xc2 on already gives at least
        // 0x80.
        if ((len == 3 && (cp < 0x800 || (cp >= 0xd800 && cp < 0xe000))) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff)))
            return false;
        i += len;
    }
    return high;
}

// The command's JSON for the model; looksUtf8: the notice for a file read as Windows-1252.
std::string Json(const CReferenceScan& m, bool looksUtf8)
{
    auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    std::string out = "{\"record_pos\":" + JsonText(m.recordPos) +
                      ",\"cur_record\":" + std::to_string(m.cur) +
                      ",\"record_count\":" + std::to_string(m.count) +
                      ",\"field_count\":" + std::to_string(m.fields) +
                      ",\"first_field\":" + std::to_string(m.first) +
                      ",\"scroll_enabled\":" + flag(m.scrollEnabled) +
                      ",\"scroll_max\":" + std::to_string(m.scrollMax) + ",\"rows\":[";
    for (size_t r = 0; r < m.rows.size(); ++r) {
        const CReferenceScan::ROW& row = m.rows[r];
        out += std::string(r ? "," : "") + "{\"number\":" + JsonText(row.number) +
               ",\"data\":" + JsonText(row.data) + ",\"data_enabled\":" + flag(row.dataEnabled) +
               ",\"name\":" + JsonText(row.name) + ",\"name_enabled\":" + flag(row.nameEnabled) + "}";
    }
    // The model's losses are put down to its current record, so the number of records with a loss
    // is 1 or 0.
    const long long lost = m.lostBytes + m.lostCharacters + m.lostNul;
    return out + "],\"notices\":{\"bytes_left_out\":" + std::to_string(m.lostBytes) +
           ",\"characters_left_out\":" + std::to_string(m.lostCharacters) +
           ",\"nul_bytes_left_out\":" + std::to_string(m.lostNul) +
           ",\"records_with_loss\":" + (lost ? "1" : "0") +
           ",\"first_record_with_loss\":" + std::to_string(lost ? m.cur : 0) +
           ",\"open_quote_record\":" + std::to_string(m.openQuote ? m.count : 0) +
           ",\"looks_utf16\":false,\"looks_utf8\":" + flag(looksUtf8) + ",\"tag_fields\":0,\"first_tag_record\":0}}\n";
}



}  // namespace

TEST(PreviewModel, JsonMatchesTheModel)
{
    // The fixed seed repeats the same cases on each run with the same standard library, so a
    // failing case number can be run again.
    std::mt19937 rng(7);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    auto bytes = [&](int nMin, int nMax) {
        std::string out(static_cast<size_t>(nMin + pick(nMax - nMin + 1)), 'x');
        // About a third of the bytes are a plain x. The 1 taken off sizeof keeps the closing NUL
        // of the alphabet out.
        for (char& c : out)
            c = pick(3) ? kAlphabet[pick(sizeof kAlphabet - 1)] : 'x';
        return out;
    };
    for (int n = 0; n < 80 && !HasFailure(); ++n) {
        // At least one byte, because the command refuses an empty file.
        const std::string file = bytes(1, 150);
        CTempFile import(file);
        CReferenceScan model;
        model.format = kFormats[n % 3];
        std::vector<std::string> args = {"preview", import.Path(), "--json", "--format", model.format,
                                         "--quotes", model.quotes};
        const CHOICE& field = kFieldChoices[pick(std::size(kFieldChoices))];
        const CHOICE& record = kRecordChoices[pick(std::size(kRecordChoices))];
        model.fieldChoice = field.pszChoice;
        model.recordChoice = record.pszChoice;
        args.insert(args.end(), {"--field-delim", field.pszArg, "--record-delim", record.pszArg});
        // An "Other" text goes with the Other choice only, as the command line takes it.
        if (model.fieldChoice == "Other") {
            model.fieldOther = bytes(1, 4);
            args.insert(args.end(), {"--field-other", model.fieldOther});
        }
        if (model.recordChoice == "Other") {
            model.recordOther = bytes(1, 4);
            args.insert(args.end(), {"--record-other", model.recordOther});
        }
        for (int m = pick(4); m > 0; --m) {
            const int nField = 1 + pick(14);
            const char* pszName = kNames[pick(std::size(kNames))];
            args.push_back("--map=" + std::to_string(nField) + "=" + pszName);
            model.AddMapping(nField, pszName);
        }
        model.Refresh(file);
        const bool bRecord = pick(2), bFirst = pick(2);
        if (bRecord) {
            // From -1 to 7, so values out of range occur. The command gets the raw number, stored
            // before Refresh runs again.
            model.cur = pick(9) - 1;
            args.insert(args.end(), {"--record", std::to_string(model.cur)});
        }
        if (bFirst) {
            model.first = pick(16) - 1;
            args.insert(args.end(), {"--first", std::to_string(model.first)});
        }
        if (bRecord || bFirst)
            model.Refresh(file);

        const CLI_RESULT result = RunCli(args);
        SCOPED_TRACE("case " + std::to_string(n));
        ASSERT_EQ(result.nExit, 0) << result.err;
        // The UTF-8 notice is expected only when such a file is read as windows-1252.
        EXPECT_EQ(result.out, Json(model, model.format == "windows-1252" && FormsUtf8(file)));
    }
}
