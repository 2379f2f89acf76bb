#pragma once

#include <string>
#include <vector>

#include "ImportNotices.h"

// The notices of a scan or a conversion, one line each, as the command line words them.
class CNoticeText {
public:
    // strUtf8Choice names how the user reads the file as UTF-8 in the front end at hand, for
    // the hints that suggest it; "" leaves those hints out (no such choice there).
    static std::vector<std::string> Lines(const IMPORT_NOTICES& notices, TEXT_FORMAT format,
                                          const std::string& strUtf8Choice = "--format utf-8");
    // The notices as a JSON object.
    static std::string Json(const IMPORT_NOTICES& notices);
};
