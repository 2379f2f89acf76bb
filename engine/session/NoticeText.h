#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ImportNotices.h"

// The notices of a scan or a conversion, one line each, as the command line words them.
class CNoticeText {
public:
    // How a front end names its choice of a text format in a hint ("--format utf-8" on the
    // command line); an empty function leaves those hints out (no such choice there).
    using CHOICE = std::function<std::string(TEXT_FORMAT)>;
    static std::string CommandLineChoice(TEXT_FORMAT format);

    static std::vector<std::string> Lines(const IMPORT_NOTICES& notices, TEXT_FORMAT format,
                                          const CHOICE& choice = CommandLineChoice);
    // The notices as a JSON object.
    static std::string Json(const IMPORT_NOTICES& notices);
};
