/*
 * Joins the unpacking of a zip part to expat, so that a part is parsed piece by piece and never
 * held whole. Parse hands expat the handler as user data, and the three callbacks cast it back and
 * pass on each event, with element names cut to their local part. Either side can end the work:
 * the zip by a failed read, the parser by bad XML, the handler by Done.
 */
#include "SheetXml.h"

#include <expat.h>

#include <cstring>

#include "SheetZip.h"

namespace {

constexpr char NS_SEPARATOR = '\x01';

void XMLCALL Start(void* pData, const XML_Char* pszName, const XML_Char** attrs)
{
    static_cast<CSheetXml::HANDLER*>(pData)->OnStart(CSheetXml::Local(pszName), attrs);
}

void XMLCALL End(void* pData, const XML_Char* pszName)
{
    static_cast<CSheetXml::HANDLER*>(pData)->OnEnd(CSheetXml::Local(pszName));
}

void XMLCALL Text(void* pData, const XML_Char* pText, int nLength)
{
    static_cast<CSheetXml::HANDLER*>(pData)->OnText(std::string_view(pText, static_cast<std::size_t>(nLength)));
}

}  // namespace

std::string_view CSheetXml::Local(const char* pszName)
{
    // Expat puts the namespace URI, then the separator, before a name that has a namespace; other
    // names come without one.
    const char* pszLocal = std::strchr(pszName, NS_SEPARATOR);
    return pszLocal ? pszLocal + 1 : pszName;
}

const char* CSheetXml::Attribute(const char** attrs, std::string_view strName)
{
    for (; attrs[0]; attrs += 2)
        if (Local(attrs[0]) == strName)
            return attrs[1];
    return nullptr;
}

bool CSheetXml::Parse(const CSheetZip& zip, const std::string& strPart, int64_t nLimit, HANDLER& handler,
                      std::string& strReason)
{
    XML_Parser parser = XML_ParserCreateNS("UTF-8", NS_SEPARATOR);
    if (!parser) {
        strReason = "cannot be read: out of memory";
        return false;
    }
    XML_SetUserData(parser, &handler);
    XML_SetElementHandler(parser, Start, End);
    XML_SetCharacterDataHandler(parser, Text);
    bool bXmlOk = true;
    const bool bRead = zip.Read(
        strPart, nLimit,
        [&](std::string_view part) {
            // The empty last piece is also expat's final call, which is what finds a document cut
            // short.
            bXmlOk = XML_Parse(parser, part.data(), static_cast<int>(part.size()), part.empty()) == XML_STATUS_OK;
            return bXmlOk && !handler.Done();
        },
        strReason);
    XML_ParserFree(parser);
    // Bad XML only stops the chunks early, which zip.Read counts as success, so the reason is set
    // here; a failed read keeps its own.
    if (bRead && !bXmlOk)
        strReason = "is damaged or incomplete";
    return bRead && bXmlOk;
}
