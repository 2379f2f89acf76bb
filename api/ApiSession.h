#pragma once

#include <string>
#include <vector>

#include "HeadingRecord.h"
#include "PlainWindow.h"
#include "qfconvert/qfconvert.h"

// One call of the library on one import file: a window without a screen set up from the
// options (delimiters given or guessed, the text format, the headings split off), whose
// converter then previews or converts as the command line drives it.
class CApiSession {
public:
    CApiSession(const std::string& strPath, const qfconvert::Options& options);

    // Checks the options and the file and sets up the window; Code::Ok, or the failure with a
    // one-line reason in strMessage.
    qfconvert::Code Open(std::string& strMessage);
    // Adds the options' mappings to the converter; InvalidOptions (with the reason) for a field
    // below 1 or a name the catalogue does not hold, NoMapping when there are none.
    qfconvert::Code AddMappings(std::string& strMessage);

    CPlainWindow& Window() { return m_window; }
    CDelimitedConverter& Converter() { return *m_window.m_pConverter; }
    // The delimiters the session reads with.
    std::string FieldDelimiter();
    std::string RecordDelimiter();
    // The heading texts (with Options::headings), field 1 first.
    const std::vector<std::string>& Headings() const { return m_headings; }
    // Texts of record nRecord of the file the engine reads, field 1 first; false with the
    // reason when the file cannot be read.
    bool RecordTexts(int64_t nRecord, std::vector<std::string>& texts, std::string& strError);
    // The notices as lines, hints naming the library's own choices.
    std::vector<std::string> NoticeLines(const IMPORT_NOTICES& notices) const;
    // An engine message with a copy the engine read named as the user's file.
    std::string ForUser(std::string strMessage) const;

private:
    qfconvert::Code CheckOptions(std::string& strMessage) const;
    qfconvert::Code CheckFile(std::string& strMessage) const;
    // Fills the delimiters not given from the start of the file.
    qfconvert::Code GuessDelimiters(std::string& strMessage);
    qfconvert::Code SplitHeadings(std::string& strMessage);
    // Texts of record nRecord of pFile from where it stands, by the scan's own rules; closes
    // pFile. A null pFile fails with errno as the reason the file could not be opened.
    bool ReadRecord(FILE* pFile, int64_t nRecord, std::vector<std::string>& texts, std::string& strError);

    const std::string m_strPath;
    const qfconvert::Options& m_options;
    TEXT_FORMAT m_format = TEXT_FORMAT::ASCII;
    CPlainWindow m_window;
    CHeadingRecord m_heading;
    std::vector<std::string> m_headings;
};
