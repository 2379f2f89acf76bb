#pragma once

#include <cstdio>
#include <string>

#include "TextFormat.h"

class CDialog;

// The main dialog's guesses for a newly opened import file: the delimiter lists (a delimiter
// the list does not offer goes into the field "Other" edit) and the Format list. A guess only
// sets a list that shows no choice, or the choice an earlier guess made; a choice of the user's
// stays. The lists are set without raising their change events.
class CImportDetection {
public:
    // The import file pFile (may be null: nothing happens) has been opened for the dialog's
    // Import From path; a path guessed for already is not read again. A spreadsheet's sheet sets
    // the lists to Comma, CR/LF and UTF-8 and disables them, every time. pFile is read from its
    // start and left there; the caller keeps it.
    void FileOpened(CDialog& dlg, FILE* pFile);
    // Whether the file last opened is a spreadsheet, read as its CSV export.
    bool IsSheet() const { return m_bSheet; }
    // The user picked a Format entry: the guess no longer sets that list.
    void FormatPicked() { m_bFormatPicked = true; }
    // The user picked a field delimiter: an "Other" text the guess put there goes.
    void FieldChoiceChanged(CDialog& dlg);
    // The text format chosen in the Format list ("UTF-8 Delimited" reads as utf-8); ASCII when
    // the entry names none.
    static TEXT_FORMAT ChosenFormat(const CDialog& dlg);

private:
    void GuessFormat(CDialog& dlg, FILE* pFile) const;
    // Sets and disables the lists for a sheet; enables the Format list again after one.
    void FixForSheet(CDialog& dlg, bool bSheet);

    bool m_bFormatPicked = false;         // the user chose an entry of the Format list
    bool m_bSheet = false;                // the file last opened was a spreadsheet
    std::string m_strDetectedFor;         // the import path the lists were last guessed for
    std::string m_strFieldDetected;       // the choices the guess made ("" when none)
    std::string m_strFieldOtherDetected;  // the field "Other" text it set with "Other" ("" when none)
    std::string m_strRecordDetected;
};
