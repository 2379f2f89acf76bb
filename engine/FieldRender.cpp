#include "FieldRender.h"

#include <cstring>

#include "ByteScan.h"

namespace {

int FirstByte(const std::string& strDelim)
{
    return strDelim.empty() || strDelim[0] == '"' ? -1 : static_cast<unsigned char>(strDelim[0]);
}

}  // namespace

CFieldRender::CFieldRender(const std::string& strFieldDelim, const std::string& strRecordDelim)
    : m_nFieldFirst(FirstByte(strFieldDelim)), m_nRecordFirst(FirstByte(strRecordDelim))
{
}

bool CFieldRender::IsRaw(unsigned char b, bool bQuoted) const
{
    // Outside quotes, a first delimiter byte whose delimiter did not match is kept as it is.
    return !bQuoted && (b == m_nFieldFirst || b == m_nRecordFirst);
}

char* CFieldRender::RenderByte(unsigned char b, bool& bQuoted, char* pOut) const
{
    if (b == '"') {
        bQuoted = !bQuoted;
    } else if (b == '\n') {
        *pOut++ = '\r';
        *pOut++ = '\n';
    } else if (IsRaw(b, bQuoted)) {
        *pOut++ = static_cast<char>(b);
    } else if (b == '&') {
        std::memcpy(pOut, "&amp;", 5);
        pOut += 5;
    } else if (b != 0 && b <= 127) {
        *pOut++ = static_cast<char>(b);
    }
    // Bytes above 127 and NUL bytes are left out.
    return pOut;
}

char* CFieldRender::Render(const char* p, const char* pEnd, bool& bQuoted, char* pOut) const
{
    while (p < pEnd) {
        const std::size_t nPlain = ByteScan::PlainRun(reinterpret_cast<const unsigned char*>(p),
                                                      static_cast<std::size_t>(pEnd - p), '\n', '\n');
        if (nPlain <= 16)
            std::memcpy(pOut, p, 16);  // the output has PAD bytes of room, the input PAD bytes more
        else
            std::memcpy(pOut, p, nPlain);
        pOut += nPlain;
        p += nPlain;
        if (p == pEnd)
            break;
        pOut = RenderByte(static_cast<unsigned char>(*p++), bQuoted, pOut);
    }
    return pOut;
}

bool CFieldRender::HasText(const char* p, const char* pEnd, bool& bQuoted) const
{
    for (; p < pEnd; ++p) {
        const unsigned char b = static_cast<unsigned char>(*p);
        if (b == '"')
            bQuoted = !bQuoted;
        else if ((b <= 127 && b != 0) || IsRaw(b, bQuoted))
            return true;
    }
    return false;
}
