#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CSheetZip;

// Streams one XML part of a spreadsheet package through expat to a handler, by local names:
// namespace prefixes are dropped, so every writer's prefixes read alike.
class CSheetXml {
public:
    class HANDLER {
    public:
        virtual ~HANDLER() = default;
        // attrs: name, value pairs ending in null, names as Local() reads them.
        virtual void OnStart(std::string_view name, const char** attrs) = 0;
        virtual void OnEnd(std::string_view name) = 0;
        virtual void OnText(std::string_view text) = 0;
        // True stops the parse after the current piece, as a success.
        virtual bool Done() const { return false; }
    };

    // Parses part strPart of zip (unpacking at most nLimit bytes) into handler; false with the
    // reason when the part cannot be read or is no well-formed XML ("is damaged or incomplete").
    static bool Parse(const CSheetZip& zip, const std::string& strPart, int64_t nLimit, HANDLER& handler,
                      std::string& strReason);
    // The local part of a name as the parser gives it.
    static std::string_view Local(const char* pszName);
    // The value of the attribute with local name strName, or null.
    static const char* Attribute(const char** attrs, std::string_view strName);
};
