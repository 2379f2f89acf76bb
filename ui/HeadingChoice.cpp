/*
 * Works out where the data records of the import file begin, and reads the heading texts, before
 * each refresh. Prepare runs the steps: a path not guessed for yet goes through Guess, which sets
 * the delimiter lists, the heading box and the skip field; SetStart then turns those controls into
 * a file offset in the dialog's m_nImportStart. The guess has to come first, as the offset is
 * counted with the delimiters it chose. SetStart runs again only when a key made of the path, the
 * choices and the file's stamp changes; otherwise Prepare gives back the stored result and note.
 */
#include "HeadingChoice.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <limits>

#include "ConvertDlg.h"
#include "HeadingDetector.h"
#include "HeadingRecord.h"
#include "ImportFile.h"
#include "ImportStart.h"
#include "Resource.h"

namespace {

// The import file as the engine reads it, from nStart; null when it cannot be opened.
FILE* OpenAt(const std::string& strPath, int64_t nStart)
{
    FILE* pFile = nullptr;
    int nError = 0;
    CImportFile::Open(strPath, pFile, nError, [](const char*) {}, nStart);
    return pFile;
}

bool HeadingsChecked(const CConvertDlg& dlg)
{
    const auto* pBox = qobject_cast<const QCheckBox*>(dlg.GetDlgItem(IDC_HEADINGS));
    return pBox && pBox->isChecked();
}

}  // namespace

int64_t CHeadingChoice::SkipOf(const std::string& strText)
{
    // At most nine digits pass, so std::stoll can neither overflow nor throw: "12" gives 12, while
    // "-1", " 3" and a number of ten digits give 0.
    if (strText.empty() || strText.size() > 9 || strText.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoll(strText);
}

bool CHeadingChoice::Prepare(CConvertDlg& dlg, CDelimitedConverter& converter, CImportDetection& detection,
                             std::string& strNote)
{
    const std::string strPath = dlg.GetImportPathText();
    struct stat info {};
    if (strPath.empty() || ::stat(strPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        dlg.m_nImportStart = 0;  // the refresh tells what is wrong with the path
        m_headings.clear();
        // Without a key, a path that comes back is worked out afresh. m_strGuessedFor stays, so
        // the choices for that path are not guessed over.
        m_strPreparedFor.clear();
        return true;
    }
    if (strPath != m_strGuessedFor)
        Guess(dlg, converter, detection, strPath);
    // The key and SetStart take the delimiters from the converter, so it is brought up to date
    // before either reads them.
    converter.UpdateDelimiters();
    // The size and the modification time are part of the key, so a file rewritten under the same
    // path has its start and headings worked out again.
    const std::string strKey = strPath + '\n' + converter.GetFieldDelim() + '\n' + converter.GetRecordDelim() + '\n' +
                               (HeadingsChecked(dlg) ? "1" : "0") + dlg.GetDlgItemText(IDC_SKIP) + '\n' +
                               std::to_string(info.st_size) + '.' + std::to_string(info.st_mtim.tv_sec) + '.' +
                               std::to_string(info.st_mtim.tv_nsec);
    if (strKey != m_strPreparedFor) {
        m_strPreparedFor = strKey;
        m_bReady = SetStart(dlg, converter, m_strNote);
    }
    strNote = m_strNote;
    return m_bReady;
}

void CHeadingChoice::Guess(CConvertDlg& dlg, CDelimitedConverter& converter, CImportDetection& detection,
                           const std::string& strPath)
{
    FILE* pFile = OpenAt(strPath, 0);
    if (!pFile)
        return;
    // Set only once the file is open: a path that fails to open is tried again at the next
    // Prepare.
    m_strGuessedFor = strPath;
    detection.FileOpened(dlg, pFile);  // the delimiters first: the records are split by them
    converter.UpdateDelimiters();
    const CHeadingDetector::RESULT guess =
        CHeadingDetector::FromStream(pFile, converter.GetFieldDelim(), converter.GetRecordDelim());
    CImportStart::Close(pFile);
    if (auto* pBox = qobject_cast<QCheckBox*>(dlg.GetDlgItem(IDC_HEADINGS))) {
        const QSignalBlocker block(pBox);
        pBox->setChecked(guess.bHeadings);
    }
    if (auto* pSkip = qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_SKIP))) {
        const QSignalBlocker block(pSkip);
        pSkip->setText(QString::number(guess.nSkip));
    }
}

bool CHeadingChoice::SetStart(CConvertDlg& dlg, CDelimitedConverter& converter, std::string& strNote)
{
    const std::string strPath = dlg.GetImportPathText();
    const bool bHeadings = HeadingsChecked(dlg);
    const int64_t nSkip = SkipOf(dlg.GetDlgItemText(IDC_SKIP));
    const char* pszRecord = converter.GetRecordDelim();
    int nError = 0;
    // The heading record counts as one more to pass: with 2 records skipped and the box on, the
    // data starts after 3.
    const long long nStart = CHeadingRecord::StartAfter(strPath, pszRecord, nSkip + (bHeadings ? 1 : 0), nError);
    m_headings.clear();
    strNote.clear();
    if (nStart == -1) {
        // Past the end: the refresh finds no content and the controls that need a file go.
        dlg.m_nImportStart = std::numeric_limits<int32_t>::max();
        strNote = bHeadings ? "No record after the headings" : "No record after the records skipped";
        return false;
    }
    dlg.m_nImportStart = nStart < 0 ? 0 : nStart;  // a read error: the refresh reports it
    if (!bHeadings || nStart < 0)
        return true;
    // The heading record begins where the skipped ones end, so this second search passes one
    // record less than the first.
    const long long nHeading = CHeadingRecord::StartAfter(strPath, pszRecord, nSkip, nError);
    // When the heading cannot be read, the headings stay empty but the result is still true, as
    // the data start is already set.
    if (FILE* pFile = nHeading >= 0 ? OpenAt(strPath, nHeading) : nullptr) {
        const auto records = CHeadingDetector::LeadRecords(pFile, converter.GetFieldDelim(), pszRecord, 1, nError);
        if (!records.empty())
            m_headings = records.front();
        CImportStart::Close(pFile);
    }
    return true;
}
