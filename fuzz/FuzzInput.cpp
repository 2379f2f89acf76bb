/*
 * Turns fuzzer bytes into an export case and a case back into bytes. Decode and Encode must handle
 * the same parts in the same order: two choices, two length-prefixed texts, the counted mappings,
 * the cancel turn, then the file.
 */
#include "FuzzInput.h"

#include <algorithm>

// An entry's position is its encoded byte, so reordering a table or changing its size alters what
// stored inputs decode to.
const std::vector<std::string> CFuzzInput::FIELD_CHOICES = {"Comma", "Semi-Colon", "CR/LF", "Tab",
                                                            "Other", "", "LF"};
const std::vector<std::string> CFuzzInput::RECORD_CHOICES = {"CR/LF", "Page Break", "Semi-Colon",
                                                             "Tab", "Other", "", "LF"};
const std::vector<std::string> CFuzzInput::NAMES = {"To:Name", "Date", "To:City", "Ignore", "Text", "Nope"};

namespace {

// FIELDS counts the values from -3 to 30, CANCELS those from -1 to 40.
constexpr int MAX_OTHER = 4, MAX_MAPS = 6, FIRST_FIELD = -3, FIELDS = 34, CANCELS = 42;

class CReader {
public:
    CReader(const uint8_t* p, std::size_t n) : m_p(p), m_n(n) {}
    int Byte() { return m_nAt < m_n ? m_p[m_nAt++] : 0; }
    std::string Bytes(std::size_t nLen)
    {
        // Cut to what is left, so a length byte larger than the remaining input gives a shorter
        // text.
        nLen = std::min(nLen, m_n - m_nAt);
        std::string out(reinterpret_cast<const char*>(m_p + m_nAt), nLen);
        m_nAt += nLen;
        return out;
    }
    std::string Rest() { return Bytes(m_n - m_nAt); }

private:
    const uint8_t* m_p;
    std::size_t m_n, m_nAt = 0;
};

// A text not in the table gives the table's size, which Decode's modulo wraps to entry 0: 7 % 7
// picks "Comma".
std::size_t IndexOf(const std::vector<std::string>& table, const std::string& text)
{
    return static_cast<std::size_t>(std::find(table.begin(), table.end(), text) - table.begin());
}

}  // namespace

CFuzzInput CFuzzInput::Decode(const uint8_t* pData, std::size_t nSize)
{
    CReader in(pData, nSize);
    CFuzzInput c;
    c.fieldChoice = FIELD_CHOICES[in.Byte() % FIELD_CHOICES.size()];
    c.recordChoice = RECORD_CHOICES[in.Byte() % RECORD_CHOICES.size()];
    c.fieldOther = in.Bytes(in.Byte() % (MAX_OTHER + 1));
    c.recordOther = in.Bytes(in.Byte() % (MAX_OTHER + 1));
    const int nMaps = 1 + in.Byte() % MAX_MAPS;
    for (int m = 0; m < nMaps; ++m) {
        // Read in its own statement because the evaluation order of two Byte() calls in one
        // argument list is unspecified.
        const int nField = FIRST_FIELD + in.Byte() % FIELDS;
        c.maps.emplace_back(nField, NAMES[in.Byte() % NAMES.size()]);
    }
    c.nCancel = in.Byte() % CANCELS - 1;
    c.file = in.Rest();
    return c;
}

std::string CFuzzInput::Encode() const
{
    std::string out;
    const auto put = [&](std::size_t n) { out += static_cast<char>(n); };
    put(IndexOf(FIELD_CHOICES, fieldChoice));
    put(IndexOf(RECORD_CHOICES, recordChoice));
    for (const std::string* pOther : {&fieldOther, &recordOther}) {
        // Capped before it is written, so the length byte matches the bytes that follow.
        const std::size_t nLen = std::min<std::size_t>(pOther->size(), MAX_OTHER);
        put(nLen);
        out += pOther->substr(0, nLen);
    }
    std::vector<std::pair<int, std::string>> written(maps.begin(),
                                                     maps.begin() + std::min<std::size_t>(maps.size(), MAX_MAPS));
    // Decode reads at least one mapping, and the count is stored less one, which zero would
    // underflow.
    if (written.empty())
        written.emplace_back(1, NAMES[0]);
    put(written.size() - 1);
    for (const auto& [nField, strName] : written) {
        // Field 2 is written as 5 and read back as -3 + 5; field 40 is clamped to 33 and comes
        // back as 30.
        put(static_cast<std::size_t>(std::clamp(nField - FIRST_FIELD, 0, FIELDS - 1)));
        put(IndexOf(NAMES, strName));
    }
    put(static_cast<std::size_t>(std::clamp(nCancel + 1, 0, CANCELS - 1)));
    // The file needs no length, since Decode takes all remaining bytes as its content.
    return out + file;
}
