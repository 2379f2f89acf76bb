/*
 * Keeps one mapping file for each list of headings. Remember and Recall both get the path from the
 * headings through PathFor, so there is no index to keep in step; a change to how the name is made
 * would leave files already kept unfound.
 */
#include "MappingStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

std::string& CMappingStore::FolderOverride()
{
    static std::string s_strFolder;
    return s_strFolder;
}

void CMappingStore::SetFolder(const std::string& strFolder) { FolderOverride() = strFolder; }

std::string CMappingStore::Folder()
{
    if (!FolderOverride().empty())
        return FolderOverride();
    const QString strConfig = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return strConfig.isEmpty() ? std::string() : QDir(strConfig).filePath(QStringLiteral("mappings")).toStdString();
}

std::string CMappingStore::PathFor(const std::vector<std::string>& headings)
{
    // The same headings in the same order name the same file.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const std::string& strHeading : headings) {
        hash.addData(QByteArrayView(strHeading.data(), static_cast<qsizetype>(strHeading.size())));
        // A zero byte ends each heading so that the borders count: "ab", "c" and "a", "bc" get
        // different names.
        hash.addData(QByteArrayView("\0", 1));
    }
    const std::string strFolder = Folder();
    if (strFolder.empty())
        return {};
    return strFolder + "/" + hash.result().toHex().left(32).toStdString() + ".txt";
}

bool CMappingStore::Remember(const std::vector<std::string>& headings, const std::string& strText)
{
    const std::string strPath = PathFor(headings);
    // PathFor names a file even for an empty list, so that case is turned away here. mkpath also
    // succeeds when the folder exists.
    if (strPath.empty() || headings.empty() || !QDir().mkpath(QString::fromStdString(Folder())))
        return false;
    std::string strError;
    return CMappingFile::Write(strPath, strText, strError);
}

bool CMappingStore::Recall(const std::vector<std::string>& headings, std::vector<CMappingFile::ENTRY>& entries)
{
    const std::string strPath = PathFor(headings);
    std::string strError;
    return !strPath.empty() && !headings.empty() && QFile::exists(QString::fromStdString(strPath)) &&
           CMappingFile::Read(strPath, entries, strError) && !entries.empty();
}
