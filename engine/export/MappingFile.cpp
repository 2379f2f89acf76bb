/*
 * Turns mapping files into entries and mappings back into text. Parse works on text alone; Read
 * adds the file access and puts the path before Parse's message. Text goes the other way: it asks
 * FieldOf whether a heading would lead back to the same field and falls back on the number if not.
 * Write replaces a file through a temporary one.
 */
#include "MappingFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

std::string Quoted(const std::string& strText) { return "'" + strText + "'"; }

std::string Trimmed(const std::string& strText)
{
    const std::size_t nBegin = strText.find_first_not_of(" \t");
    if (nBegin == std::string::npos)
        return "";
    return strText.substr(nBegin, strText.find_last_not_of(" \t") - nBegin + 1);
}

std::string Lower(std::string strText)
{
    for (char& c : strText)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return strText;
}

// The fields whose heading equals strField, exactly or without regard to case.
std::vector<int64_t> FieldsNamed(const std::string& strField, const std::vector<std::string>& headings, bool bAnyCase)
{
    std::vector<int64_t> fields;
    for (std::size_t i = 0; i < headings.size(); ++i)
        if (bAnyCase ? Lower(headings[i]) == Lower(strField) : headings[i] == strField)
            fields.push_back(static_cast<int64_t>(i) + 1);
    return fields;
}

}  // namespace

bool CMappingFile::Parse(const std::string& strText, std::vector<ENTRY>& entries, std::string& strError)
{
    entries.clear();
    std::istringstream lines(strText);
    std::string strLine;
    for (int nLine = 1; std::getline(lines, strLine); ++nLine) {
        // Trimmed strips spaces and tabs but no CR, so the CR of a CR LF line must go first or it
        // would end up in NAME.
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        // Left in place, the mark would become part of the first FIELD, or hide a '#' that starts
        // the line.
        if (nLine == 1 && strLine.compare(0, 3, "\xEF\xBB\xBF") == 0)
            strLine.erase(0, 3);
        const std::string strTrimmed = Trimmed(strLine);
        if (strTrimmed.empty() || strTrimmed[0] == '#')
            continue;
        // With "a=b=c" FIELD is "a=b" and NAME "c"; without any '=' both stay empty and the line
        // is refused below.
        const std::size_t nEq = strTrimmed.rfind('=');
        ENTRY entry;
        entry.nLine = nLine;
        if (nEq != std::string::npos) {
            entry.strField = Trimmed(strTrimmed.substr(0, nEq));
            entry.strName = Trimmed(strTrimmed.substr(nEq + 1));
        }
        if (entry.strField.empty() || entry.strName.empty()) {
            strError = "line " + std::to_string(nLine) + ": needs FIELD=NAME";
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

bool CMappingFile::Read(const std::string& strPath, std::vector<ENTRY>& entries, std::string& strError)
{
    std::ifstream file(strPath, std::ios::binary);
    // An empty file sets the fail bit of text, not of file, so it parses as no entries instead of
    // being reported as unreadable.
    std::ostringstream text;
    if (file)
        text << file.rdbuf();
    if (!file || file.bad()) {
        strError = "cannot read mapping file " + Quoted(strPath) + ": " + std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    if (!Parse(text.str(), entries, strError)) {
        strError = "mapping file " + Quoted(strPath) + " " + strError;
        return false;
    }
    return true;
}

std::string CMappingFile::Text(const std::vector<std::pair<int64_t, std::string>>& mappings,
                               const std::vector<std::string>& headings)
{
    std::string strText = "# QFConvert mapping: FIELD=NAME, FIELD a field number or its heading\n";
    for (const auto& [nField, strName] : mappings) {
        std::string strField = std::to_string(nField);
        if (nField >= 1 && static_cast<std::size_t>(nField) <= headings.size()) {
            const std::string& strHeading = headings[static_cast<std::size_t>(nField - 1)];
            // FieldOf settles the last point: a heading "Name" at fields 2 and 5 gives 0, so each
            // is written as its number.
            const bool bWritable = !strHeading.empty() && !IsNumber(strHeading) && strHeading[0] != '#' &&
                                   Trimmed(strHeading) == strHeading &&
                                   strHeading.find_first_of("\r\n") == std::string::npos &&
                                   FieldOf(strHeading, headings) == nField;
            if (bWritable)
                strField = strHeading;
        }
        strText += strField + "=" + strName + "\n";
    }
    return strText;
}

bool CMappingFile::Write(const std::string& strPath, const std::string& strText, std::string& strError)
{
    // mkstemp fills in the X's in place, so strTemp afterwards holds the real name that rename and
    // unlink use.
    std::string strTemp = strPath + ".XXXXXX";
    const int fd = ::mkstemp(strTemp.data());
    bool bWritten = fd >= 0;
    if (bWritten) {  // as an ordinary new file would be made, not mkstemp's owner-only mode
        // umask can be read only by setting it, hence the second call to put it back; a mask of
        // 022 gives mode 0644.
        const mode_t nMask = ::umask(0);
        ::umask(nMask);
        bWritten = ::fchmod(fd, 0666 & ~nMask) == 0;
    }
    for (std::size_t nDone = 0; bWritten && nDone < strText.size();) {
        const ssize_t n = ::write(fd, strText.data() + nDone, strText.size() - nDone);
        bWritten = n > 0 || (n < 0 && errno == EINTR);
        nDone += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    // Flushed before the rename, so the name does not pass to a file whose bytes have not reached
    // the disk.
    bWritten = bWritten && ::fsync(fd) == 0;
    // Saved here because close may change errno before the message is built.
    const int nError = errno;
    if (fd >= 0 && ::close(fd) != 0 && bWritten)
        bWritten = false;
    if (bWritten && ::rename(strTemp.c_str(), strPath.c_str()) == 0)
        return true;
    strError = "cannot write mapping file " + Quoted(strPath) + ": " + std::strerror(bWritten ? errno : nError);
    if (fd >= 0)
        ::unlink(strTemp.c_str());
    return false;
}

bool CMappingFile::IsNumber(const std::string& strField)
{
    const std::size_t nSign = !strField.empty() && (strField[0] == '-' || strField[0] == '+') ? 1 : 0;
    return strField.size() > nSign && strField.find_first_not_of("0123456789", nSign) == std::string::npos;
}

int64_t CMappingFile::FieldOf(const std::string& strField, const std::vector<std::string>& headings)
{
    if (IsNumber(strField)) {
        // strtoll tells an overflow only through errno, so it is cleared first; a number too large
        // gives 0.
        errno = 0;
        const long long nField = std::strtoll(strField.c_str(), nullptr, 10);
        return errno == 0 && nField >= 1 ? nField : 0;
    }
    // Exact matches win, so "Name" and "name" can both be named; "NAME" then equals both and gives
    // 0.
    std::vector<int64_t> fields = FieldsNamed(strField, headings, false);
    if (fields.empty())
        fields = FieldsNamed(strField, headings, true);
    return fields.size() == 1 ? fields[0] : 0;
}
