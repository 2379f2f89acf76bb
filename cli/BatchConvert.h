#pragma once

#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "qfconvert/qfconvert.h"

class CImportOptions;

// "convert --output-dir": several import files converted in one run with the same options, each
// into the folder under its own name (the import's name without its last extension, with .qf),
// replacing a document of that name as --output does. A file that fails is named on standard
// error and the others go on.
class CBatchConvert {
public:
    // Tells how a cancelled run ended and returns its exit code.
    using CancelReport = std::function<int(const qfconvert::ConvertResult&)>;

    CBatchConvert(CImportOptions& import, std::string strFolder);

    // Names each document; false with a usage error (two imports for one name, a document that
    // would replace an import file) before anything is written.
    bool Plan(const std::vector<std::string>& imports, std::string& strError);
    // Makes the folder when missing and converts each file in turn; returns the exit code: 0 all
    // converted, 1 the folder could not be made or some file was not converted (their count is the
    // last line on standard error), or what onCancel returns.
    int Run(const qfconvert::ProgressCallback& progress, const qfconvert::CancelPredicate& cancel,
            const CancelReport& onCancel);

    // The document's name for an import path: "in/data.v1.csv" is "data.v1.qf".
    static std::string DocumentName(const std::string& strImport);
    // The paths of a list, one a line; empty lines are left out.
    static std::vector<std::string> ReadList(std::istream& in);

private:
    // Converts one file; false when it was not converted (the reason is printed).
    bool ConvertOne(std::size_t nFile, const qfconvert::ProgressCallback& progress,
                    const qfconvert::CancelPredicate& cancel, qfconvert::ConvertResult& result);

    CImportOptions& m_import;
    const std::string m_strFolder;
    std::vector<std::string> m_imports, m_documents;  // the same length, in the order given
};
