#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "Dialect.h"

#include "Constants.h"
#include "CountMemo.h"
#include "FieldMap.h"
#include "ImportNotices.h"
#include "OutputFile.h"
#include "RecordScanner.h"
#include "RunInput.h"
#include "TextFormat.h"

class CConvertWindow;
class CDocumentWriter;
class CExportPlan;
class CPreviewTrail;
struct SCAN_RESULT;

// The conversion engine. It acts on the state of the window handed to it (counters, preview
// grid, mapping list, choice and path texts) and keeps only the import stream and the two
// delimiters itself. The window must outlive the converter.
class CDelimitedConverter {
public:
    explicit CDelimitedConverter(CConvertWindow& window);
    // Destroys every mapping record of the window's list, empties it and closes m_pFile.
    virtual ~CDelimitedConverter();

    CDelimitedConverter(const CDelimitedConverter&) = delete;
    CDelimitedConverter& operator=(const CDelimitedConverter&) = delete;

    // Delimiters from the window's choice texts and "Other" texts; during an export they stay
    // those the run began with.
    void UpdateDelimiters();
    // Enable the matching "Other" edit when the text is exactly "Other".
    void EnableFieldDelimOther(const std::string& strChoice);
    void EnableRecordDelimOther(const std::string& strChoice);

    // Takes ownership of pFile (may be null), closing the stream held before.
    // During an export the run keeps the stream it reads: a stream handed over then is closed at
    // once, and when it is another file than the run's, the run fails as the file changed.
    void SetImportFile(FILE* pFile);

    // The record scan: clamps the counters, reads the whole file, fills the grid.
    // Without an import file it shows the open error message and changes nothing. A read error
    // ends the scan as the end of the file would; ScanFailed() then tells it, with the reason
    // ("read error on '<path>': <reason>") in GetLastError().
    void LoadPreview();
    // The same scan where record nRecord is known to start at byte nOffset, outside quotes:
    // when the current record is nRecord or later, the records before it are not read again.
    void LoadPreviewFrom(int64_t nOffset, int64_t nRecord);
    // A fresh window's preview of record nRecord from field nFirst, read in one pass with the
    // scan of record 1 before it (CPreviewFill::ScanPair); false, with the window unchanged, where
    // that pass cannot be exact. The delimiters must be up to date. *pFirstRecordFields (when
    // given) gets the fields of record 1 ended by a delimiter.
    bool LoadPreviewPair(int64_t nRecord, int64_t nFirst, int64_t* pFirstRecordFields = nullptr);
    bool ScanFailed() const { return m_bScanFailed; }
    int64_t ClampCurrentRecord();
    int64_t ClampFirstField();
    // Bytes the scan reads at a time (0: the scanner's own size); tests set small values.
    void SetScanChunk(size_t nBytes) { m_nScanChunk = nBytes; }
    // How long a file must stand unchanged before a scan keeps its record count for the next
    // scans (see CCountMemo); tests set 0.
    void SetCountSettle(std::chrono::nanoseconds settle) { m_countMemo.SetSettle(settle); }

    // 1 and the record's id and type filled when its name is a catalogue name; else 0.
    int LookupFieldType(CFieldMap* pMap) const;

    // Inserts or replaces in place by field number; the list takes ownership. During an export
    // the list stays as the run found it: both leave it unchanged.
    void AddMapping(std::unique_ptr<CFieldMap> pMap);
    void CollectMappings();  // every named row becomes a record
    void ShowMappings();     // rewrites the twelve name texts from the list

    // The output document. OpenOutput returns the stream with the header written, or null
    // (the reason is then in GetLastError(), empty when a cancel came during the open). The
    // converter keeps the stream and ends it with the run. An existing file under a typed name
    // is replaced only by a kept run (see COutputFile).
    FILE* OpenOutput();
    // The command line names the document itself: strPath is then taken exactly as given, with
    // no name derived, and a stream pOut that it opened (standard output) is written instead
    // of any path, strPath only naming it in messages. The converter owns pOut from here on and
    // closes it with the run's output.
    void SetOutput(const std::string& strPath, FILE* pOut = nullptr);
    // A derived name comes from strImportPath instead of the Import From text (which may name
    // a copy of the file the user named).
    void DeriveOutputFrom(const std::string& strImportPath) { m_strDeriveFrom = strImportPath; }

