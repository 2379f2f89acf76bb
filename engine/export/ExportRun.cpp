#include "ExportRun.h"

CExportRun::CExportRun(FILE* pImport, const std::string& strFieldDelim, const std::string& strRecordDelim,
                       const CExportPlan& plan, CDocumentWriter& writer, CRunPort& port,
                       std::chrono::nanoseconds pacing)
    : m_pImport(pImport), m_strFieldDelim(Effective(strFieldDelim)), m_strRecordDelim(Effective(strRecordDelim)),
      m_record(m_strFieldDelim, m_strRecordDelim, writer, m_notices.loss), m_plan(plan), m_body(plan),
      m_writer(writer), m_port(port), m_turnPacer(pacing), m_progressPacer(pacing),
      m_bShowsProgress(port.ShowsProgress())
{
}

std::string CExportRun::Effective(const std::string& strDelim)
{
    // The double quote is taken as a quote before any delimiter is tried at it.
    return !strDelim.empty() && strDelim[0] == '"' ? std::string() : strDelim;
}
