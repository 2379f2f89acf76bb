#include "DelimitedConverter.h"

#include "ConvertWindow.h"

CDelimitedConverter::CDelimitedConverter(CConvertWindow& window) : m_window(window) {}

CDelimitedConverter::~CDelimitedConverter()
{
    m_window.m_mapList.clear();
    if (m_pFile)
        std::fclose(m_pFile);
}

void CDelimitedConverter::UpdateDelimiters() {}

int CDelimitedConverter::EnableFieldDelimOther(const std::string&) { return 1; }

int CDelimitedConverter::EnableRecordDelimOther(const std::string&) { return 1; }

int CDelimitedConverter::SetImportFile(FILE* pFile)
{
    if (m_pFile)
        std::fclose(m_pFile);
    m_pFile = pFile;
    return 1;
}

int CDelimitedConverter::LoadPreview() { return 1; }

int CDelimitedConverter::ClampCurrentRecord() { return 1; }

int CDelimitedConverter::ClampFirstField() { return 1; }

int CDelimitedConverter::LookupFieldType(CFieldMap*) const { return 0; }

void CDelimitedConverter::AddMapping(std::unique_ptr<CFieldMap>) {}

int CDelimitedConverter::CollectMappings() { return 1; }

int CDelimitedConverter::ShowMappings() { return 1; }

// ---- export: owned by the export engineer ----

FILE* CDelimitedConverter::OpenOutput() { return nullptr; }

void CDelimitedConverter::WriteBodyStart(FILE*) {}

void CDelimitedConverter::WriteMeta(FILE*, const CFieldMap*) {}

void CDelimitedConverter::WriteBodyEnd(FILE*) {}

int CDelimitedConverter::CloseOutput(FILE*) { return 0; }

int CDelimitedConverter::Export() { return EXPORT_FAILED; }

// ---- end export ----
