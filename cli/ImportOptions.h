#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "TextFormat.h"

namespace CLI {
class App;
}  // namespace CLI

class CImportSource;
class CPlainWindow;

// What the commands on one import file share: the IMPORT argument, the two delimiters, the
// mappings, --header and --quiet, declared on a command, checked after the parse and applied to
// a window.
class CImportOptions {
public:
    // Declares IMPORT and the shared options on a command.
    void Declare(CLI::App& command);

    // Checks what the parser cannot: delimiter texts, --map values and catalogue names.
    // False with a one-line reason in strError.
    bool Check(std::string& strError);

    // Opens IMPORT into source (copying a stream, which only a command that may read one
    // accepts), takes the delimiters that were not given from the file (told on standard
    // error unless --quiet), splits off the headings and resolves heading mappings.
    // EXIT_DONE to go on, else the exit code after the message was printed.
    int OpenImport(CImportSource& source, const std::string& strCommand, bool bStreamAllowed);

    // Gives a fresh window the choice and "Other" texts, the import path and the mappings.
    void ApplyTo(CPlainWindow& window, const CImportSource& source) const;

    std::string m_strImport;
    std::string m_strFormat = "ascii";
    TEXT_FORMAT m_format = TEXT_FORMAT::ASCII;
    bool m_bFormatGiven = false;  // --format given; else the format is taken from the file
    bool m_bQuiet = false;
    bool m_bHeader = false;
    bool m_bTabFields = false;  // -t

private:
    // A delimiter as the window's choice list and "Other" text hold it.
    struct DELIMITER {
        std::string strValue;   // as typed
        bool bGiven = false;
        std::string strChoice, strOther;
    };
    struct MAPPING {
        long long nField;        // 0 until a heading is resolved
        std::string strHeading;  // the heading text, for a mapping by heading
        std::string strName;     // catalogue name
    };

    // Refuses empty delimiter texts and delimiters given two ways; false with the reason.
    bool CheckGivenOnce(std::string& strError) const;
    bool CheckDelimiter(DELIMITER& delim, bool bField, std::string& strError);
    bool CheckMap(const std::string& strValue, std::string& strError);
    // Takes the text format from the file when its bytes above 127 want one that keeps letters;
    // false with the reason when it cannot be read.
    bool DetectFormat(const CImportSource& source, std::string& strError);
    // Takes the delimiters not given from the file; false with the reason when it cannot be read.
    bool GuessDelimiters(const CImportSource& source, std::string& strError);
    // The delimiters' bytes, as the scan takes them.
    struct DELIMITER_BYTES {
        std::string strField, strRecord;
    };
    DELIMITER_BYTES DelimiterBytes() const;
    // The headings of the source's heading record, when a mapping names one (field n's at
    // n - 1); false with the reason when the record cannot be read.
    bool ReadHeadings(const CImportSource& source, std::vector<std::string>& headings,
                      std::string& strError) const;
    // Gives each mapping by heading its field number; false with the reason when a heading is
    // not there.
    bool ResolveHeadings(const CImportSource& source, const std::vector<std::string>& headings, std::string& strError);

    DELIMITER m_field, m_record;
    std::string m_strFormatNote;  // " --format NAME" when the format was taken from the file
    std::string m_strFieldOther, m_strRecordOther;
    CLI::App* m_pCommand = nullptr;
    std::vector<std::string> m_mapTexts;
    std::vector<MAPPING> m_maps;
};
