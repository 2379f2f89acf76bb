#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FieldRender.h"

namespace {

struct RENDER_CASE {
    std::string strIn;
    std::string strOut;  // as rendered with field delimiter "," and record delimiter CR LF
    bool bShort;         // RenderShort takes it where the processor has the wide step
};

const RENDER_CASE RENDER_CASES[] = {
    {"", "", true},
    {"plain", "plain", true},
    {"\"a, b\"", "a, b", true},
    {"\"He said \"\"hi\"\"\"", "He said hi", true},
    {"a & b", "a &amp; b", false},
    {"line\nnext", "line\r\nnext", false},
    {std::string("x\0y", 3), "xy", false},
    {"caf\xE9", "caf", false},
    {"a\rb", "a\rb", true},
    // Bytes to change on both sides of each 16-byte step.
    {"0123456789abcde&", "0123456789abcde&amp;", false},
    {"0123456789abcdef\"g\"", "0123456789abcdefg", true},
    {"0123456789abcdef0123456789abcde\n", "0123456789abcdef0123456789abcde\r\n", false},
    {"0123456789abcdef\"", "0123456789abcdef", true},
    {std::string(17, 'p'), std::string(17, 'p'), true},
    {std::string(32, 'p'), std::string(32, 'p'), true},
    {std::string(33, 'p'), std::string(33, 'p'), true},
    {std::string(64, 'p'), std::string(64, 'p'), true},
    {std::string(63, 'q') + "\"", std::string(63, 'q'), true},
    {"\"" + std::string(62, 'w') + "\"", std::string(62, 'w'), true},
    {std::string(70, 'z') + "&", std::string(70, 'z') + "&amp;", false},
    // Runs of NUL bytes, counted at once, with text and quotes around them.
    {std::string(100, '\0') + "x" + std::string(3, '\0'), "x", false},
    {"\"" + std::string(40, '\0') + "\"" + std::string(33, '\0') + ",", ",", false},
    // Runs of bytes above 127, left out at once, ended by text, a quote or the text's end.
    {std::string(100, '\xE9') + "x" + std::string(7, '\xC3') + "\"y\"" + std::string(9, '\x80'), "xy", false},
};

// The input followed by bytes that would change if they were read as text.
std::vector<char> Padded(const std::string& str)
{
    std::vector<char> bytes(str.begin(), str.end());
    bytes.insert(bytes.end(), CFieldRender::PAD, '&');
    return bytes;
}

TEST(FieldRender, RendersByTheByteRules)
{
    const CFieldRender render(",", "\r\n");
    for (const RENDER_CASE& c : RENDER_CASES) {
        SCOPED_TRACE(c.strIn);
        const std::vector<char> in = Padded(c.strIn);
        std::vector<char> out(CFieldRender::MaxOutput(c.strIn.size()));
        bool bQuoted = false;
        const char* pEnd = render.Render(in.data(), in.data() + c.strIn.size(), bQuoted, out.data());
        EXPECT_EQ(std::string(static_cast<const char*>(out.data()), pEnd), c.strOut);
    }
}

// What a text leaves out is counted whatever way it goes: rendered, tested for text, or counted
// as a text that shows nothing. A delimiter that starts with NUL, or with a byte above 127,
// keeps its byte outside quotes.
TEST(FieldRender, LeftOutRunsAreCounted)
{
    const std::string strZeros(70, '\0');
    const std::string strText = strZeros + "a\xE9" + strZeros;
    CTextFormat::LOSS loss;
    CFieldRender render(",", "\r\n");
    render.SetTextFormat(nullptr, &loss);
    const std::vector<char> in = Padded(strText);
    std::vector<char> out(CFieldRender::MaxOutput(strText.size()));
    bool bQuoted = false;
    const char* pEnd = render.Render(in.data(), in.data() + strText.size(), bQuoted, out.data());
    EXPECT_EQ(std::string(static_cast<const char*>(out.data()), pEnd), "a");
    EXPECT_EQ(loss.nNul, 140);
    EXPECT_EQ(loss.nBytes, 1);

    // Runs of bytes above 127 likewise, and a delimiter's first byte above 127 kept outside
    // quotes, within such a run.
    const std::string strHigh = std::string(70, '\xE9') + "\xA7\"\xA7\"" + std::string(9, '\xE9');
    const std::vector<char> high = Padded(strHigh);
    for (const char* pszField : {",", "\xA7"}) {
        SCOPED_TRACE(pszField);
        loss = {};
        CFieldRender highDelimiter(pszField, "\r\n");
        highDelimiter.SetTextFormat(nullptr, &loss);
        bQuoted = false;
        pEnd = highDelimiter.Render(high.data(), high.data() + strHigh.size(), bQuoted, out.data());
        const bool bRaw = pszField[0] != ',';
        EXPECT_EQ(std::string(static_cast<const char*>(out.data()), pEnd), bRaw ? "\xA7" : "");
        EXPECT_EQ(loss.nBytes, bRaw ? 80 : 81);
    }

    loss = {};
    bQuoted = false;
    EXPECT_FALSE(render.HasText(strZeros.data(), strZeros.data() + strZeros.size(), bQuoted));
    render.CountLeftOut(strZeros.data(), strZeros.data() + strZeros.size());
    EXPECT_EQ(loss.nNul, 70);

    const CFieldRender nulDelimiter(std::string(1, '\0'), "\r\n");
    const std::string strRaw = std::string(3, '\0') + "\"" + std::string(2, '\0') + "\"";
    const std::vector<char> raw = Padded(strRaw);
    bQuoted = false;
    pEnd = nulDelimiter.Render(raw.data(), raw.data() + strRaw.size(), bQuoted, out.data());
    EXPECT_EQ(std::string(static_cast<const char*>(out.data()), pEnd), std::string(3, '\0'));
    bQuoted = false;
    EXPECT_TRUE(nulDelimiter.HasText(strZeros.data(), strZeros.data() + strZeros.size(), bQuoted));
}

TEST(FieldRender, ShortStepAgreesWithRender)
{
    if (!CFieldRender::HasWide())
        GTEST_SKIP() << "no 64-byte vector step on this processor";
    const CFieldRender render(",", "\r\n");
    for (const RENDER_CASE& c : RENDER_CASES) {
        if (c.strIn.size() > CFieldRender::SHORT)
            continue;
        SCOPED_TRACE(c.strIn);
        const std::vector<char> in = Padded(c.strIn);
        std::vector<char> out(CFieldRender::MaxOutput(c.strIn.size()));
        const char* pEnd = render.RenderShort(in.data(), c.strIn.size(), out.data());
        ASSERT_EQ(pEnd != nullptr, c.bShort);
        if (pEnd) {
            EXPECT_EQ(std::string(static_cast<const char*>(out.data()), pEnd), c.strOut);
        }
    }
}

// Any processor: a text of at most PLAIN_SHORT bytes is taken exactly when it renders as it stands.
TEST(FieldRender, PlainShortStepTakesOnlyPlainTexts)
{
    const CFieldRender render(",", "\r\n");
    for (const RENDER_CASE& c : RENDER_CASES) {
        SCOPED_TRACE(c.strIn);
        const std::vector<char> in = Padded(c.strIn);
        std::vector<char> out(CFieldRender::MaxOutput(c.strIn.size()));
        const char* pEnd = render.RenderPlainShort(in.data(), c.strIn.size(), out.data());
        ASSERT_EQ(pEnd != nullptr, c.strIn.size() <= CFieldRender::PLAIN_SHORT && c.strOut == c.strIn);
        if (pEnd) {
            EXPECT_EQ(std::string(static_cast<const char*>(out.data()), pEnd), c.strOut);
        }
    }
}

}  // namespace
