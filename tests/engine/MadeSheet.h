#pragma once

#include <zip.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Small spreadsheet packages made by the tests: the parts a writer puts in an .xlsx or .ods
// file around the cells given.
using SHEET_PARTS = std::vector<std::pair<std::string, std::string>>;

// Writes the parts as a zip package at strPath, each deflated.
inline void WriteZip(const std::string& strPath, const SHEET_PARTS& parts)
{
    int nError = 0;
    zip_t* pZip = zip_open(strPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &nError);
    if (!pZip)
        throw std::runtime_error("cannot create " + strPath);
    for (const auto& [strName, strText] : parts) {
        zip_source_t* pSource = zip_source_buffer(pZip, strText.data(), strText.size(), 0);
        if (!pSource || zip_file_add(pZip, strName.c_str(), pSource, ZIP_FL_ENC_UTF_8) < 0)
            throw std::runtime_error("cannot add " + strName);
    }
    if (zip_close(pZip) != 0)
        throw std::runtime_error("cannot write " + strPath);
}

// An .xlsx workbook of one worksheet whose <worksheet> holds strSheet (<sheetData> and what
// follows it), with the shared strings and the styles' <numFmts> and <cellXfs> given, and
// workbook properties strWorkbookPr (a <workbookPr/> or nothing). bAbsolute names the parts
// from the package root, as some writers do.
inline SHEET_PARTS XlsxParts(const std::string& strSheet, const std::string& strStrings = "",
                             const std::string& strStyles = "", const std::string& strWorkbookPr = "",
                             bool bAbsolute = false)
{
    const std::string strMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string strRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string strAt = bAbsolute ? "/xl/" : "";
    return {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Override "
         "PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
         "sheet.main+xml\"/></Types>"},
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" + strRel + "/officeDocument\" Target=\"" +
                            (bAbsolute ? "/" : "") + "xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns=\"" + strMain + "\" xmlns:r=\"" + strRel + "\">" + strWorkbookPr +
                                "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + strRel + "/worksheet\" Target=\"" + strAt + "worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"" + strRel + "/sharedStrings\" Target=\"" + strAt + "sharedStrings.xml\"/>"
         "<Relationship Id=\"rId3\" Type=\"" + strRel + "/styles\" Target=\"" + strAt + "styles.xml\"/>"
         "</Relationships>"},
        {"xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + strMain + "\">" + strSheet + "</worksheet>"},
        {"xl/sharedStrings.xml", "<sst xmlns=\"" + strMain + "\">" + strStrings + "</sst>"},
        {"xl/styles.xml", "<styleSheet xmlns=\"" + strMain + "\">" + strStyles + "</styleSheet>"},
    };
}

// An .ods workbook whose spreadsheet body holds strTables (<table:table> elements).
inline SHEET_PARTS OdsParts(const std::string& strTables, const std::string& strManifestExtra = "")
{
    return {
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
        {"META-INF/manifest.xml",
         "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
         "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\">" +
             strManifestExtra + "</manifest:file-entry></manifest:manifest>"},
        {"content.xml",
         "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
         "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\">"
         "<office:body><office:spreadsheet>" + strTables + "</office:spreadsheet></office:body>"
         "</office:document-content>"},
    };
}
