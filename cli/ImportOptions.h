#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qfconvert/qfconvert.h"

namespace CLI {
class App;
}  // namespace CLI

// What the commands on one import file share: the IMPORT argument, the two delimiters, the
// mappings, --format, --header, --sheet and --quiet, declared on a command, checked after the parse and
// handed to the library as its options.
class CImportOptions {
public:
    // Declares IMPORT and the shared options on a command; with bSeveral, IMPORT may be given
    // more than once (m_imports holds them all, m_strImport the first).
    void Declare(CLI::App& command, bool bSeveral = false);

    // Checks what the parser cannot: delimiter texts, --map values and catalogue names.
    // False with a one-line reason in strError.
    bool Check(std::string& strError);

    // The library's options for what was given; without --format the format is detected.
    qfconvert::Options LibraryOptions() const;
    // Whether --map, --mapping or --match-headings gives a mapping.
    bool HasMappings() const;
    // With --match-headings: reads the file's headings, tells on standard error what they
    // matched (unless --quiet) and puts those mappings before the ones given. Returns the
    // library's code, with the reason in strError when it is not Ok.
    qfconvert::Code MatchHeadings(std::string& strError);

    // Tells on standard error (unless --quiet) what a call took from the file: the delimiters
    // and the text format, as the options that give them.
    void TellGuess(const qfconvert::Guessed& guessed, const std::string& strField, const std::string& strRecord,
                   qfconvert::TextFormat format) const;
    // Prints the message of a call that failed before its work began; returns the exit code:
    // a usage error for a mapping by heading that finds no field or a stream with no --output,
    // else a file error.
    int Failed(const std::string& strCommand, qfconvert::Code code, const std::string& strMessage) const;
    // Tells the notices on standard error unless --quiet.
    void TellNotices(const qfconvert::NoticeCounts& counts, qfconvert::TextFormat format) const;

    std::string m_strImport;
    std::vector<std::string> m_imports;  // every IMPORT given, when declared with bSeveral
    bool m_bQuiet = false;
    // Put before each note ("'a.csv': ") when one run converts several files.
    std::string m_strNotePrefix;

private:
    // A delimiter as the window's choice list and "Other" text hold it.
    struct DELIMITER {
        std::string strValue;   // as typed
        bool bGiven = false;
        std::string strChoice, strOther;
    };

    // Refuses empty delimiter texts and delimiters given two ways; false with the reason.
    bool CheckGivenOnce(std::string& strError) const;
    bool CheckDelimiter(DELIMITER& delim, bool bField, std::string& strError);
    bool CheckMap(const std::string& strValue, std::string& strError);
    // Adds FIELD=NAME from strSource ("option '--map'", "mapping file 'f' line 3"); false with the reason.
    bool AddMap(const std::string& strField, const std::string& strName, const std::string& strSource,
                std::string& strError);
    bool ReadMappingFile(std::string& strError);
    // A note on standard error unless --quiet.
    void Tell(const std::string& strLine) const;
    // The bytes a delimiter's choice and "Other" text select, as the window's converter takes them.
    static std::string Bytes(const DELIMITER& delim, bool bField);

    DELIMITER m_field, m_record;
    std::string m_strFormat = "ascii";
    std::string m_strQuotes = "csv";
    qfconvert::TextFormat m_format = qfconvert::TextFormat::Ascii;
    bool m_bFormatGiven = false;  // --format given; else the format is taken from the file
    bool m_bHeader = false;
    int64_t m_nSkip = 0;             // --skip
    bool m_bMatchHeadings = false;   // --match-headings
    std::string m_strMappingFile;    // --mapping
    std::string m_strSheet;  // --sheet
    bool m_bTabFields = false;  // -t
    std::string m_strFieldOther, m_strRecordOther;
    CLI::App* m_pCommand = nullptr;
    std::vector<std::string> m_mapTexts;
    std::vector<qfconvert::Mapping> m_maps;
    std::vector<qfconvert::Mapping> m_matched;  // --match-headings, for the import file last matched
};
