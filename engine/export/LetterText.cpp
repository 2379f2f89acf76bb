/*
 * Renders raw bytes in blocks of at most 65536 and passes each block's text to the writer before
 * the next is rendered. Begin, the Add calls and End together make one text.
 */
#include "LetterText.h"

#include <algorithm>

#include "DocumentWriter.h"

namespace {

constexpr std::size_t BLOCK = 1 << 16;  // input bytes rendered before their text is written

}  // namespace

void CLetterText::Begin(bool bBlank)
{
    m_text.clear();
    m_bQuoted = false;
    m_render.BeginText();
    m_bBlank = bBlank;
    m_bAfterCr = false;
}

void CLetterText::Add(const char* p, std::size_t n)
{
    for (std::size_t nAt = 0; nAt < n; nAt += BLOCK) {
        const std::size_t nBlock = std::min(n - nAt, BLOCK);
        m_render.RenderPlain(p + nAt, p + nAt + nBlock, m_bQuoted, m_high, m_text);
        Show();
    }
}

void CLetterText::End()
{
    m_render.EndPlain(m_high, m_text);
    Show();
}

void CLetterText::Show()
{
    if (m_text.empty())
        return;
    if (m_bBlank)
        m_writer.Blank();
    m_bBlank = false;
    m_writer.Text(m_text, m_bAfterCr);
    // Kept for the next Text call, as m_text is emptied here.
    m_bAfterCr = m_text.back() == '\r';
    m_text.clear();
}
