/*
 * Models the preview by reading the file byte by byte on every load, with no index or cache, so
 * that its results are easy to check by hand. LoadPreview settles the delimiters, walks the whole
 * file to count records, and puts up to twelve fields of the current record into rows. The counts
 * it leaves behind bound the position asked for in the next load. Mappings live in their own list
 * and are only displayed in the rows, so names entered there must be gathered by CollectMappings
 * before Refresh rewrites them.
 */
#include "model/ReferenceScan.h"

#include <cstdlib>
#include <memory>

#ifdef QF_HAVE_ICU
#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>
#endif

namespace {

// The ids have gaps (62, 65, 66 and 86 are absent), so an id is not an index into the table and
// Lookup searches by name.
struct REF_TYPE {
    int id;
    const char* name;
    const char* type;
};

// The catalogue, written out again independently of the engine's table.
const REF_TYPE kCatalogue[] = {
    {0, "Ignore", "ignore"}, {1, "Date", "date"}, {2, "Time", "time"}, {3, "Text", "multi"},
    {4, "Subject", "single"}, {5, "To:Name", "single"}, {6, "To:Title", "single"},
    {7, "To:Company", "single"}, {8, "To:AddressLn1", "single"}, {9, "To:AddressLn2", "single"},
    {10, "To:City", "single"}, {11, "To:State", "single"}, {12, "To:ZIP", "single"},
    {13, "Salutation", "single"}, {14, "Sincerely", "single"}, {15, "From:Name", "single"},
    {16, "From:Title", "single"}, {17, "PS", "single"}, {18, "From:Company", "single"},
    {19, "From:AddressLn1", "single"}, {20, "From:AddressLn2", "single"},
    {21, "From:City", "single"}, {22, "From:State", "single"}, {23, "From:ZIP", "single"},
    {24, "To:Email", "single"}, {25, "From:Email", "single"}, {26, "CC", "single"},
    {27, "BCC", "single"}, {28, "Mr./Mrs.", "single"}, {29, "Dear", "single"},
    {30, "Home:AddressLn1", "single"}, {31, "Home:AddressLn2", "single"},
    {32, "Home:City", "single"}, {33, "Home:State", "single"}, {34, "Home:ZIP", "single"},
    {35, "Work:Fax", "single"}, {36, "Home:Fax", "single"}, {37, "Kid1Name", "single"},
    {38, "Kid2Name", "single"}, {39, "Kid3Name", "single"}, {40, "Kid4Name", "single"},
    {41, "Kid5Name", "single"}, {42, "Kid6Name", "single"}, {43, "Kid7Name", "single"},
    {44, "Kid8Name", "single"}, {45, "Kid9Name", "single"}, {46, "Kid10Name", "single"},
    {47, "Kid11Name", "single"}, {48, "Kid12Name", "single"}, {49, "Kid1BDay", "date"},
    {50, "Kid2BDay", "date"}, {51, "Kid3BDay", "date"}, {52, "Kid4BDay", "date"},
    {53, "Kid5BDay", "date"}, {54, "Kid6BDay", "date"}, {55, "Kid7BDay", "date"},
    {56, "Kid8BDay", "date"}, {57, "Kid9BDay", "date"}, {58, "Kid10BDay", "date"},
    {59, "Kid11BDay", "date"}, {60, "Kid12BDay", "date"}, {61, "To:BirthDay", "date"},
    {63, "Home:Phone", "single"}, {64, "Home:Phone2", "single"}, {67, "Cell Phone", "single"},
    {68, "Pager", "single"}, {69, "Assitant", "single"}, {70, "Spouse", "single"},
    {71, "SpouseBDay", "date"}, {72, "Anniversary", "date"}, {73, "To:Country", "single"},
    {74, "From:Country", "single"}, {75, "Home:Country", "single"}, {76, "To:Phone", "single"},
    {77, "To:Ext", "single"}, {78, "From:Phone", "single"}, {79, "Addrs:Notes", "multi"},
    {80, "DateDue", "date"}, {81, "Teacher", "single"}, {82, "ClassPeriod", "single"},
    {83, "Assignment", "single"}, {84, "Author", "single"}, {85, "BookType", "single"},
    {87, "Signature", "single"}, {88, "Priority", "single"},
};

// A delimiter typed by the user is at most four bytes and ends at the first NUL: "abcdef" becomes
// "abcd".
std::string Cut(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\0' || out.size() == 4)
            break;
        out += c;
    }
    return out;
}

