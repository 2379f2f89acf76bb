#include "LetterModule.h"

#ifdef QF_HAVE_ICU
#include "letters/PlainLetters.h"
#endif

const CLetterModule* CLetterModule::Get()
{
    static const CLetterModule* pModule = Load();
    return pModule;
}

const CLetterModule* CLetterModule::Load()
{
#ifdef QF_HAVE_ICU
    static CLetterModule module;
    module.m_pOpen = qf_letters_open;
    module.m_pClose = qf_letters_close;
    module.m_pPlain = qf_letters_plain;
    module.m_pStreamOpen = qf_letters_stream_open;
    module.m_pStreamClose = qf_letters_stream_close;
    module.m_pFeed = qf_letters_feed;
    module.m_pSolo = qf_letters_solo;
    module.m_pJoin = qf_letters_join;
    module.m_pCp1252 = qf_letters_cp1252;
    module.m_pWideOpen = qf_wide_open;
    module.m_pWideClose = qf_wide_close;
    module.m_pWideFeed = qf_wide_feed;
    return &module;
#else
    return nullptr;
#endif
}

std::string CLetterModule::OpenFault() const
{
#ifdef QF_HAVE_ICU
    return qf_letters_fault();
#else
    return "this build reads only the ascii format";
#endif
}

namespace {

void AppendTo(void* pOut, const char* p, std::size_t n)
{
    static_cast<std::string*>(pOut)->append(p, n);
}

}  // namespace

void CLetterModule::Plain(void* pLetters, bool bUtf8, std::string_view run, std::string& out, int64_t& nBytes,
                          int64_t& nCharacters) const
{
    m_pPlain(pLetters, bUtf8 ? 1 : 0, run.data(), run.size(), AppendTo, &out, &nBytes, &nCharacters);
}

void CLetterModule::Feed(void* pLetters, void* pStream, bool bUtf8, std::string_view part, bool bEnd,
                         std::string& out, int64_t& nBytes, int64_t& nCharacters) const
{
    m_pFeed(pLetters, pStream, bUtf8 ? 1 : 0, part.data(), part.size(), bEnd ? 1 : 0, AppendTo, &out, &nBytes,
            &nCharacters);
}

bool CLetterModule::FeedWide(void* pWide, std::string_view part, bool bEnd, std::string& out) const
{
    return m_pWideFeed(pWide, part.data(), part.size(), bEnd ? 1 : 0, AppendTo, &out) == 0;
}

void CLetterModule::Solo(void* pLetters, uint32_t c, std::string& out, int64_t& nCharacters) const
{
    m_pSolo(pLetters, c, AppendTo, &out, &nCharacters);
}
