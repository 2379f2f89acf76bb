// libFuzzer harness: random bytes as the import file, random delimiter choices, "Other" texts
// and mappings, through the preview scan and the export into memory files. The document and
// the counters are compared with the literal export model from the tests; any difference aborts.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "PlainWindow.h"
#include "model/ReferenceExport.h"

namespace {

const char* const kFieldChoices[] = {"Comma", "Semi-Colon", "CR/LF", "Tab", "Other", "", "LF"};
const char* const kRecordChoices[] = {"CR/LF", "Page Break", "Semi-Colon", "Tab", "Other", "", "LF"};
const char* const kNames[] = {"To:Name", "Date", "To:City", "Ignore", "Text", "Nope"};

// A file in memory with a path that fopen understands.
struct MEMFILE {
    int fd;
    std::string path;
    explicit MEMFILE(const std::string& bytes) : fd(memfd_create("qf", 0))
    {
        path = "/proc/self/fd/" + std::to_string(fd);
        if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            std::abort();
    }
    ~MEMFILE() { close(fd); }
    std::string Read() const
    {
        std::string out(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
        if (pread(fd, out.data(), out.size(), 0) != static_cast<ssize_t>(out.size()))
            std::abort();
        return out;
    }
};

void Check(bool bOk, const char* pszWhat)
{
    if (!bOk) {
        std::fprintf(stderr, "mismatch: %s\n", pszWhat);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    FuzzedDataProvider in(pData, nSize);
    const std::string fieldChoice = in.PickValueInArray(kFieldChoices);
    const std::string recordChoice = in.PickValueInArray(kRecordChoices);
    const std::string fieldOther = in.ConsumeRandomLengthString(4);
    const std::string recordOther = in.ConsumeRandomLengthString(4);
    const int nMaps = in.ConsumeIntegralInRange(1, 6);
    std::vector<std::pair<int, std::string>> maps;
    for (int m = 0; m < nMaps; ++m)
        maps.emplace_back(in.ConsumeIntegralInRange(-3, 30), in.PickValueInArray(kNames));
    const int nCancel = in.ConsumeIntegralInRange(-1, 40);
    const std::string file = in.ConsumeRemainingBytesAsString();
    if (file.empty())
        return 0;

    MEMFILE import(file), output("");
    CPlainWindow window;
    window.m_strImportPath = import.path;
    window.m_strExportPath = output.path;
    window.m_strFieldDelim = fieldChoice;
    window.m_strFieldOther = fieldOther;
    window.m_strRecordDelim = recordChoice;
    window.m_strRecordOther = recordOther;
    CReferenceScan model;
    model.fieldChoice = fieldChoice;
    model.fieldOther = fieldOther;
    model.recordChoice = recordChoice;
    model.recordOther = recordOther;
    for (const auto& [nField, strName] : maps) {
        auto pMap = std::make_unique<CFieldMap>();
        pMap->m_nField = nField;
        pMap->m_strName = strName;
        window.m_pConverter->AddMapping(std::move(pMap));
        model.AddMapping(nField, strName);
    }
    int nTurns = 0;
    window.m_onTurn = [&] { return nTurns++ == nCancel; };
    window.Refresh();
    model.Refresh(file);

    const int nResult = window.m_pConverter->Export();
    const CReferenceExport::RESULT expected = CReferenceExport::Run(model, file, nCancel);
    Check(nResult == expected.result, "result");
    Check(output.Read() == expected.document, "document");
    Check(nTurns == expected.turns, "turns");
    Check(window.m_nCurRecord == model.cur && window.m_nRecordCount == model.count &&
              window.m_nFieldCount == model.fields && window.m_nFirstField == model.first,
          "counters");
    for (int r = 0; r < PREVIEW_ROWS; ++r) {
        const PREVIEW_ROW& row = window.m_grid.m_rows[r];
        Check(row.strNumber == model.rows[r].number && row.strName == model.rows[r].name &&
                  row.strData == model.rows[r].data &&
                  row.bNameEnabled == model.rows[r].nameEnabled &&
                  row.bDataEnabled == model.rows[r].dataEnabled,
              "rows");
    }
    return 0;
}
