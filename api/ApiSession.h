#pragma once

#include <string>
#include <vector>

#include "ImportSource.h"
#include "PlainWindow.h"
#include "qfconvert/qfconvert.h"

// One call of the library on one import file: the file opened (a stream copied, a marked or
// UTF-16 file decoded), its text format and delimiters taken from it where the options leave
// them, the headings split off, and a window without a screen set up from all that, whose
// converter then previews or converts.
class CApiSession {
public:
    // options and guessed must outlive the session; guessed gets what was taken from the file as
    // soon as it is known. cancel (may be empty; kept as a copy) is asked while a stream is copied.
    CApiSession(const std::string& strPath, const qfconvert::Options& options, qfconvert::Guessed& guessed,
                const qfconvert::CancelPredicate& cancel = {});

    // Checks the options and the file and sets up the window; Code::Ok, Cancelled while a stream
    // was copied, or the failure with a one-line reason in strMessage. bDerivesOutput: a stream,
    // which has no name to derive an output name from, is refused with NoOutputName.
    // bHeadingTexts: the heading texts are read even when no mapping names a heading.
    qfconvert::Code Open(std::string& strMessage, bool bDerivesOutput, bool bHeadingTexts);
    // Adds the options' mappings to the converter; InvalidOptions (with the reason) for a field
    // below 1 or a name the catalogue does not hold, NoMapping when bRequired and there are none.
    qfconvert::Code AddMappings(std::string& strMessage, bool bRequired);

    CPlainWindow& Window() { return m_window; }
    CDelimitedConverter& Converter() { return *m_window.m_pConverter; }
    const CImportSource& Source() const { return m_source; }
    // The delimiters the session reads with.
    std::string FieldDelimiter();
    std::string RecordDelimiter();
    // The text format read with (ascii while a format taken from the file is undecided).
    qfconvert::TextFormat Format() const;
    // Takes the format the converter decided at the file's first letter, if it did.
    void TakeFormat();
    // Decides a format still undecided after the records were read, from the start of the file.
    void SettleFormat();
    // The heading texts (with Options::headings), field 1 first.
    const std::vector<std::string>& Headings() const { return m_headings; }
    // Texts of record nRecord of the file the engine reads, field 1 first; false with the
    // reason when the file cannot be read.
    bool RecordTexts(int64_t nRecord, std::vector<std::string>& texts, std::string& strError);
    // Fills in notices the mapped field that no record reaches (the highest), with the most
    // fields a record has; reads the whole file only when record 1 lacks a mapped field.
    void NoteFieldNoRecordHas(IMPORT_NOTICES& notices);
    // The notices as lines, hints naming the library's own choices.
    std::vector<std::string> NoticeLines(const IMPORT_NOTICES& notices) const;
    // An engine message with the temporary file the engine read named as the user's file.
    std::string ForUser(const std::string& strMessage) const { return m_source.ForUser(strMessage); }

private:
    qfconvert::Code CheckOptions(std::string& strMessage) const;
    qfconvert::Code OpenSource(std::string& strMessage, bool bDerivesOutput);
    // Takes the text format from the file (at its first byte above 127) unless given.
    qfconvert::Code DetectFormat(std::string& strMessage);
    // A spreadsheet's copy is read with a comma and CR LF; InvalidOptions when any is given.
    qfconvert::Code SheetDelimiters(std::string& strMessage);
    // The format of the file's first letter within nLimit bytes; ASCII with none (or unreadable).
    TEXT_FORMAT FormatAtFirstLetter(std::size_t nLimit) const;
    // Fills the delimiters not given from the start of the file.
    qfconvert::Code GuessDelimiters(std::string& strMessage);
    qfconvert::Code SplitHeadings(std::string& strMessage, bool bHeadingTexts);
    // The format the converter reads with: a decoded UTF-16 file is UTF-8 where Windows-1252
    // was asked for.
    TEXT_FORMAT ReadFormat() const;
    // Texts of record nRecord of pFile from where it stands, by the scan's own rules under
    // format; closes pFile. A null pFile fails with errno as the reason it could not be opened.
    bool ReadRecord(FILE* pFile, int64_t nRecord, TEXT_FORMAT format, std::vector<std::string>& texts,
                    std::string& strError);

    const std::string m_strPath;
    const qfconvert::Options& m_options;
    qfconvert::Guessed& m_guessed;
    const qfconvert::CancelPredicate m_cancel;  // a copy: the caller's may be a temporary
    TEXT_FORMAT m_format = TEXT_FORMAT::ASCII;
    bool m_bFormatDetected = false;  // Detect found a format that keeps letters
    bool m_bFormatPending = false;   // the converter decides it at the first letter
    CImportSource m_source;
    CPlainWindow m_window;
    std::vector<std::string> m_headings;
    std::vector<int64_t> m_headingFields;  // the field of each mapping by heading, in order
};
