#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "ExportPacer.h"

class CConvertWindow;
class CDelimitedConverter;
class CDocumentWriter;

// The export record by record, step for step as the converter's own scans and the window's
// refresh page the preview through the file: exact for every delimiter pair and mapping list,
// but each record costs a scan of the whole file. Field texts that the preview cut are read
// whole by one more scan of their record.
class CStepExport {
public:
    CStepExport(CDelimitedConverter& converter, CConvertWindow& window, CDocumentWriter& writer,
                std::chrono::nanoseconds pacing);

    // Runs from the window's state after the run's opening refresh; EXPORT_OK,
    // EXPORT_CANCELLED, or EXPORT_FAILED when the converter failed the run (a read error, or an
    // import file that could not be reopened or changed). Write errors are left in the writer.
    int Run();

private:
    void WriteRecord(bool& bCancelled);
    std::string FetchFieldText(int64_t nField);
    std::string WholeText(int64_t nField);

    CDelimitedConverter& m_converter;
    CConvertWindow& m_window;
    CDocumentWriter& m_writer;
    CExportPacer m_turnPacer, m_progressPacer;
};
