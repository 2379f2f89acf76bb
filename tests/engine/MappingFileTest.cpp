/*
 * Covers a mapping file's way in both directions: Parse turns FIELD=NAME lines into entries,
 * FieldOf finds the field number an entry means, and Text writes mappings back as such lines. The
 * second test joins the three in a round trip that must end at the field numbers it began with.
 * The last one goes through the disk with Write and Read, and pins the file's mode and the wording
 * of both errors.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "MappingFile.h"
#include "engine/TempFile.h"

TEST(MappingFile, ParsesFieldNameLinesAndComments)
{
    std::vector<CMappingFile::ENTRY> entries;
    std::string strError;
    ASSERT_TRUE(CMappingFile::Parse("\xEF\xBB\xBF# a comment\r\n\r\n 3 = To:City \r\n  # indented comment\n"
                                    "a=b=To:Name\nE-mail Address=To:Email",
                                    entries, strError));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].strField, "3");
    EXPECT_EQ(entries[0].strName, "To:City");
    EXPECT_EQ(entries[0].nLine, 3);
    EXPECT_EQ(entries[1].strField, "a=b");  // the last '=' ends the field, as --map reads it
    EXPECT_EQ(entries[2].strField, "E-mail Address");
    // In turn: no '=', nothing before it, nothing after it, and only a blank after it, which
    // counts as nothing once trimmed.
    for (const char* pszBad : {"3\n", "=To:City\n", "3=\n", "# ok\n x = \n"}) {
        EXPECT_FALSE(CMappingFile::Parse(pszBad, entries, strError)) << pszBad;
        EXPECT_EQ(strError.substr(0, 5), "line ") << pszBad;
    }
    EXPECT_FALSE(CMappingFile::Parse("# ok\n x = \n", entries, strError));
    EXPECT_EQ(strError, "line 2: needs FIELD=NAME");
}

TEST(MappingFile, WritesHeadingsWhereTheyReadBackAndNumbersElsewhere)
{
    // Fields 2 and 3 differ only in case, "2024" would read back as a number, "#id" as a comment,
    // " Pad" would lose its blank, field 7 has no heading and field 9 lies past the last one.
    const std::vector<std::string> headings = {"First Name", "Phone", "phone", "2024", "#id", " Pad", ""};
    const std::vector<std::pair<int64_t, std::string>> mappings = {
        {1, "To:Name"}, {2, "To:Phone"}, {4, "Date"}, {5, "Text"}, {6, "Subject"}, {7, "PS"}, {9, "CC"}};
    const std::string strText = CMappingFile::Text(mappings, headings);
    EXPECT_EQ(strText.substr(strText.find('\n') + 1),
              "First Name=To:Name\nPhone=To:Phone\n4=Date\n5=Text\n6=Subject\n7=PS\n9=CC\n");
    std::vector<CMappingFile::ENTRY> entries;
    std::string strError;
    ASSERT_TRUE(CMappingFile::Parse(strText, entries, strError));
    ASSERT_EQ(entries.size(), mappings.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(CMappingFile::FieldOf(entries[i].strField, headings), mappings[i].first) << i;
    EXPECT_EQ(CMappingFile::FieldOf("first name", headings), 1);  // without regard to case
    EXPECT_EQ(CMappingFile::FieldOf("PHONE", headings), 0);       // two fields, neither exactly
    EXPECT_EQ(CMappingFile::FieldOf("0", headings), 0);
    EXPECT_EQ(CMappingFile::FieldOf("Fax", headings), 0);
}

TEST(MappingFile, WriteReplacesWholeOrLeavesTheFileThatWasThere)
{
    CTempFile file("old");
    std::string strError;
    ASSERT_TRUE(CMappingFile::Write(file.Path(), "1=To:Name\n", strError)) << strError;
    std::vector<CMappingFile::ENTRY> entries;
    ASSERT_TRUE(CMappingFile::Read(file.Path(), entries, strError)) << strError;
    ASSERT_EQ(entries.size(), 1u);
    struct stat info {};
    ASSERT_EQ(::stat(file.Path().c_str(), &info), 0);
    // umask can be read only by setting it, so the second call puts the old value back. With a
    // mask of 022 the mode must be 0644.
    const mode_t nMask = ::umask(0);
    ::umask(nMask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~nMask) << "made as an ordinary file, not owner-only";
    EXPECT_FALSE(CMappingFile::Write("/nonexistent-dir/m.txt", "x", strError));
    EXPECT_EQ(strError, "cannot write mapping file '/nonexistent-dir/m.txt': No such file or directory");
    EXPECT_FALSE(CMappingFile::Read("/nonexistent-dir/m.txt", entries, strError));
    EXPECT_EQ(strError, "cannot read mapping file '/nonexistent-dir/m.txt': No such file or directory");
}
