#pragma once

#include <string>
#include <vector>

#include "ImportNotices.h"
#include "TextFormat.h"

// The texts the main dialog's Convert command shows: its refusal before a run, its error box,
// the success box, the notices in the window's own words and the note after a cancel.
class CConvertMessages {
public:
    // Why an existing file under the typed Export To text cannot be written, as Save As says
    // it; "" when it can, when nothing is there yet, or for a derived name (always created new).
    static std::string OutputRefusal(const std::string& strExportText);
    // The error box's text: the fixed message, and the reason on a second line when known.
    static std::string ExportError(const std::string& strReason);
    // The success box's text: "Complete", the document's full path on the line below, then
    // one notice a line.
    static std::string Complete(const std::string& strOutput, const std::vector<std::string>& notices);
    // What a run's texts left out, its hints naming the Format entry the window offers.
    static std::vector<std::string> Notices(const IMPORT_NOTICES& notices, TEXT_FORMAT format);
    // The note's line after a cancelled run: which document holds the records written before,
    // or, with bUnchanged, that the file under the name was left as it was.
    static std::string CancelNote(const std::string& strOutput, bool bUnchanged);
};
