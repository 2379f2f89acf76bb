/*
 * Turns a file's raw bytes into the text to be read from it. The constructor strips a UTF-8 mark
 * first, then settles the byte order of UTF-16 by its mark or by counting NUL bytes, and hands the
 * bytes to FromUtf16. That walks the 16-bit units and appends each character through AppendUtf8.
 * Where no byte order is settled, the text stays the file's bytes.
 */
#include "ReferenceText.h"

#include <algorithm>

namespace {

// The size of c picks the sequence length, and each following byte carries six bits: 0x20ac takes
// the three-byte form and gives e2 82 ac.
void AppendUtf8(std::string& out, unsigned long c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

}  // namespace

CReferenceText::CReferenceText(const std::string& file, bool bDecodesUtf16)
{
    text = file;
    if (file.rfind("\xef\xbb\xbf", 0) == 0) {
        text = file.substr(3);
        return;
    }
    if (!bDecodesUtf16)
        return;
    int order = -1;  // 0: little-endian, 1: big-endian
    std::size_t start = 0;
    if (file.rfind("\xff\xfe", 0) == 0 || file.rfind("\xfe\xff", 0) == 0) {
        order = file[0] == '\xff' ? 0 : 1;
        start = 2;
    } else {
        // Only whole units are sampled, at most 2048 of them, so an odd last byte is not read
        // here.
        const std::size_t units = std::min<std::size_t>(file.size(), 4096) / 2;
        std::size_t zeros[2] = {0, 0};
        for (std::size_t k = 0; k < units; ++k) {
            const bool low = file[2 * k] == 0, high = file[2 * k + 1] == 0;
            // Two NULs in one unit are U+0000 in either byte order, so the file is not taken for
            // text and its bytes are kept.
            if (low && high)
                return;
            zeros[0] += low;
            zeros[1] += high;
        }
        // NULs at one parity in half the units or more, hardly any at the other, and the units
        // text: no control character but tab, line ends and form feed, surrogates in pairs.
        const auto text = [&](bool big) {
            for (std::size_t k = 0; k < units; ++k) {
                const auto at = [&](std::size_t j) {
                    const unsigned a = static_cast<unsigned char>(file[2 * j]), b = static_cast<unsigned char>(file[2 * j + 1]);
                    return big ? a << 8 | b : b << 8 | a;
                };
                const unsigned u = at(k);
                if ((u < 0x20 && u != 9 && u != 10 && u != 13 && u != 12) || (u >= 0xdc00 && u <= 0xdfff))
                    return false;
                // A high surrogate in the sample's last unit passes, since its partner may lie
                // beyond the sample.
                if (u >= 0xd800 && u <= 0xdbff && k + 1 < units) {
                    if (at(k + 1) < 0xdc00 || at(k + 1) > 0xdfff)
                        return false;
                    ++k;
                }
            }
            return true;
        };
        // With 50 NULs at odd places, up to 100 units pass and at most one NUL may stand at an
        // even place.
        if (zeros[1] >= 4 && zeros[1] * 2 >= units && zeros[0] * 32 <= zeros[1] && text(false))
            order = 0;
        else if (zeros[0] >= 4 && zeros[0] * 2 >= units && zeros[1] * 32 <= zeros[0] && text(true))
            order = 1;
    }
    if (order < 0)
        return;
    text = FromUtf16(file, start, order == 1);
    fromUtf16 = true;
}

std::string CReferenceText::FromUtf16(const std::string& file, std::size_t start, bool bigEndian)
{
    std::string out;
    const auto unit = [&](std::size_t at) {
        const unsigned a = static_cast<unsigned char>(file[at]), b = static_cast<unsigned char>(file[at + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    std::size_t at = start;
    for (; at + 1 < file.size(); at += 2) {
        const unsigned u = unit(at);
        // The pair d83d de00 gives 0x10000 + 0xf400 + 0x200 = 0x1f600; the extra step of two then
        // passes its second half.
        if (u >= 0xd800 && u < 0xdc00 && at + 3 < file.size() && unit(at + 2) >= 0xdc00 && unit(at + 2) < 0xe000) {
            AppendUtf8(out, 0x10000 + ((u - 0xd800) << 10) + (unit(at + 2) - 0xdc00));
            at += 2;
        } else {
            AppendUtf8(out, u >= 0xd800 && u < 0xe000 ? 0xfffd : u);  // a lone surrogate
        }
    }
    if (at < file.size())
        AppendUtf8(out, 0xfffd);  // an odd last byte
    return out;
}
