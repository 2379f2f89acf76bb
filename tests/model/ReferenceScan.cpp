#include "model/ReferenceScan.h"

#include <cstdlib>

namespace {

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

void Append(std::size_t limit, std::string& text, char c)
{
    if (c != '\0' && text.size() < limit)
        text += c;
}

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
        {"", "", "-"},
    };
    auto choose = [](const std::string& choice, const std::string& other, int column,
                     std::string& delim) {
        if (choice == "Other") {
            delim = Cut(other);
            return;
        }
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
    if (first > fields) first = fields;
    if (first == 0) first = 1;
    const int c = cur, f = first;

    const size_t n = file.size();
    auto matches = [&](size_t i, const std::string& d) {
        for (size_t t = 0; t < d.size(); ++t)
            if (i + t >= n || file[i + t] != d[t])
                return false;
        return true;
    };
    int record = 1, j = 0, k = 0;
    bool quoted = false;
    std::string text;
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

    size_t i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(file[i]);
        if (b == '"') {
            quoted = !quoted;
            ++i;
        } else if (record == c && !quoted && !fieldDelim.empty() && b == (unsigned char)fieldDelim[0]) {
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
        } else if (b > 127) {
            ++i;
        } else if (b == '&') {
            if (record == c)
                for (char a : std::string("&amp;"))
                    Append(textLimit, text, a);
            ++i;
        } else {
            if (record == c)
                Append(textLimit, text, file[i]);
            ++i;
        }
    }

    fields = j;
    if (j <= 12) {
        scrollEnabled = false;
    } else {
        scrollEnabled = true;
        scrollMax = j - 12;
        if (scrollPos > scrollMax) scrollPos = scrollMax;
        if (scrollPos < 0) scrollPos = 0;
    }
    if (k < 12) {
        if (record == c) {
            rows[k].data = text;
            rows[k].dataEnabled = true;
            rows[k].nameEnabled = true;
            rows[k].number = std::to_string(j + 1);
            ++k;
        }
        for (; k < 12; ++k) {
            rows[k].data = "";
            rows[k].dataEnabled = false;
            rows[k].name = "";
            rows[k].nameEnabled = false;
        }
    }
    count = record;
    recordPos = std::to_string(c) + " of " + std::to_string(count);

    if (cur > count) {
        cur = count;
        LoadPreview(file);
    }
}

void CReferenceScan::Refresh(const std::string& file)
{
    for (ROW& row : rows)
        row.nameEnabled = true;
    LoadPreview(file);
    ShowMappings();
}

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
        if (start <= field && field < start + 12)
            rows[field - start].name = name;
    }
}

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
