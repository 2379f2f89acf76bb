/*
 * Converts a list of import files one after another into one folder, in two phases. Plan works out
 * the document path of each import and refuses clashes; Run then makes the folder and hands each
 * index to ConvertOne, which reads the two parallel lists that Plan filled. Plan must therefore
 * succeed before Run is called. The files share one options object, whose import path and note
 * prefix are set anew for each of them. A failed file is counted and the loop goes on, while a
 * cancelled one ends it.
 */
#include "BatchConvert.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include "Commands.h"
#include "ImportOptions.h"

namespace {

using FILE_ID = std::pair<dev_t, ino_t>;

// The file a path leads to; false when there is none.
bool FileId(const std::string& strPath, FILE_ID& id)
{
    struct stat info {};
    if (::stat(strPath.c_str(), &info) != 0)
        return false;
    // Device and inode together identify a file, so two spellings of a path, a symbolic link or a
    // hard link compare equal where the path texts would not.
    id = {info.st_dev, info.st_ino};
    return true;
}

}  // namespace

CBatchConvert::CBatchConvert(CImportOptions& import, std::string strFolder)
    : m_import(import), m_strFolder(std::move(strFolder))
{
}

std::string CBatchConvert::DocumentName(const std::string& strImport)
{
    std::string strName = strImport;
    while (strName.size() > 1 && strName.back() == '/')
        strName.pop_back();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    strName = strName.substr(strName.rfind('/') + 1);
    // A leading dot starts a hidden file's name, not an extension.
    const std::size_t nDot = strName.rfind('.');
    if (nDot != std::string::npos && nDot > 0)
        strName.resize(nDot);
    return strName + ".qf";
}

std::vector<std::string> CBatchConvert::ReadList(std::istream& in)
{
    std::vector<std::string> paths;
    for (std::string strLine; std::getline(in, strLine);)
        if (!strLine.empty())
            paths.push_back(strLine);
    return paths;
}

bool CBatchConvert::Plan(const std::vector<std::string>& imports, std::string& strError)
{
    m_imports = imports;
    m_documents.clear();
    std::map<std::string, std::size_t> byName;
    std::map<FILE_ID, std::size_t> importIds;
    for (std::size_t i = 0; i < imports.size(); ++i) {
        const std::string strName = DocumentName(imports[i]);
        m_documents.push_back((std::filesystem::path(m_strFolder) / strName).string());
        // emplace leaves the earlier entry in place, so it->second is the first import of that
        // name: "a/x.csv" and "b/x.txt" both want "x.qf".
        if (const auto [it, bNew] = byName.emplace(strName, i); !bNew) {
            strError = Quoted(imports[it->second]) + " and " + Quoted(imports[i]) + " would both be written to " +
                       Quoted(m_documents[i]);
            return false;
        }
        if (FILE_ID id; FileId(imports[i], id))
            importIds.emplace(id, i);
    }
    // A second loop, because a document may land on an import that comes later in the list. With
    // the folder "out", the import "out/b.qf" would get itself as its document. A document that
    // does not exist yet has no id and cannot clash.
    for (std::size_t i = 0; i < m_documents.size(); ++i) {
        FILE_ID id;
        if (const auto it = FileId(m_documents[i], id) ? importIds.find(id) : importIds.end(); it != importIds.end()) {
            strError = "the document of " + Quoted(imports[i]) + " would replace the import file " +
                       Quoted(imports[it->second]);
            return false;
        }
    }
    return true;
}

int CBatchConvert::Run(const qfconvert::ProgressCallback& progress, const qfconvert::CancelPredicate& cancel,
                       const CancelReport& onCancel)
{
    std::error_code error;
    std::filesystem::create_directories(m_strFolder, error);
    // The error code is tested and not the return value, which is also false when the folder
    // already exists.
    if (error)
        return FileError("cannot make the output folder " + Quoted(m_strFolder) + ": " + error.message());
    std::size_t nFailed = 0;
    for (std::size_t i = 0; i < m_imports.size(); ++i) {
        qfconvert::ConvertResult result;
        if (!ConvertOne(i, progress, cancel, result))
            ++nFailed;
        // The cancelled file was counted as failed just above, but this return leaves before the
        // count is used, and the remaining files are not started.
        if (result.code == qfconvert::Code::Cancelled)
            return onCancel(result);
    }
    // Flushed before the count is printed; a failed file then decides the exit code, whatever the
    // flush returned.
    const int nExit = FinishOutput();
    if (nFailed > 0)
        return FileError(std::to_string(nFailed) + " of " + std::to_string(m_imports.size()) +
                         " import files not converted");
    return nExit;
}

bool CBatchConvert::ConvertOne(std::size_t nFile, const qfconvert::ProgressCallback& progress,
                               const qfconvert::CancelPredicate& cancel, qfconvert::ConvertResult& result)
{
    const std::string& strImport = m_imports[nFile];
    m_import.m_strNotePrefix = m_imports.size() > 1 ? Quoted(strImport) + ": " : "";
    m_import.m_strImport = strImport;
    if (std::string strError; m_import.MatchHeadings(strError) != qfconvert::Code::Ok) {
        std::fprintf(stderr, "qfconvert-cli: %s not converted: %s\n", OneLine(Quoted(strImport)).c_str(),
                     OneLine(strError).c_str());
        return false;
    }
    result = qfconvert::Convert(strImport, m_documents[nFile], m_import.LibraryOptions(), progress, cancel);
    // Told before the result is looked at, so the guess is reported for a failed or cancelled file
    // too.
    m_import.TellGuess(result.guessed, result.fieldDelimiter, result.recordDelimiter, result.format);
    // No message here: Run passes the result to onCancel, which tells how the run ended.
    if (result.code == qfconvert::Code::Cancelled)
        return false;
    if (result.code != qfconvert::Code::Ok) {
        std::fprintf(stderr, "qfconvert-cli: %s not converted: %s\n", OneLine(Quoted(strImport)).c_str(),
                     OneLine(result.message).c_str());
        return false;
    }
    std::printf("%s\n", OneLine(result.outputPath).c_str());
    m_import.TellNotices(result.noticeCounts, result.format);
    return true;
}
