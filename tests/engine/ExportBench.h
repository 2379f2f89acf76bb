#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TextFormat.h"
#include "cases/CaseSetup.h"
#include "engine/HookedWindow.h"
#include "engine/TempFile.h"

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The files a run may have left beside strPath while it wrote a replacement: ".name.*".
inline std::vector<std::string> FilesBeside(const std::string& strPath)
{
    const std::size_t nSlash = strPath.rfind('/');
    const std::string strPrefix = "." + strPath.substr(nSlash + 1) + ".";
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(strPath.substr(0, nSlash)))
        if (entry.path().filename().string().rfind(strPrefix, 0) == 0)
            found.push_back(entry.path());
    return found;
}

// A file of nRecords comma-separated records of three fields ending in CR LF.
inline std::string Letters(int nRecords)
{
    std::string file;
    for (int i = 0; i < nRecords; ++i)
        file += "name" + std::to_string(i) + ",street " + std::to_string(i) + ",2024-01-02\r\n";
    return file;
}

// The engine side of an export test: a window refreshed on the file as the Convert command does
// before it runs, writing over an older document; progress reports and turns are recorded.
class CExportBench {
public:
    // With skipped, the file holds those bytes before the setup's and is read from the byte after.
    explicit CExportBench(const SETUP& setup, bool bShowProgress = true, const std::string& skipped = "")
        : m_import(skipped + setup.file)
    {
        m_window.m_strImportPath = m_import.Path();
        m_window.m_nImportStart = static_cast<int64_t>(skipped.size());
        m_window.m_strExportPath = m_output.Path();
        m_window.m_strFieldDelim = setup.fieldChoice;
        m_window.m_strFieldOther = setup.fieldOther;
        m_window.m_strRecordDelim = setup.recordChoice;
        m_window.m_strRecordOther = setup.recordOther;
        TEXT_FORMAT format = TEXT_FORMAT::ASCII;
        CTextFormat::FromName(setup.format, format);
        m_window.m_pConverter->SetTextFormat(format);
        m_window.m_pConverter->SetQuoteRule(setup.quotes == "csv" ? QUOTE_RULE::CSV
                                            : setup.quotes == "none" ? QUOTE_RULE::NONE
                                                                     : QUOTE_RULE::TOGGLE);
        for (const auto& [field, name] : setup.maps) {
            auto pMap = std::make_unique<CFieldMap>();
            pMap->m_nField = field;
            pMap->m_strName = name;
            m_window.m_pConverter->AddMapping(std::move(pMap));
        }
        if (bShowProgress)
            m_window.m_onProgress = [this](int nPos, const std::string& text) {
                m_progress.emplace_back(nPos, text);
            };
        m_window.m_onTurn = [this] {
            if (m_duringTurn)
                m_duringTurn(m_nTurns);
            return m_nTurns++ == m_nCancelTurn;
        };
        m_window.Refresh();
    }

    int Export(int nCancelTurn = -1)
    {
        m_nCancelTurn = nCancelTurn;
        return m_window.m_pConverter->Export();
    }
    // The output's name with nothing under it, so that a cancelled run keeps what it wrote
    // (a cancel over an existing file leaves that file as it was).
    void NewOutput() const { std::remove(m_output.Path().c_str()); }
    std::string Document() const { return ReadFile(m_output.Path()); }
    // After a failed run: the output holds what it held before, and nothing new is beside it.
    bool KeptOldDocument() const { return Document() == OLD_DOCUMENT && FilesBeside(m_output.Path()).empty(); }

    static constexpr const char* OLD_DOCUMENT = "an older document\n";
    CTempFile m_import;
    CTempFile m_output{OLD_DOCUMENT};  // a name typed over an existing file
    CHookedWindow m_window;
    std::function<void(int)> m_duringTurn;  // runs at each turn, given its number
    std::vector<std::pair<int, std::string>> m_progress;
    int m_nTurns = 0;
    int m_nCancelTurn = -1;
};
