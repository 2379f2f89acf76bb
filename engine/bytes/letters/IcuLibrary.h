#pragma once

// ICU's C entry points that the letters use, taken from ICU's libraries at the first letter to
// keep: a run that keeps none never loads ICU, so a small file's run starts as fast as a build
// without it. Only this unit and the letters include ICU's headers, and nothing links ICU.
#include <string>

#include <unicode/ucnv.h>
#include <unicode/utrans.h>

class CIcuLibrary {
public:
    // The entry points, loaded at the first call; null when ICU's libraries of the version this
    // build was made with cannot be loaded or lack one of them. Lives until the process ends.
    static const CIcuLibrary* Get();
    // Why Get() returned null: the loader's message, which names the library and the system's
    // reason ("libicuuc.so.72: cannot read file data: Input/output error").
    static const char* LoadFault();

    decltype(&::utrans_openU) pTransliteratorOpen = nullptr;
    decltype(&::utrans_transUChars) pTransliterate = nullptr;
    decltype(&::utrans_close) pTransliteratorClose = nullptr;
    decltype(&::ucnv_open) pConverterOpen = nullptr;
    decltype(&::ucnv_convertEx) pConvert = nullptr;
    decltype(&::ucnv_close) pConverterClose = nullptr;

private:
    static const CIcuLibrary* Load();
    static std::string& Fault();
};