    // How bytes above 127 are read by the scan and the export; ASCII (left out) unless set.
    void SetTextFormat(TEXT_FORMAT format);
    // The format decided by decide at the first byte above 127 the scan or the export reads
    // (see CTextFormat); kept across refreshes until SetTextFormat.
    void SetTextFormatFromFile(std::function<TEXT_FORMAT()> decide);
    CTextFormat& GetTextFormat() { return *m_pTextFormat; }
    // What the last scan found in the record it showed and in the file's shape. Reads the
    // file's start without moving the import stream.
    IMPORT_NOTICES PreviewNotices() const;
    // Why the last refresh found no import file with content: "cannot open import file '<path>':
    // <reason>", or that the file is empty (or changed, during a run).
    std::string ImportRefusal() const;
    // What the last Export found: what its texts left out, a quote left open, UTF-16. The
    // general path (delimiters holding a quote, or fields below 1) counts no losses.
    const IMPORT_NOTICES& GetNotices() const { return m_notices; }
    // The last scan's counts; set by every scan of the preview.
    const SCAN_RESULT& GetLastScan() const { return m_lastScan; }

    // Converts the whole import file: EXPORT_OK, EXPORT_FAILED (reason in GetLastError())
    // or EXPORT_CANCELLED. A failed run removes the document it created and leaves a file that
    // was under the name as it was; so does a cancelled one (OldFileKept), which under a new
    // name keeps what it wrote. Every read error fails the run, and so does an import file that
    // cannot be reopened, is replaced, grows, shrinks or is written while the run reads it.
    int Export();
    // The records the last Export wrote whole (of a cancelled run: those before the cancel).
    int64_t RecordsWritten() const { return m_nRecordsWritten; }
    bool IsExporting() const { return m_run.Active(); }

    // The check of a scan of the run's stream (a read error or a file that ended short fails
    // the run).
    void CheckRunScan(const SCAN_RESULT& result);

    // The reason of the last failed OpenOutput or Export, as one short line naming the path.
    const std::string& GetLastError() const { return m_strLastError; }
    // The path of the document the last OpenOutput opened.
    const std::string& GetOutputPath() const { return m_strOutputPath; }
    // Whether the last run was cancelled over an existing file, which it left byte for byte.
    bool OldFileKept() const { return m_bOldKept; }
    // How the last run's document reached its name (NONE: nothing was opened).
    COutputFile::KIND GetOutputKind() const { return m_pOutput ? m_pOutput->Kind() : COutputFile::KIND::NONE; }

    // Export gives the user interface a turn and reports progress at most once per interval;
    // 0 (the default) does both at every mapping and every record.
    void SetPacing(std::chrono::nanoseconds interval) { m_pacing = interval; }
    // Tests: false sends every delimiter pair through the general export, which must then
    // write what the one-pass export writes.
    void AllowOnePass(bool bAllowed) { m_bOnePassAllowed = bAllowed; }

    // The import stream held (owned by the converter; null when none) and the delimiters, each
    // NUL-terminated, 0 to 4 bytes.
    FILE* GetImportFile() const { return m_pFile; }
    // The quote rule (TOGGLE unless set); the window's record choice "Any Line End" makes any
    // line end a record end.
    void SetQuoteRule(QUOTE_RULE rule) { m_dialect.quotes = rule; }
    const CDialect& GetDialect() const { return m_dialect; }
    const char* GetFieldDelim() const { return m_szFieldDelim; }
    const char* GetRecordDelim() const { return m_szRecordDelim; }

private:
    FILE* m_pFile = nullptr;                      // import stream, owned
    // The reading rules beyond the delimiters (quote rule, any line end), and the stream the
    // scans and exports read: m_pFile, or its copy for the rules (see CDialectReading), owned.
    CDialect m_dialect;
    FILE* m_pRead = nullptr;
    FILE* m_pCopy = nullptr;
    std::string m_strReadKey;     // the file and rules m_pRead was made for
    std::string m_strReadRecord;  // the record delimiter read with there
    char m_szFieldDelim[MAX_DELIMITER + 1] = {};  // NUL-terminated, 0 to 4 bytes
    char m_szRecordDelim[MAX_DELIMITER + 1] = {};
    SCAN_RESULT m_lastScan;

