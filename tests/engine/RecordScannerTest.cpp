/*
 * Tests CRecordScanner on its own, without a window: it reads a stream in chunks, counts the
 * records, and tells a sink the fields of the wanted record and, if asked, of a second one. A
 * logging sink turns the calls into short strings, so a test can compare the whole order of events
 * at once. The later tests cover stopping early, text converted across reads, a pass that is
 * abandoned and a stream that cannot seek. In all of them the options are set on the scanner
 * before the scan, and the result carries the counts, the loss or the error.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "RecordScanner.h"
#include "engine/TempFile.h"

namespace {

// Every event of a pass as "record.field=text", "/" after a record-end field, "$" at the end.
class CEventLog : public CScanSink {
public:
    void OnFieldEnd(int64_t nRecord, int64_t nField, std::string_view text, bool bRecordEnd) override
    {
        Log(nRecord, nField, text, bRecordEnd ? "/" : "");
    }
    void OnEndOfFile(int64_t nRecord, int64_t nField, std::string_view text) override
    {
        Log(nRecord, nField, text, "$");
    }
    std::vector<std::string> m_events;

private:
    void Log(int64_t nRecord, int64_t nField, std::string_view text, const char* pszEnd)
    {
        // A text of more than 12 bytes is logged by its length, as "len16383", which keeps
        // failures readable but does not check its content. The event owns its string, so nothing
        // of the view is kept after the call.
        m_events.push_back(std::to_string(nRecord) + "." + std::to_string(nField) + "=" +
                           std::string(text.size() > 12 ? "len" + std::to_string(text.size()) : text) +
                           pszEnd);
    }
};

struct RUN {
    SCAN_RESULT result;
    std::vector<std::string> events;
};

// Runs one pass over the bytes with comma and CR LF as delimiters. An nSecond of 0 asks for no
// second record. The events are returned by value, since the log and the file end with this
// function.
RUN Scan(const std::string& bytes, int nRecord, int nSecond, size_t nLimit, size_t nChunk)
{
    CTempFile file(bytes);
    FILE* pFile = std::fopen(file.Path().c_str(), "rb");
    CRecordScanner scanner(",", "\r\n");
    scanner.SetSecondRecord(nSecond);
    scanner.SetTextLimit(nLimit);
    scanner.SetChunkSize(nChunk);
    CEventLog log;
    const SCAN_RESULT result = scanner.Scan(pFile, nRecord, log);
    std::fclose(pFile);
    return {result, log.m_events};
}

}  // namespace

TEST(RecordScanner, SecondRecordAndWholeTexts)
{
    const std::string longField(MAX_FIELD_TEXT + 7, 'w');
    // The field count is that of nRecord alone and leaves out a field closed by the file's end:
    // "f" as record 3 gives 0, and "x...,y" gives 1. When the file ends with a delimiter, no
    // further record is counted; the end is told as an empty field after the last, "2.3=$". The
    // long field has 1 + 16383 + 7 = 16391 bytes, cut to 16383 under the limit. Record 1 comes
    // first in the events even when it is the second record asked for.
    const struct {
        const char* pszWhat;
        std::string bytes;
        int nRecord, nSecond;
        size_t nLimit;
        int nRecords, nFields;
        std::vector<std::string> events;
    } cases[] = {
        {"one record", "a,b\r\nc,d,e\r\nf", 2, 0, MAX_FIELD_TEXT, 3, 3, {"2.1=c", "2.2=d", "2.3=e/"}},
        {"and record 1", "a,b\r\nc,d,e\r\nf", 2, 1, MAX_FIELD_TEXT, 3, 3,
         {"1.1=a", "1.2=b/", "2.1=c", "2.2=d", "2.3=e/"}},
        {"last and first", "a,b\r\nc,d,e\r\nf", 3, 1, MAX_FIELD_TEXT, 3, 0, {"1.1=a", "1.2=b/", "3.1=f$"}},
        {"delimiter ends the file", "a\r\nb,c\r\n", 2, 1, MAX_FIELD_TEXT, 2, 2,
         {"1.1=a/", "2.1=b", "2.2=c/", "2.3=$"}},
        {"cut text", "x" + longField + ",y", 1, 0, MAX_FIELD_TEXT, 1, 1, {"1.1=len16383", "1.2=y$"}},
        {"whole text", "x" + longField + ",y", 1, 0, CRecordScanner::WHOLE_TEXT, 1, 1,
         {"1.1=len16391", "1.2=y$"}},
    };
    for (const auto& c : cases) {
        for (size_t nChunk : {size_t{1}, size_t{5}, size_t{64}, SCAN_READ}) {
            SCOPED_TRACE(std::string(c.pszWhat) + ", chunk " + std::to_string(nChunk));
            const RUN run = Scan(c.bytes, c.nRecord, c.nSecond, c.nLimit, nChunk);
            EXPECT_EQ(run.result.nRecordCount, c.nRecords);
            EXPECT_EQ(run.result.nFieldCount, c.nFields);
            EXPECT_EQ(run.events, c.events);
        }
    }
}

TEST(RecordScanner, BoundsIndependentOfSplit)
{
    // The false cases are those where splitting fields could change where records end: the field
    // delimiter equals the record delimiter, contains it as "x;" does with ";", or holds a quote.
    // Sharing only the LF, as "|\n" does with CR LF, changes nothing, and neither does an empty
    // delimiter on one side.
    const struct {
        const char* pszField;
        const char* pszRecord;
        bool bIndependent;
    } cases[] = {{",", "\r\n", true}, {"", "\r\n", true}, {",", "", true}, {"\r\n", "\r\n", false},
                 {"a\"", ";", false}, {"x;", ";", false}, {"|\n", "\r\n", true}, {"\t", "\t", false}};
    for (const auto& c : cases)
        EXPECT_EQ(CRecordScanner(c.pszField, c.pszRecord).BoundsIndependentOfSplit(), c.bIndependent)
            << c.pszField;
}

// Dense short records counted many to a block: every record, split alone or with record 1, with
// and without stopping after it, lands on the right record, for one-byte, two-byte and
// repeated-byte record delimiters; quoted fields hold the delimiter and a block's worth of text.
TEST(RecordScanner, DenseRecordsSplitAtEveryRecord)
{
    for (const std::string delim : {"\n", "\r\n", "\n\r", "\r\r", "|;"}) {
        const int nRecords = 150;
        std::string bytes;
        // One slot more than there are records, so that fields[r] is record r and index 0 stays
        // empty.
        std::vector<std::vector<std::string>> fields(nRecords + 1);
        for (int r = 1; r <= nRecords; ++r) {
            // The second field has 0 to 10 letters: 7 for record 1, 3 for record 2 and none for
            // record 11. Record lengths therefore vary, and the record ends fall at shifting
            // places within the blocks.
            fields[r] = {std::to_string(r), std::string(static_cast<size_t>(r * 7 % 11), 'x')};
            bytes += fields[r][0] + "," + fields[r][1];
            // Every fifth record gets a quoted third field with 60, 30 or 0 letters after the
            // delimiter, for records 5, 10 and 15 and so on in turn. The file holds the quotes and
            // the expected text does not; a delimiter counted inside them would shift every later
            // record number.
            if (r % 5 == 0) {
                const std::string quoted = "q" + delim + std::string(static_cast<size_t>(r % 3 * 30), 'y');
                bytes += ",\"" + quoted + "\"";
                fields[r].push_back(quoted);
            }
            bytes += delim;
        }
        CTempFile file(bytes);
        // Builds the events in the same form as CEventLog, including the change to a length above
        // 12 bytes. The last field always takes "/", because every record in the file ends with
        // the delimiter.
        const auto expected = [&](int r) {
            std::vector<std::string> events;
            for (size_t f = 0; f < fields[r].size(); ++f) {
                const std::string& text = fields[r][f];
                events.push_back(std::to_string(r) + "." + std::to_string(f + 1) + "=" +
                                 (text.size() > 12 ? "len" + std::to_string(text.size()) : text) +
                                 (f + 1 == fields[r].size() ? "/" : ""));
            }
            return events;
        };
        for (int r = 1; r <= nRecords; ++r) {
            for (const bool bStop : {false, true}) {
                for (const int nSecond : {0, 1}) {
                    SCOPED_TRACE("delimiter " + std::to_string(delim.size()) + " bytes " + delim + ", record " +
                                 std::to_string(r) + (bStop ? ", stop" : "") + (nSecond ? ", and 1" : ""));
                    // The file is opened anew for each scan, so that no position is carried over
                    // from the one before.
                    FILE* pFile = std::fopen(file.Path().c_str(), "rb");
                    CRecordScanner scanner(",", delim.c_str());
                    scanner.SetStopAfterSplit(bStop);
                    scanner.SetSecondRecord(nSecond);
                    CEventLog log;
                    const SCAN_RESULT result = scanner.Scan(pFile, r, log);
                    std::fclose(pFile);
                    // When the wanted record is itself record 1, asking for it as the second
                    // record too must not report it twice.
                    std::vector<std::string> events = nSecond && r > 1 ? expected(1) : std::vector<std::string>{};
                    for (const std::string& event : expected(r))
                        events.push_back(event);
                    // After the last record the sink is also told of the file's end, as an empty
                    // field one past the last. Record 150 has three fields, which gives "150.4=$",
                    // with or without the stop.
                    if (r == nRecords)
                        events.push_back(std::to_string(r) + "." + std::to_string(fields[r].size() + 1) + "=$");
                    EXPECT_EQ(log.m_events, events);
                    // Stopping after an earlier record leaves the rest of the file unread, so
                    // there is no count to give. In the last record the scan reaches the end
                    // anyway and knows all 150.
                    EXPECT_EQ(result.nRecordCount, bStop && r < nRecords ? CRecordScanner::UNCOUNTED : nRecords);
                }
            }
        }
    }
}

// A preview of a field with a long run of letters shows the whole run's plain form and counts
// what the whole run loses, whatever the reads' size: the run goes to the transliterator in
// parts as the reads bring it.
TEST(RecordScanner, LongRunOfLettersShowsWhatTheWholeRunGives)
{
    if (!CTextFormat::Available())
        GTEST_SKIP() << "built without ICU";
    std::string run;
    // One round is 13 bytes, so 15385 rounds make 200005. The small tsu takes its sound from the
    // letter after it, so a part that ended between the two would give another text than the whole
    // run does. The lone \xc3 is a sequence cut short, which has to be counted as a loss.
    while (run.size() < 200000)
        run += "\xd0\x94\xe3\x83\x83\xe3\x82\xab\xf0\x9f\x98\x80\xc3";  // D, tsu ka, an emoji, a cut sequence
    CTextFormat format(TEXT_FORMAT::UTF8);
    std::string plain;
    CTextFormat::LOSS loss;
    // The reference: the whole run converted in a single call, with its loss. The scan must arrive
    // at the same text and the same numbers from its parts.
    format.AppendPlain(run, plain, loss);
    CTempFile file("x,a" + run + "b,y\r\n");
    // Reads of 7 bytes against rounds of 13 put a boundary at every place within a round, between
    // letters and inside them. Reads of 65536 bytes spread the run over four reads.
    for (const size_t nChunk : {size_t{7}, size_t{1} << 16}) {
        SCOPED_TRACE("reads of " + std::to_string(nChunk));
        // This sink keeps the texts themselves, since the event log would reduce a long one to its
        // length.
        class CTexts : public CScanSink {
        public:
            void OnFieldEnd(int64_t, int64_t, std::string_view text, bool) override { m_texts.emplace_back(text); }
            void OnEndOfFile(int64_t, int64_t, std::string_view) override {}
            std::vector<std::string> m_texts;
        } texts;
        FILE* pFile = std::fopen(file.Path().c_str(), "rb");
        CRecordScanner scanner(",", "\r\n");
        scanner.SetChunkSize(nChunk);
        // Without this the field would be cut at the default limit and could not equal the whole
        // run's plain form.
        scanner.SetTextLimit(CRecordScanner::WHOLE_TEXT);
        scanner.SetTextFormat(&format);
        const SCAN_RESULT result = scanner.Scan(pFile, 1, texts);
        std::fclose(pFile);
        ASSERT_EQ(texts.m_texts.size(), 3u);
        EXPECT_TRUE(texts.m_texts[1] == "a" + plain + "b");
        // The other letters in the file are ASCII and lose nothing, so the totals must be those of
        // the run alone.
        EXPECT_EQ(result.loss.nBytes, loss.nBytes);
        EXPECT_EQ(result.loss.nCharacters, loss.nCharacters);
    }
}

// The abandon check is asked after each read: the pass ends there, its count left open, having
// read no further.
TEST(RecordScanner, AbandonCheckEndsThePassUncounted)
{
    std::string bytes;
    while (bytes.size() < 64 * 1024)
        bytes += "a,b\r\n";
    CTempFile file(bytes);
    // The check answers true on the call with this number: at 3, three reads of 1024 bytes are
    // done and nBytes is 3072. The counter is raised before it is compared and so never equals 0,
    // which makes 0 the case that runs to the end.
    for (const int nAbandonAt : {1, 3, 0}) {
        SCOPED_TRACE(nAbandonAt);
        FILE* pFile = std::fopen(file.Path().c_str(), "rb");
        CRecordScanner scanner(",", "\r\n");
        scanner.SetChunkSize(1024);
        int nAsked = 0;
        scanner.SetAbandonCheck([&] { return ++nAsked == nAbandonAt; });
        CEventLog log;
        const SCAN_RESULT result = scanner.Scan(pFile, 1, log);
        std::fclose(pFile);
        EXPECT_EQ(result.bAbandoned, nAbandonAt != 0);
        if (nAbandonAt != 0) {
            EXPECT_EQ(result.nRecordCount, CRecordScanner::UNCOUNTED);
            EXPECT_EQ(result.nBytes, 1024u * nAbandonAt);
        } else {
            // Each record is the 5 bytes "a,b\r\n". The loop above stops at 65540 bytes, which
            // makes 13108 records.
            EXPECT_EQ(result.nRecordCount, static_cast<int64_t>(bytes.size() / 5));
        }
        EXPECT_EQ(result.nFieldCount, 2);  // record 1 was split within the first read
    }
}

// A stream that cannot seek (a pipe) cannot be read from the import's start: the pass reports
// the seek's error, reads nothing and tells the sink nothing, rather than count from wherever
// the stream stood.
TEST(RecordScanner, ASeekThatFailsIsTheReadError)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Ten bytes fit in the pipe's buffer, so the write does not wait for a reader. The writing end
    // is closed before the scan, so a read would meet the end of the data and not block the test.
    ASSERT_EQ(::write(fds[1], "a,b\r\nc,d\r\n", 10), 10);
    ::close(fds[1]);
    FILE* pFile = ::fdopen(fds[0], "rb");
    CEventLog log;
    const SCAN_RESULT result = CRecordScanner(",", "\r\n").ScanFrom(pFile, 0, 1, log);
    std::fclose(pFile);
    // ESPIPE is what a seek on a pipe gives. The data was there to be read, so zero bytes and an
    // empty log show that the pass ended at the seek.
    EXPECT_EQ(result.nReadErrno, ESPIPE);
    EXPECT_EQ(result.nBytes, 0u);
    EXPECT_TRUE(log.m_events.empty());
}
