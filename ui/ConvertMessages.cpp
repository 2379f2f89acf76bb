/*
 * Builds the strings the Convert command shows and keeps no state: the arguments go in and
 * finished text comes out. The texts about an output document give its absolute path, so the user
 * can find it whatever the working directory is.
 */
#include "ConvertMessages.h"

#include <filesystem>

#include "NoticeText.h"
#include "OutputName.h"
#include "PathChooser.h"

namespace {

constexpr const char* EXPORT_ERROR_TEXT = "An Error Occured During Export";

// How a hint names the Format entry of a text format.
std::string FormatChoiceText(TEXT_FORMAT format)
{
    return std::string("the Format \"") +
           (format == TEXT_FORMAT::WINDOWS_1252 ? "Windows-1252" : (format == TEXT_FORMAT::UTF8 ? "UTF-8" : "ASCII")) +
           " Delimited\"";
}

std::string FullPath(const std::string& strPath)
{
    // The error_code overload reports a failed lookup instead of throwing it; the path is then
    // shown as it was passed.
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(strPath, error);
    return error ? strPath : full.string();
}

}  // namespace

std::string CConvertMessages::OutputRefusal(const std::string& strExportText)
{
    // The save check runs only for typed text that names something already there; otherwise the
    // answer is "" without asking.
    if (!COutputName::IsTyped(strExportText) || !COutputName::IsTaken(strExportText))
        return {};
    return CPathChooser::SaveRefusal(strExportText);
}

std::string CConvertMessages::ExportError(const std::string& strReason)
{
    return strReason.empty() ? EXPORT_ERROR_TEXT : EXPORT_ERROR_TEXT + std::string("\n") + strReason;
}

std::string CConvertMessages::Complete(const std::string& strOutput, const std::vector<std::string>& notices)
{
    std::string strText = "Complete\n" + FullPath(strOutput);
    for (const std::string& strNotice : notices)
        strText += "\n" + strNotice;
    return strText;
}

std::vector<std::string> CConvertMessages::Notices(const IMPORT_NOTICES& notices, TEXT_FORMAT format)
{
    // When CTextFormat::Available() is false an empty CHOICE goes in, so FormatChoiceText is not
    // used for the hints.
    return CNoticeText::Lines(notices, format,
                              CTextFormat::Available() ? CNoticeText::CHOICE(FormatChoiceText) : CNoticeText::CHOICE());
}

std::string CConvertMessages::CancelNote(const std::string& strOutput, bool bUnchanged)
{
    if (bUnchanged)
        return "Cancelled: '" + FullPath(strOutput) + "' is unchanged";
    return "Cancelled: the records written before are in " + FullPath(strOutput);
}
