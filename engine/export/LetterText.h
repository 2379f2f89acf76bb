#pragma once

#include <cstddef>
#include <string>

#include "FieldRender.h"
#include "TextFormat.h"

class CDocumentWriter;

// A field's text in a text format that keeps letters, written as it is rendered: the caller gives
// the raw bytes block by block, and each block's plain text goes to the writer at once, so no
// text is held whole. The blank before the text goes out with its first byte, and not at all for
// a text that shows nothing. The render and the writer are not owned and must outlive it.
class CLetterText {
public:
    CLetterText(const CFieldRender& render, CDocumentWriter& writer) : m_render(render), m_writer(writer) {}

    // Starts a text (outside quotes), after one blank when bBlank.
    void Begin(bool bBlank);
    // Renders and writes the next n bytes of the text.
    void Add(const char* p, std::size_t n);
    // Writes what the text's last run of letters leaves.
    void End();

private:
    void Show();

    const CFieldRender& m_render;
    CDocumentWriter& m_writer;
    std::string m_text;        // rendered, not yet written
    CTextFormat::RUN m_high;   // a run of bytes above 127 not yet ended
    bool m_bQuoted = false;
    bool m_bBlank = false;     // a blank is still to go before the first byte
    bool m_bAfterCr = false;   // the text written so far ends in CR
};
