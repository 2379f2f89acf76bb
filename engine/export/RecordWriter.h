#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "DocumentWriter.h"
#include "FieldRender.h"
#include "LetterText.h"
#include "TextFormat.h"

// The field texts and joints of the bodies both exports write: a text held whole is rendered
// at one reserve of the document writer, a longer one or one with letters above 127 to keep
// piece by piece. The writer and the loss the texts count into are not owned and must
// outlive it.
class CRecordWriter {
public:
    // Input bytes rendered at one reserve of the writer.
    static constexpr std::size_t RENDER_BLOCK = std::size_t{1} << 16;
    // Joints are copied in pieces of this many bytes.
    static constexpr std::size_t COPY_STEP = 64;

    // The effective delimiters (a delimiter starting with the double quote counts as empty).
    CRecordWriter(const std::string& strFieldDelim, const std::string& strRecordDelim,
                  CDocumentWriter& writer, CTextFormat::LOSS& loss)
        : m_render(strFieldDelim, strRecordDelim), m_writer(writer), m_loss(loss)
    {
    }

    // How bytes above 127 are read (not owned); left out unless set.
    void SetTextFormat(CTextFormat& format) { m_render.SetTextFormat(&format, &m_loss); }
    const CFieldRender& Render() const { return m_render; }
    CFieldRender& Render() { return m_render; }

    // A text of n bytes (at most RENDER_BLOCK) held at p, written after one blank when bBlank;
    // the blank goes again when the text shows nothing. Returns the end of the text written,
    // pText its start; null, with nothing written or counted, when it holds letters above 127
    // to keep (WritePieces writes it then).
    char* WriteHeld(const char* p, std::size_t n, bool bBlank, char*& pText)
    {
        char* pStart = m_writer.Reserve(CFieldRender::MaxOutputAfterBlank(n));
        pText = pStart + (bBlank ? 1 : 0);
        *pStart = ' ';
        bool bQuoted = false;
        const CTextFormat::LOSS lossBefore = m_loss;
        m_render.BeginText();
        char* pEnd = m_render.Render(p, p + n, bQuoted, pText);
        if (m_render.TakeLetterSeen()) {
            m_writer.Commit(pStart);
            m_loss = lossBefore;
            return nullptr;
        }
        m_writer.Commit(pEnd == pText ? pStart : pEnd);
        return pEnd;
    }

    // A text given piece by piece, written after one blank when bBlank (none when it shows
    // nothing): forEach(fn) calls fn(p, n) on each piece in order until fn returns false, and
    // returns false on a read error, as this does. bText tells that the text shows something.
    template <class ForEach>
    bool WritePieces(ForEach forEach, bool bBlank, bool bText = false)
    {
        if (m_render.KeepsLetters()) {
            m_letterText.Begin(bBlank);
            const bool bRead = forEach([&](const char* p, std::size_t n) {
                m_letterText.Add(p, n);
                return true;
            });
            m_letterText.End();  // also after a read error: the next text starts a run of its own
            return bRead;
        }
        bool bQuoted = false;
        m_render.BeginText();
        if (!bText && !forEach([&](const char* p, std::size_t n) { return !(bText = m_render.HasText(p, p + n, bQuoted)); }))
            return false;
        if (!bText)
            return forEach([&](const char* p, std::size_t n) {
                m_render.CountLeftOut(p, p + n);
                return true;
            });
        if (bBlank)
            m_writer.Blank();
        bQuoted = false;
        m_render.BeginText();
        return forEach([&](const char* p, std::size_t n) {
            while (n > 0) {
                const std::size_t nBlock = std::min(n, RENDER_BLOCK);
                char* pOut = m_writer.Reserve(CFieldRender::MaxOutput(nBlock));
                m_writer.Commit(m_render.Render(p, p + nBlock, bQuoted, pOut));
                p += nBlock;
                n -= nBlock;
            }
            return true;
        });
    }

    // Copies a joint of nLen bytes at p to pOut in whole COPY_STEP pieces (both must have
    // room for them); returns the joint's end at pOut.
    static char* CopyJoint(char* pOut, const char* p, std::size_t nLen)
    {
        std::memcpy(pOut, p, COPY_STEP);
        for (std::size_t i = COPY_STEP; i < nLen; i += COPY_STEP)
            std::memcpy(pOut + i, p + i, COPY_STEP);
        return pOut + nLen;
    }

private:
    CFieldRender m_render;
    CDocumentWriter& m_writer;
    CTextFormat::LOSS& m_loss;
    CLetterText m_letterText{m_render, m_writer};
};

static_assert(CDocumentWriter::CanReserve(CDocumentWriter::RUN_BUFFER,
                                          CFieldRender::MaxOutputAfterBlank(CRecordWriter::RENDER_BLOCK)),
              "a render block's text fits an export's writer");
