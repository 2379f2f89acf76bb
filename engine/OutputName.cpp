#include "OutputName.h"

#include <sys/stat.h>

std::string COutputName::Choose(const std::string& strExportText, const std::string& strImportPath)
{
    if (strExportText.size() >= 3)
        return strExportText;
    const std::string strBase = DeriveBase(strImportPath);
    std::string strName = strBase;
    for (long long nCounter = 0; IsTaken(strName); ++nCounter)
        strName = strBase + std::to_string(nCounter);
    return strName;
}

std::string COutputName::DeriveBase(const std::string& strImportPath)
{
    const std::size_t nSlash = strImportPath.rfind('/');
    const std::size_t nNameStart = nSlash == std::string::npos ? 0 : nSlash + 1;
    const std::size_t nDot = strImportPath.find('.', nNameStart);
    return strImportPath.substr(0, nDot) + ".qf";
}

bool COutputName::IsTaken(const std::string& strPath)
{
    struct stat st;
    return ::lstat(strPath.c_str(), &st) == 0;
}

bool COutputName::IsSameFile(const std::string& strPathA, const std::string& strPathB)
{
    struct stat a, b;
    if (::stat(strPathA.c_str(), &a) != 0 || ::stat(strPathB.c_str(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
