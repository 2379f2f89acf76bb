#include "LetterModule.h"

#ifdef QF_HAVE_ICU
#include "letters/PlainLetters.h"
#endif

const CLetterModule* CLetterModule::Get()
{
#ifdef QF_HAVE_ICU
    static const CLetterModule module;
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
#ifdef QF_HAVE_ICU

namespace {

void AppendTo(void* pOut, const char* p, std::size_t n)
{
    static_cast<std::string*>(pOut)->append(p, n);
}

}  // namespace

void* CLetterModule::Open() const { return qf_letters_open(); }

void CLetterModule::Close(void* pLetters) const { qf_letters_close(pLetters); }

void CLetterModule::Plain(void* pLetters, bool bUtf8, std::string_view run, std::string& out, int64_t& nBytes,
                          int64_t& nCharacters) const
{
    qf_letters_plain(pLetters, bUtf8 ? 1 : 0, run.data(), run.size(), AppendTo, &out, &nBytes, &nCharacters);
}

void CLetterModule::LetterAlone(void* pLetters, uint32_t c, std::string& out, int64_t& nCharacters) const
{
    qf_letters_solo(pLetters, c, AppendTo, &out, &nCharacters);
}

int CLetterModule::JoinKind(void* pLetters, uint32_t a, uint32_t b) const { return qf_letters_join(pLetters, a, b); }

uint32_t CLetterModule::Cp1252(unsigned char b) const { return qf_letters_cp1252(b); }

void* CLetterModule::OpenStream() const { return qf_letters_stream_open(); }

void CLetterModule::CloseStream(void* pStream) const { qf_letters_stream_close(pStream); }

void CLetterModule::FeedRun(void* pLetters, void* pStream, bool bUtf8, std::string_view part, bool bEnd,
                         std::string& out, int64_t& nBytes, int64_t& nCharacters) const
{
    qf_letters_feed(pLetters, pStream, bUtf8 ? 1 : 0, part.data(), part.size(), bEnd ? 1 : 0, AppendTo, &out, &nBytes,
                    &nCharacters);
}

void* CLetterModule::OpenWide(bool bBigEndian) const { return qf_wide_open(bBigEndian ? 1 : 0); }

void CLetterModule::CloseWide(void* pWide) const { qf_wide_close(pWide); }

bool CLetterModule::FeedWide(void* pWide, std::string_view part, bool bEnd, std::string& out) const
{
    return qf_wide_feed(pWide, part.data(), part.size(), bEnd ? 1 : 0, AppendTo, &out) == 0;
}

#else

// A build without ICU: Get() is null, so nothing calls these.
void* CLetterModule::Open() const { return nullptr; }
void CLetterModule::Close(void*) const {}
void CLetterModule::Plain(void*, bool, std::string_view, std::string&, int64_t&, int64_t&) const {}
void CLetterModule::LetterAlone(void*, uint32_t, std::string&, int64_t&) const {}
int CLetterModule::JoinKind(void*, uint32_t, uint32_t) const { return 0; }
uint32_t CLetterModule::Cp1252(unsigned char) const { return 0; }
void* CLetterModule::OpenStream() const { return nullptr; }
void CLetterModule::CloseStream(void*) const {}
void CLetterModule::FeedRun(void*, void*, bool, std::string_view, bool, std::string&, int64_t&, int64_t&) const {}
void* CLetterModule::OpenWide(bool) const { return nullptr; }
void CLetterModule::CloseWide(void*) const {}
bool CLetterModule::FeedWide(void*, std::string_view, bool, std::string&) const { return false; }

#endif
