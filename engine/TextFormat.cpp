/*
 * Turns runs of bytes above 127 into plain ASCII through the letters module, or counts them as
 * lost when the format is ASCII or the module cannot be used. AppendPlain takes whole runs and
 * remembers short ones. FeedRun and EndRun take a run in pieces, with its decoding state in a RUN.
 * Calls change the shared cache, so one object must not serve two threads at once.
 */
#include "TextFormat.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "LetterModule.h"

namespace {

constexpr std::size_t CACHE_ENTRIES = 4096;  // runs remembered; names and words repeat
constexpr std::size_t CACHE_LONGEST = 256;   // bytes of the longest run remembered

struct PLAIN {
    std::string text;  // already with "&amp;"
    CTextFormat::LOSS loss;
};

}  // namespace

struct CTextFormat::CACHE {
    const CLetterModule* pModule = nullptr;
    // Owned here and closed by the destructor; it is set only when pModule is too.
    void* pLetters = nullptr;  // the module's transliterator, once made
    bool bTried = false;
    std::unordered_map<std::string, PLAIN> runs;
};

CTextFormat::CTextFormat(TEXT_FORMAT format) : m_format(format), m_pCache(std::make_unique<CACHE>()) {}

CTextFormat::~CTextFormat()
{
    if (m_pCache->pLetters)
        m_pCache->pModule->Close(m_pCache->pLetters);
}

// A RUN keeps no module pointer of its own, so it asks for the module again to close its stream.
CTextFormat::RUN::~RUN()
{
    if (pStream)
        CLetterModule::Get()->CloseStream(pStream);
}

bool CTextFormat::Ready()
{
    if (KeepsLetters() && !m_pCache->bTried) {
        // Made at the first letter to keep: it takes a while, and a plain ASCII file needs none.
        m_pCache->bTried = true;
        m_pCache->pModule = CLetterModule::Get();
        m_pCache->pLetters = m_pCache->pModule ? m_pCache->pModule->Open() : nullptr;
    }
    return m_pCache->pLetters != nullptr;
}

void CTextFormat::FeedRun(RUN& run, bool bEnd, std::string& out, LOSS& loss)
{
    // The stream is opened with the first piece and kept for later runs of the same RUN.
    if (Ready() && !run.pStream)
        run.pStream = m_pCache->pModule->OpenStream();
    if (run.pStream)
        m_pCache->pModule->Feed(m_pCache->pLetters, run.pStream, m_format == TEXT_FORMAT::UTF8, run.held, bEnd, out,
                                loss.nBytes, loss.nCharacters);
    else
        loss.nBytes += static_cast<int64_t>(run.held.size());
    run.held.clear();
    // True while a run is open in the stream, which tells EndRun that it has to be finished there.
    run.bFed = !bEnd;
}

void CTextFormat::EndRun(RUN& run, std::string& out, LOSS& loss)
{
    // A run already fed must be ended in its stream, even with nothing held. One that never left
    // held goes through AppendPlain and so gains from the cache.
    if (run.bFed) {
        FeedRun(run, true, out, loss);
    } else if (!run.held.empty()) {
        AppendPlain(run.held, out, loss);
        run.held.clear();
    }
}

void CTextFormat::AppendPlain(std::string_view run, std::string& out, LOSS& loss)
{
    if (!Ready()) {
        loss.nBytes += static_cast<int64_t>(run.size());
        return;
    }
    const bool bUtf8 = m_format == TEXT_FORMAT::UTF8;
    // Long runs bypass the cache, which keeps its keys to 256 bytes each.
    if (run.size() > CACHE_LONGEST) {
        m_pCache->pModule->Plain(m_pCache->pLetters, bUtf8, run, out, loss.nBytes, loss.nCharacters);
        return;
    }
    auto it = m_pCache->runs.find(std::string(run));
    if (it == m_pCache->runs.end()) {
        // A full cache is emptied as a whole, which needs no record of which runs were used last.
        if (m_pCache->runs.size() >= CACHE_ENTRIES)
            m_pCache->runs.clear();
        // The loss is counted from zero, so the entry holds this run's share alone. It is added at
        // each use: a run losing 1 character and met three times adds 3.
        PLAIN plain;
        m_pCache->pModule->Plain(m_pCache->pLetters, bUtf8, run, plain.text, plain.loss.nBytes,
                                 plain.loss.nCharacters);
        it = m_pCache->runs.emplace(std::string(run), std::move(plain)).first;
    }
    out += it->second.text;
    loss.nBytes += it->second.loss.nBytes;
    loss.nCharacters += it->second.loss.nCharacters;
}

// An unknown name leaves format as it was.
bool CTextFormat::FromName(const std::string& strName, TEXT_FORMAT& format)
{
    std::string strLower = strName;
    std::transform(strLower.begin(), strLower.end(), strLower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (strLower == "ascii")
        format = TEXT_FORMAT::ASCII;
    else if (strLower == "utf-8" || strLower == "utf8")
        format = TEXT_FORMAT::UTF8;
    else if (strLower == "windows-1252" || strLower == "cp1252")
        format = TEXT_FORMAT::WINDOWS_1252;
    else
        return false;
    return true;
}

// Tells only that the module loads; Ready can still fail to open a transliterator.
bool CTextFormat::Available()
{
    return CLetterModule::Get() != nullptr;
}
