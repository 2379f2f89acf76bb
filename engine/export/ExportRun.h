#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "BodyPlan.h"
#include "DocumentWriter.h"
#include "ExportPacer.h"
#include "ExportPlan.h"
#include "ImportNotices.h"
#include "ProgressText.h"
#include "RecordWriter.h"
#include "RunPort.h"

// What both exports hold for a run and do alike: the import stream and the delimiters as the
// run reads them, the plan and its body, the document and record writers, the port, the pacing
// of user-interface turns and progress, and what the texts written left out. The stream, plan,
// writer and port are not owned and must outlive the run.
class CExportRun {
public:
    CExportRun(FILE* pImport, const std::string& strFieldDelim, const std::string& strRecordDelim,
               const CExportPlan& plan, CDocumentWriter& writer, CRunPort& port,
               std::chrono::nanoseconds pacing);
    CExportRun(const CExportRun&) = delete;
    CExportRun& operator=(const CExportRun&) = delete;

    // How bytes above 127 are read (not owned); left out unless set.
    void SetTextFormat(CTextFormat& format) { m_record.SetTextFormat(format); }
    // Whether "" after a closing quote is a quote character of the text (see CFieldRender).
    void SetQuoteEscapes(bool bEscapes) { m_record.Render().SetQuoteEscapes(bEscapes); }

    // The first user-interface turn passed: the step-by-step run would have looked every
    // mapping up by now.
    bool LookedUp() const { return m_bLookedUp; }

protected:
    ~CExportRun() = default;

    // The delimiter as the run reads it: one that starts with the double quote counts as empty.
    static std::string Effective(const std::string& strDelim);

    // The user-interface turns of a record's mappings; returns those passed, all unless one met
    // a cancel (m_bCancelled is then set).
    std::size_t TakeTurns()
    {
        std::size_t nTurns = 0;
        m_turnPacer.TakeTurns(nTurns, m_plan.m_nMappings, [&] { return m_bCancelled = m_port.UserInterfaceTurn(); });
        return nTurns;
    }

    // Record nCur is the current one; progress is reported with it when bLast, at the last of
    // nCount records, or when due.
    void Report(int64_t nCur, int64_t nCount, bool bLast)
    {
        m_port.SetCurrentRecord(nCur);
        if (m_bShowsProgress && (bLast || nCur >= nCount || m_progressPacer.Due()))
            m_port.ReportProgress(nCur, m_progressText.For(nCur, nCount));
    }

    // A body written group by group after nTurns turns passed: each group whose turns all passed,
    // its fields through writeField(fetch, bBlank) in the order of fetches, then what ends the
    // body, or after a cancel what ends the last part begun. nGroups: the groups written. False,
    // as soon as writeField returns false (a read error), with the body left unfinished.
    template <class WriteField>
    bool WriteByGroups(const std::vector<CBodyPlan::FETCH>& fetches, std::size_t nTurns, std::size_t& nGroups,
                       WriteField writeField)
    {
        std::size_t nFetch = 0;
        for (nGroups = 0; nGroups < m_plan.m_groups.size(); ++nGroups) {
            const CExportPlan::GROUP& group = m_plan.m_groups[nGroups];
            if (group.nMapping + 1 > nTurns)
                break;
            m_bLookedUp = true;
            m_writer.Raw(m_body.Joint(nGroups));
            for (std::size_t f = 0; f < group.fields.size(); ++f)
                if (!writeField(fetches[nFetch++], f > 0))
                    return false;
        }
        m_writer.Raw(nGroups == 0 ? CDocumentWriter::BODY_START : CDocumentWriter::GROUP_END);
        if (!m_bCancelled)
            m_writer.BodyEnd();
        return true;
    }

    FILE* m_pImport;
    const std::string m_strFieldDelim, m_strRecordDelim;  // as Effective gives them
    IMPORT_NOTICES m_notices;
    int64_t m_nLossBefore = 0;  // the loss counted before the body being written
    CRecordWriter m_record;     // the field texts and joints, counting into m_notices.loss
    const CExportPlan& m_plan;
    CBodyPlan m_body;  // the fields read and the body written
    CDocumentWriter& m_writer;
    CRunPort& m_port;
    std::string m_tagTail;  // the last bytes of a text looked at for document tags
    int m_nReadErrno = 0;
    bool m_bCancelled = false, m_bLookedUp = false;

private:
    CExportPacer m_turnPacer, m_progressPacer;
    const bool m_bShowsProgress;
    CProgressText m_progressText;
};