// Text past the limit is dropped without notice while the scan goes on, so field and record counts
// do not depend on the limit.
void Append(std::size_t limit, std::string& text, char c)
{
    if (c != '\0' && text.size() < limit)
        text += c;
}

#ifdef QF_HAVE_ICU
// Windows-1252 from 0x80 to 0x9f, written out again; 0 for the five undefined bytes.
const UChar32 kCp1252[32] = {0x20ac, 0, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
                             0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017d, 0,
                             0, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
                             0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0, 0x017e, 0x0178};

// The plain form of text: ASCII characters, "&" as "&amp;"; the others are counted.
std::string Ascii(const icu::UnicodeString& text, long long& lostCharacters)
{
    std::string out;
    // The step is one or two UTF-16 units, so a character stored as a surrogate pair is counted
    // once as lost, not twice.
    for (int32_t i = 0; i < text.length(); i += U16_LENGTH(text.char32At(i))) {
        const UChar32 c = text.char32At(i);
        if (c == '&')
            out += "&amp;";
        else if (c > 0 && c < 128)
            out += static_cast<char>(c);
        else if (c != 0)
            ++lostCharacters;
    }
    return out;
}

// Letters transliterated together, in their plain form.
std::string Transliterated(const std::u32string& letters, long long& lostCharacters)
{
    // The transliterator is created on the first call and reused by later ones.
    static std::unique_ptr<icu::Transliterator> translit = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<icu::Transliterator>(
            icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    }();
    icu::UnicodeString text;
    for (char32_t c : letters)
        text.append(static_cast<UChar32>(c));
    translit->transliterate(text);
    return Ascii(text, lostCharacters);
}

// A run of bytes above 127 in plain ASCII letters. Characters are decoded one at a time; what
// cannot be decoded is counted and left out. Two neighbouring letters are written each in its
// own plain form when the pair transliterated gives the two forms side by side, or with a space
// between; else they are transliterated together, up to 512 letters at a time.
std::string PlainLetters(const std::string& run, const std::string& format, long long& lostBytes,
                         long long& lostCharacters)
{
    std::u32string letters;
    if (format == "utf-8") {
        const auto* p = reinterpret_cast<const uint8_t*>(run.data());
        int32_t i = 0;
        const int32_t n = static_cast<int32_t>(run.size());
        while (i < n) {
            const int32_t start = i;
            UChar32 c;
            // U8_NEXT moves i past an invalid sequence and sets c negative, so i - start is the
            // number of bytes given up.
            U8_NEXT(p, i, n, c);
            if (c < 0)
                lostBytes += i - start;
            else
                letters += static_cast<char32_t>(c);
        }
    } else {
        for (unsigned char b : run) {
            // The index is in range because a run holds only bytes above 127. From 0xa0 on, a
            // Windows-1252 byte equals its code point.
            const UChar32 c = b < 0xa0 ? kCp1252[b - 0x80] : b;
            if (c == 0)
                ++lostBytes;
            else
                letters += static_cast<char32_t>(c);
        }
    }
    std::string out;
    // Letters wait here until a place is found where the text may be split; they are then
    // transliterated as one group.
    std::u32string together;
    for (std::size_t k = 0; k < letters.size(); ++k) {
        std::string join = "";
        // When the group already holds 512 letters the pair test is skipped and this value stands,
        // so the group is split there with no space added.
        bool apart = k > 0;
        if (k > 0 && together.size() < 512) {
            // The trial runs count losses in locals; the caller's total grows only when a group is
            // really written, so no letter is counted twice.
            long long pairLost = 0, firstLost = 0, secondLost = 0;
            const std::string pair = Transliterated(letters.substr(k - 1, 2), pairLost);
            const std::string first = Transliterated(letters.substr(k - 1, 1), firstLost);
            const std::string second = Transliterated(letters.substr(k, 1), secondLost);
            // Two Han letters giving "ri" and "ben" alone and "ri ben" as a pair are split, with
            // join set to a space. A pair that gives anything else stays in one group.
            apart = pairLost == firstLost + secondLost && (pair == first + second || pair == first + " " + second);
            join = apart && pair != first + second ? " " : "";
        }
        if (apart) {
            out += Transliterated(together, lostCharacters) + join;
            together.clear();
        }
        together += letters[k];
    }
    return out + Transliterated(together, lostCharacters);
}
#else
// Without ICU only the ascii format is built; the tests of the others are skipped.
std::string PlainLetters(const std::string&, const std::string&, long long&, long long&) { return ""; }
#endif

}  // namespace

