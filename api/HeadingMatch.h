#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "TextFormat.h"

// Finds the field a mapping names by its heading, among the texts of a file's heading record.
class CHeadingMatch {
public:
    // The field (from 1) whose heading is strTyped: as typed, then as shown under format (bytes
    // above 127 in plain letters), each exactly before without regard to case, then all four
    // again without a byte-order mark and the spaces and tabs around either; the first way that
    // finds it decides, and it must find it once. The error lists every heading (past 2000
    // bytes of them, the count of the rest). 0 when it does not, with a one-line reason
    // naming the file as strName in strError.
    static int64_t Field(const std::vector<std::string>& headings, const std::string& strTyped, TEXT_FORMAT format,
                         const std::string& strName, std::string& strError);
    // A field text as the scan renders it, with the "&amp;" it writes for "&" undone (also the
    // start of one that ends a text cut short).
    static std::string RawText(std::string_view text);
};
