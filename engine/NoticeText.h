#pragma once

#include <string>
#include <vector>

#include "ImportNotices.h"

// The notices of a scan or a conversion as the command line words them, one line each.
class CNoticeText {
public:
    static std::vector<std::string> Lines(const IMPORT_NOTICES& notices, TEXT_FORMAT format);
    // The notices as a JSON object.
    static std::string Json(const IMPORT_NOTICES& notices);
};