    CConvertWindow& m_window;
    // Notices from the import file's text: UTF-16, the format that keeps its letters, UTF-8
    // read as Windows-1252. Reads at offsets of its own: the stream is left as it was.
    void NoteFileText(IMPORT_NOTICES& notices) const;
    bool CheckImportFile();
    // Writes the document and hands it to FinishOutput, also when memory runs out part way.
    int RunExport(FILE* pOut);
    // The run itself, up to the document's last byte handed to pOut; nWriteErrno gets the
    // writer's error. Returns the run's result.
    int WriteDocument(FILE* pOut, int& nWriteErrno);
    int RunOnePass(const CExportPlan& plan, CDocumentWriter& writer, CPreviewTrail& trail);
    int RunGeneral(const CExportPlan& plan, CDocumentWriter& writer, CPreviewTrail& trail);
    // True, with the error set, when a pass met a read error, or the file ended before the bytes
    // it held at the start, or it read to the end of a file that has grown since the start.
    bool ReadFailed(int nReadErrno, bool bShort, int64_t nBytesAtEnd);
    // A finished or cancelled pass: the mappings looked up as the run did, the run's input
    // released and the trail applied to the window. Returns nResult.
    int EndPass(int nResult, bool bLookedUp, CPreviewTrail& trail);
    // The export reads the file in one pass: the delimiters allow it and no field number is
    // below 0.
    bool IsOnePass() const;
    // Counts the records into the window and its record position text, the grid unchanged.
    void CountRecords();
    int FinishOutput(int nResult, int nWriteErrno);
    // A cancel waited while the opening refresh read a long first record: the run ends as that
    // record's first turn would end it, with the record's body begun and nothing in it.
    int CancelFirstRecord(FILE* pOut);
    std::string ImportText(const std::string& strWhat) const;
    // Sets m_pRead (and the record delimiter, under any line end) for the file and the rules;
    // false with m_strLastError set when the file cannot be read or copied.
    bool PrepareReading();
    void DropCopy();
    std::string ReadErrorText(int nErrno) const;
    std::string OutOfMemoryText() const;

    std::string m_strLastError;
    std::string m_strOutputPath;
    std::unique_ptr<COutputFile> m_pOutput;  // the last run's document
    bool m_bOpenCancelled = false;      // the last OpenOutput met a cancel
    bool m_bOldKept = false;            // the last run was cancelled over an existing file, kept
    std::string m_strGivenOutput;       // SetOutput's path, empty: the Export To rule
    FILE* m_pGivenOutput = nullptr;     // SetOutput's stream, owned until OpenOutput
    std::string m_strDeriveFrom;        // DeriveOutputFrom's path, empty: the Import From text
    std::chrono::nanoseconds m_pacing{0};
    int64_t m_nRecordsWritten = 0;
    bool m_bOnePassAllowed = true;
    size_t m_nScanChunk = 0;
    std::unique_ptr<CTextFormat> m_pTextFormat;
    TEXT_FORMAT m_chosenFormat = TEXT_FORMAT::ASCII;  // as set; m_pTextFormat reads decoded UTF-16 as UTF-8
    bool m_bFromUtf16 = false;                         // the import file is a decoded copy of UTF-16
    bool m_bFormatFromFile = false;                    // m_pTextFormat decides at the first letter
    IMPORT_NOTICES m_notices;
    bool m_bScanFailed = false;
    // The next scan stops after the current record and leaves the count open: set for the
    // opening refresh of a run that counts the records itself and shows no progress.
    bool m_bCountLater = false;
    // The scan is a run's opening refresh: a cancel that waits may end it (CancelWaiting).
    bool m_bOpeningRun = false;

    CCountMemo m_countMemo;  // the record count of the last full scan
    long long m_nHandOvers = 0;  // streams handed over by SetImportFile
    CRunInput m_run;  // the import file of the run under way
};
