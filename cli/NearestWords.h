#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The words of a list nearest to what a user typed, for "did you mean" hints.
class CNearestWords {
public:
    // Edits (insert, delete, replace, swap of neighbours) that turn a into b.
    static std::size_t Distance(const std::string& a, const std::string& b);
    // The words of candidates within a few edits of strTyped, or starting with it (case ignored),
    // nearest first and in the list's order among equals; at most nMax of them.
    static std::vector<std::string> Near(const std::string& strTyped, const std::vector<std::string>& candidates,
                                         std::size_t nMax);
    // "; nearest: 'a', 'b'" for the words, or "" for none.
    static std::string Hint(const std::vector<std::string>& words);
};
