#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

// A deliberately plain model of the preview: delimiter choices, the record scan, the catalogue
// lookup and the mapping list, one byte at a time over the whole file held in memory. Tests use
// it as the oracle for the engine's fast scan; it shares no code with the engine.
class CReferenceScan {
public:
    struct ROW {
        std::string number, data, name;
        bool dataEnabled = false;
        bool nameEnabled = true;
    };

    CReferenceScan();

    // The main dialog's refresh for a file with content: name cells enabled, scan, names shown.
    void Refresh(const std::string& file);
    void LoadPreview(const std::string& file);
    void AddMapping(int field, const std::string& name);
    void CollectMappings();
    void ShowMappings();
    // Catalogue id and type word of a name; false when the name is not in the catalogue.
    static bool Lookup(const std::string& name, int& id, std::string& type);

    // The dialog's choice texts and "Other" texts.
    std::string fieldChoice, fieldOther, recordChoice, recordOther;
    std::string fieldDelim, recordDelim;

    int cur = 1, count = 1, fields = 0, first = 1;
    std::size_t textLimit = 16383;  // longest field text kept; the export model keeps all
    std::string format = "ascii";   // "utf-8" or "windows-1252" write bytes above 127 plainly
    // "toggle": every quote flips and is dropped; "csv": a quote opens only as a field's first
    // byte (after a delimiter's bytes, a line end under any line end, or at the file's start),
    // "" in quotes is one quote, and any other quote is text; "none": quotes are text. A
    // delimiter holding a quote reads every rule as toggle. The record choice "Any Line End":
    // CR LF, LF and CR outside quotes each end a record (field delimiters hold neither byte).
    std::string quotes = "toggle";
    // What the current record's texts left out in the last scan: bytes above 127 not kept
    // (invalid in the format), characters without a plain form, NUL bytes; and whether the
    // file ended inside double quotes.
    long long lostBytes = 0, lostCharacters = 0, lostNul = 0;
    bool openQuote = false;
    std::array<ROW, 12> rows;
    std::string recordPos = "1 of 1";
    bool scrollEnabled = false;
    int scrollMax = 0, scrollPos = 0;
    std::vector<std::pair<int, std::string>> maps;  // field number, catalogue name

private:
    void UpdateDelimiters();
};
