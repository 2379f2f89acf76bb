#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CConvertDlg;
class CDelimitedConverter;
class CImportDetection;

// The main dialog's heading record and the records before it. For each newly opened import
// file it guesses both (CHeadingDetector) and sets the "First record holds headings" check box
// and the skip field, which stay the user's to change; before every refresh it sets the
// window's import start past the records skipped and the heading record, so the preview, the
// record count and Convert see the data records alone, and reads the heading texts.
class CHeadingChoice {
public:
    // Runs before a refresh. For a new import path, guesses the delimiters and Format (through
    // detection) and the two choices. False, with the reason in strNote, when no record follows
    // the records skipped and the headings: the import start then lies past the file's end, so
    // the refresh finds no content.
    bool Prepare(CConvertDlg& dlg, CDelimitedConverter& converter, CImportDetection& detection, std::string& strNote);
    // The heading texts as the file holds them (field 1 first); empty when the box is off.
    const std::vector<std::string>& Headings() const { return m_headings; }
    // The records to skip as the field holds them: its number, 0 for anything else.
    static int64_t SkipOf(const std::string& strText);

private:
    void Guess(CConvertDlg& dlg, CDelimitedConverter& converter, CImportDetection& detection, const std::string& strPath);
    bool SetStart(CConvertDlg& dlg, CDelimitedConverter& converter, std::string& strNote);

    std::string m_strGuessedFor;   // the import path the choices were last guessed for
    std::string m_strPreparedFor;  // what the start and headings were last worked out for
    bool m_bReady = true;          // that work's result
    std::string m_strNote;         // and its note
    std::vector<std::string> m_headings;
};
