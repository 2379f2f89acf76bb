// The library's mappings made for a caller: headings matched to catalogue names, mapping files.
#include "HeadingNames.h"
#include "MappingFile.h"
#include "qfconvert/qfconvert.h"

namespace qfconvert {

std::vector<Mapping> MatchHeadings(const std::vector<std::string>& headings)
{
    std::vector<Mapping> mappings;
    // Bound by reference, so that the move takes the name out of the matched pair instead of
    // copying it.
    for (auto& [nField, strName] : CHeadingNames::MatchAll(headings))
        mappings.emplace_back(nField, std::move(strName));
    return mappings;
}

bool ReadMappingFile(const std::string& path, std::vector<Mapping>& mappings, std::string& message)
{
    std::vector<CMappingFile::ENTRY> entries;
    if (!CMappingFile::Read(path, entries, message))
        return false;
    // Cleared only after the read succeeded, so a failure leaves the caller's mappings as they
    // were.
    mappings.clear();
    for (CMappingFile::ENTRY& entry : entries) {
        // A field given as a number, such as 12, is settled here. Other text is kept as a heading,
        // since no headings are at hand to look it up in.
        if (CMappingFile::IsNumber(entry.strField))
            mappings.emplace_back(CMappingFile::FieldOf(entry.strField, {}), std::move(entry.strName));
        else
            mappings.push_back(Mapping::ByHeading(std::move(entry.strField), std::move(entry.strName)));
        mappings.back().line = entry.nLine;
    }
    return true;
}

}  // namespace qfconvert
