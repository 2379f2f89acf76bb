#include "ImportDetection.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include "DelimiterChoices.h"
#include "DelimiterDetector.h"
#include "Dialog.h"
#include "ImportText.h"
#include "Resource.h"
#include "TextDetector.h"

namespace {

// Selects the entry strChoice of a list without raising its change event; returns strChoice.
std::string SelectChoice(CDialog& dlg, int nListId, const std::string& strChoice)
{
    if (auto* pCombo = qobject_cast<QComboBox*>(dlg.GetDlgItem(nListId)))
        dlg.SetCurSel(nListId, pCombo->findText(QString::fromLatin1(strChoice.c_str())));
    return strChoice;
}

// Puts strText in an "Other" edit without raising its change event; returns strText.
std::string SetOtherText(CDialog& dlg, int nEditId, const std::string& strText)
{
    if (auto* pEdit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(nEditId))) {
        const QSignalBlocker block(pEdit);
        dlg.SetDlgItemText(nEditId, strText);
    }
    return strText;
}

}  // namespace

void CImportDetection::FileOpened(CDialog& dlg, FILE* pFile)
{
    const std::string strPath = dlg.GetDlgItemText(IDC_IMPORT_PATH);
    std::size_t nSheet = 0;
    const bool bSheet = pFile && !CImportText::SheetNames(pFile, nSheet).empty();
    FixForSheet(dlg, bSheet);
    if (bSheet)
        m_strDetectedFor = strPath;
    if (strPath == m_strDetectedFor || !pFile)
        return;
    m_strDetectedFor = strPath;
    GuessFormat(dlg, pFile);
    const std::string strField = dlg.GetDlgItemText(IDC_FIELD_DELIM);
    const std::string strRecord = dlg.GetDlgItemText(IDC_RECORD_DELIM);
    const std::string strFieldOther = dlg.GetDlgItemText(IDC_FIELD_DELIM_OTHER);
    const bool bField = strField.empty() || (strField == m_strFieldDetected &&
                                             (strField != CDelimiterChoices::OTHER ||
                                              strFieldOther == m_strFieldOtherDetected));
    const bool bRecord = strRecord.empty() || strRecord == m_strRecordDetected;
    if (!bField && !bRecord)
        return;
    const CDelimiterDetector::RESULT detected = CDelimiterDetector::FromStream(pFile);
    if (detected.nReadErrno != 0) {
        m_strDetectedFor.clear();  // the choices stay; the next refresh tries again
        return;
    }
    if (bField) {
        // A delimiter the list does not offer goes into the "Other" edit; text the guess put
        // there for an earlier file goes again.
        if (!detected.strFieldOther.empty() || strFieldOther == m_strFieldOtherDetected)
            m_strFieldOtherDetected = SetOtherText(dlg, IDC_FIELD_DELIM_OTHER, detected.strFieldOther);
        m_strFieldDetected = SelectChoice(dlg, IDC_FIELD_DELIM, detected.strFieldChoice);
    }
    // A file that mixes line ends ends a record at each of them, rather than merging records.
    if (bRecord)
        m_strRecordDetected = SelectChoice(dlg, IDC_RECORD_DELIM,
                                           detected.bMixedLineEnds ? CDelimiterChoices::ANY_LINE_END
                                                                   : detected.strRecordChoice);
}

void CImportDetection::FixForSheet(CDialog& dlg, bool bSheet)
{
    // A sheet is read as its CSV export in UTF-8: its lists are set so, and closed to change.
    for (const int nId : {IDC_FIELD_DELIM, IDC_FIELD_DELIM_OTHER, IDC_RECORD_DELIM, IDC_RECORD_DELIM_OTHER})
        if (bSheet)
            dlg.EnableDlgItem(nId, false);
    if (bSheet || m_bSheet)
        dlg.EnableDlgItem(IDC_FORMAT, !bSheet);
    m_bSheet = bSheet;
    if (!bSheet)
        return;
    m_strFieldDetected = SelectChoice(dlg, IDC_FIELD_DELIM, "Comma");
    m_strRecordDetected = SelectChoice(dlg, IDC_RECORD_DELIM, "CR/LF");
    m_strFieldOtherDetected.clear();
    if (CTextFormat::Available())
        SelectChoice(dlg, IDC_FORMAT, "UTF-8 Delimited");
}

void CImportDetection::GuessFormat(CDialog& dlg, FILE* pFile) const
{
    if (m_bFormatPicked || !CTextFormat::Available())
        return;
    const CTextDetector::RESULT detected = CTextDetector::FromStream(pFile);
    if (detected.nReadErrno != 0)
        return;
    const TEXT_FORMAT format = CImportText::FromUtf16(pFile) ? TEXT_FORMAT::UTF8 : detected.format;
    const char* pszEntry = format == TEXT_FORMAT::UTF8
                               ? "UTF-8 Delimited"
                               : (format == TEXT_FORMAT::WINDOWS_1252 ? "Windows-1252 Delimited" : "ASCII Delimited");
    SelectChoice(dlg, IDC_FORMAT, pszEntry);
}

void CImportDetection::FieldChoiceChanged(CDialog& dlg)
{
    if (!m_strFieldOtherDetected.empty() && dlg.GetDlgItemText(IDC_FIELD_DELIM_OTHER) == m_strFieldOtherDetected)
        m_strFieldOtherDetected = SetOtherText(dlg, IDC_FIELD_DELIM_OTHER, "");
}

TEXT_FORMAT CImportDetection::ChosenFormat(const CDialog& dlg)
{
    std::string strName = dlg.GetDlgItemText(IDC_FORMAT);
    strName = strName.substr(0, strName.find(' '));
    TEXT_FORMAT format = TEXT_FORMAT::ASCII;
    return CTextFormat::FromName(strName, format) ? format : TEXT_FORMAT::ASCII;
}