CReferenceScan::CReferenceScan()
{
    for (int r = 0; r < 12; ++r)
        rows[r].number = std::to_string(r + 1);
}

void CReferenceScan::UpdateDelimiters()
{
    // choice, field delimiter, record delimiter; "-" leaves the delimiter as it was
    static const char* const kChoices[][3] = {
        {"Comma", ",", "-"},      {"Semi-Colon", ";", ";"}, {"CR/LF", "\r\n", "\r\n"},
        {"LF", "-", "\n"},        {"Tab", "\t", "\t"},     {"Page Break", "-", "\f"},
        {"CR", "-", "\r"},       {"Any Line End", "-", "\n"},
        {"", "", "-"},
    };
    auto choose = [](const std::string& choice, const std::string& other, int column,
                     std::string& delim) {
        if (choice == "Other") {
            delim = Cut(other);
            return;
        }
        // A choice that is not in the table changes nothing. The empty choice clears the field
        // delimiter but keeps the record delimiter.
        for (const auto& row : kChoices)
            if (choice == row[0] && std::string(row[column]) != "-")
                delim.assign(row[column]);
    };
    choose(fieldChoice, fieldOther, 1, fieldDelim);
    choose(recordChoice, recordOther, 2, recordDelim);
}

void CReferenceScan::LoadPreview(const std::string& file)
{
    UpdateDelimiters();
    if (cur < 1) cur = 1;
    if (cur > count) cur = count;
    // The order matters: when the last scan closed no field, fields is 0, first drops to 0 here,
    // and the next line raises it to 1.
    if (first > fields) first = fields;
    if (first == 0) first = 1;
    const int c = cur, f = first;

    const size_t n = file.size();
    // A delimiter cut off by the end of the file does not match. An empty one would match
    // everywhere, so callers test for that first.
    auto matches = [&](size_t i, const std::string& d) {
        for (size_t t = 0; t < d.size(); ++t)
            if (i + t >= n || file[i + t] != d[t])
                return false;
        return true;
    };
    // record is the record being read, j the number of fields closed in record c, and k the next
    // row to fill.
    int record = 1, j = 0, k = 0;
    bool quoted = false;
    lostBytes = lostCharacters = lostNul = 0;
    std::string text;
    // Closes a field of record c. With f at 3, fields 3 to 14 go to rows 0 to 11; others are only
    // counted. A field ended by a record delimiter leaves nameEnabled as it was.
    auto fill = [&](bool byField) {
        ++j;
        if (f <= j && j <= f + 11) {
            rows[k].data = text;
            rows[k].dataEnabled = true;
            rows[k].number = std::to_string(j);
            if (byField)
                rows[k].nameEnabled = true;
            ++k;
        }
        text.clear();
    };

    const bool anyLineEnd = recordChoice == "Any Line End";
    // A double quote inside a delimiter overrides the chosen quote rule with plain toggling.
    const bool quoteInDelim = fieldDelim.find('"') != std::string::npos ||
                              (!anyLineEnd && recordDelim.find('"') != std::string::npos);
    const std::string rule = quoteInDelim ? "toggle" : quotes;
    auto endsWith = [&](size_t i, const std::string& d) {
        return !d.empty() && i >= d.size() && file.compare(i - d.size(), d.size(), d) == 0;
    };
    // Under the csv rule a quote opens quoting only here, at the file's start or straight after a
    // delimiter; in a"b it is ordinary text.
    auto fieldStart = [&](size_t i) {
        return i == 0 || endsWith(i, fieldDelim) ||
               (anyLineEnd ? file[i - 1] == '\r' || file[i - 1] == '\n' : endsWith(i, recordDelim));
    };
    // The record delimiter's length at i outside quotes, 0 when none stands there.
    auto recordEnd = [&](size_t i) -> size_t {
        // CR LF counts as one line end of two bytes; a lone CR, even as the last byte, is one of
        // length 1.
        if (anyLineEnd)
            return file[i] == '\n' ? 1 : file[i] != '\r' ? 0 : i + 1 < n && file[i + 1] == '\n' ? 2 : 1;
        return !recordDelim.empty() && matches(i, recordDelim) ? recordDelim.size() : 0;
    };
    size_t i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(file[i]);
        if (b == '"' && rule == "toggle") {
            quoted = !quoted;
            ++i;
        } else if (b == '"' && rule == "csv" && quoted && i + 1 < n && file[i + 1] == '"') {
            // A doubled quote inside quotes stands for one. This has to be tested before the
            // closing quote: in "a""b" the second quote would otherwise end the quoting, while
            // here the text becomes a"b.
            if (record == c)
                Append(textLimit, text, '"');
            i += 2;
        } else if (b == '"' && rule == "csv" && (quoted || fieldStart(i))) {
            quoted = !quoted;
            ++i;
        } else if (b == '"') {
            if (record == c)
                Append(textLimit, text, '"');
            ++i;
        } else if (anyLineEnd && !quoted && recordEnd(i) > 0) {
            if (record == c)
                fill(false);
            i += recordEnd(i);
            // A line end that closes the file starts no further record: "a\n" holds one record,
            // "a\nb" two.
            if (i < n)
                ++record;
        } else if (record == c && !quoted && !fieldDelim.empty() && b == (unsigned char)fieldDelim[0]) {
            // The field delimiter is tried before the record delimiter, so in record c a byte that
            // begins both is tested against the field delimiter alone. Without a full match, the
            // byte is kept as text.
            if (matches(i, fieldDelim)) {
                fill(true);
                i += fieldDelim.size();
            } else {
                Append(textLimit, text, file[i]);
                ++i;
            }
        } else if (!quoted && !recordDelim.empty() && b == (unsigned char)recordDelim[0]) {
            if (matches(i, recordDelim)) {
                if (record == c)
                    fill(false);
                i += recordDelim.size();
                if (i < n)
                    ++record;
            } else {
                if (record == c)
                    Append(textLimit, text, file[i]);
                ++i;
            }
        } else if (b > 127 && format == "ascii") {
            if (record == c)
                ++lostBytes;
            ++i;
        } else if (b > 127) {
            // The run of bytes above 127 up to a byte that a rule above would take.
            size_t end = i;
            // A run stops at a byte that could begin a delimiter outside quotes, so the main loop
            // can test it. The field delimiter matters only in record c, as above.
            auto delimStart = [&](unsigned char x) {
                return !quoted && ((record == c && !fieldDelim.empty() && x == (unsigned char)fieldDelim[0]) ||
                                   (!recordDelim.empty() && x == (unsigned char)recordDelim[0]));
            };
            // The first byte is taken untested, since the branches above have already declined it;
            // this also makes sure that i advances.
            while (end < n && (unsigned char)file[end] > 127 && (end == i || !delimStart((unsigned char)file[end])))
                ++end;
            // The run is converted whole because neighbouring letters can change each other's
            // form. Runs in other records are skipped unconverted and add nothing to the losses.
            if (record == c)
                for (char a : PlainLetters(file.substr(i, end - i), format, lostBytes, lostCharacters))
                    Append(textLimit, text, a);
            i = end;
        } else if (b == '&') {
            // The entity is added character by character, so the text limit can fall inside it and
            // leave, say, "&am".
            if (record == c)
                for (char a : std::string("&amp;"))
                    Append(textLimit, text, a);
            ++i;
        } else {
            if (record == c) {
                // A NUL is counted here because Append drops it silently.
                lostNul += b == 0;
                Append(textLimit, text, file[i]);
            }
            ++i;
        }
    }
    openQuote = quoted;

    // Only fields closed by a delimiter count: a last record "a,b" with nothing after it gives 1,
    // though b still gets a row below.
    fields = j;
    if (j <= 12) {
        scrollEnabled = false;
    } else {
        scrollEnabled = true;
        // With 15 fields the greatest scroll position is 3, and the position kept from before is
        // brought into 0 to 3.
        scrollMax = j - 12;
        if (scrollPos > scrollMax) scrollPos = scrollMax;
        if (scrollPos < 0) scrollPos = 0;
    }
    if (k < 12) {
        // The scan ended inside record c, so what follows its last delimiter becomes one more row,
        // numbered j + 1, even when it is empty.
        if (record == c) {
            rows[k].data = text;
            rows[k].dataEnabled = true;
            rows[k].nameEnabled = true;
            rows[k].number = std::to_string(j + 1);
            ++k;
        }
        // The remaining rows are blanked and disabled but keep the number they had.
        for (; k < 12; ++k) {
            rows[k].data = "";
            rows[k].dataEnabled = false;
            rows[k].name = "";
            rows[k].nameEnabled = false;
        }
    }
    count = record;
    recordPos = std::to_string(c) + " of " + std::to_string(count);

    // The record asked for was not reached, for instance because new delimiters give 3 records
    // where cur is 5. The file is read again for record 3. As the first pass closed no field, the
    // second starts again from field 1. It reaches its record, so there is no third.
    if (cur > count) {
        cur = count;
        LoadPreview(file);
    }
}

void CReferenceScan::Refresh(const std::string& file)
{
    // LoadPreview does not set nameEnabled for a field ended by a record delimiter, so each row
    // starts enabled here and the rows left empty are disabled again.
    for (ROW& row : rows)
        row.nameEnabled = true;
    LoadPreview(file);
    // This comes after the load because the row numbers it reads are set there.
    ShowMappings();
}

// Each field has at most one mapping. Naming a field again replaces the name but keeps its place
// in the list, which is the order the export follows.
void CReferenceScan::AddMapping(int field, const std::string& name)
{
    for (auto& entry : maps) {
        if (entry.first == field) {
            entry.second = name;
            return;
        }
    }
    maps.emplace_back(field, name);
}

void CReferenceScan::CollectMappings()
{
    // A row without a name is passed over, so clearing a name in a row does not remove a mapping
    // already in the list.
    for (const ROW& row : rows)
        if (!row.name.empty())
            AddMapping(std::atoi(row.number.c_str()), row.name);
}

void CReferenceScan::ShowMappings()
{
    for (ROW& row : rows)
        row.name = "";
    for (const auto& [field, name] : maps) {
        const int start = std::atoi(rows[0].number.c_str());
        // With row 0 showing field 13, a mapping of field 15 goes to row 2; mappings outside the
        // twelve rows stay in the list unseen.
        if (start <= field && field < start + 12)
            rows[field - start].name = name;
    }
}

// The name must match exactly. On a miss id and type keep the caller's values, which the export
// relies on for names not in the catalogue.
bool CReferenceScan::Lookup(const std::string& name, int& id, std::string& type)
{
    for (const REF_TYPE& entry : kCatalogue) {
        if (name == entry.name) {
            id = entry.id;
            type = entry.type;
            return true;
        }
    }
    return false;
}
