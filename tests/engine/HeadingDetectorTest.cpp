/*
 * Writes small delimited texts to temporary files and checks what CHeadingDetector reads from
 * them. FromStream has to tell whether the text has a heading record and how many records stand
 * before it; LeadRecords has to split the first records into fields. Both take an open stream and
 * the delimiters from the caller, and report read errors as an errno value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadingDetector.h"
#include "engine/TempFile.h"

TEST(HeadingDetector, TellsHeadingsAndPreamblesFromTheFirstRecords)
{
    // nSkip counts the records ahead of the headings, an empty one included: the bank statement
    // has Kontonummer, Zeitraum, an empty line and one more title before Buchungstag, which makes
    // 4. It is 0 where the headings come first and also where there are none, so it means
    // something only together with bHeadings.
    const struct {
        const char* pszWhat;
        std::string bytes;
        bool bHeadings;
        int64_t nSkip;
    } cases[] = {
        {"contacts headings",
         "First Name,Last Name,Company,E-mail Address,Mobile Phone\r\n"
         "Ann,Lee,Acme,ann@acme.example,555 0101\r\nBo,Park,,bo@park.example,\r\n",
         true, 0},
        {"headings the table does not know, over numbers",
         "Kunde;Betrag;Datum\nMeier;12,50;01.03.2024\nSchulz;7,00;02.03.2024\n", true, 0},
        {"numbers in the first row", "1,Ann,Lee\n2,Bo,Park\n3,Cy,Ng\n", false, 0},
        {"a single-record file", "First Name,Last Name,E-mail Address\r\n", false, 0},
        {"duplicate headings", "Name,Name,Phone\nAnn,Lee,555 0101\nBo,Park,555 0102\n", false, 0},
        {"all text, like the records below", "Ann,Lee\nBo,Park\nCy,Ng\n", false, 0},
        {"a heading again in its column", "City,Phone\nCity,555\nOslo,556\n", false, 0},
        {"a bank statement's preamble",
         "Kontonummer:;12345678\nZeitraum:;01.03.2024 - 31.03.2024\n\nUms\xc3\xa4tze\n"
         "Buchungstag;Valuta;Text;Betrag\n01.03.2024;01.03.2024;Miete;-800,00\n"
         "02.03.2024;02.03.2024;Gehalt;2500,00\n03.03.2024;03.03.2024;Strom;-60,00\n",
         true, 4},
        {"quoted headings with a delimiter inside",
         "\"Name, full\",\"E-mail\"\n\"Lee, Ann\",ann@x.example\n\"Park, Bo\",bo@x.example\n", true, 0},
        {"one column of names under a known heading", "Name\nAnn Lee\nBo Park\n", true, 0},
    };
    for (const auto& c : cases) {
        CTempFile file(c.bytes);
        FILE* pFile = std::fopen(file.Path().c_str(), "rb");
        // A single semicolon anywhere makes it the delimiter, which keeps the comma of 12,50
        // inside its field. A case split by commas must therefore hold no semicolon.
        const char* pszField = c.bytes.find(';') != std::string::npos ? ";" : ",";
        const char* pszRecord = c.bytes.find("\r\n") != std::string::npos ? "\r\n" : "\n";
        const CHeadingDetector::RESULT result = CHeadingDetector::FromStream(pFile, pszField, pszRecord);
        std::fclose(pFile);
        EXPECT_EQ(result.bHeadings, c.bHeadings) << c.pszWhat;
        EXPECT_EQ(result.nSkip, c.nSkip) << c.pszWhat;
        EXPECT_EQ(result.nReadErrno, 0) << c.pszWhat;
    }
}

TEST(HeadingDetector, LeadRecordsSplitByTheScanRules)
{
    // The quoted field keeps its comma, loses its outer quotes and turns each doubled quote into
    // one, giving b,"c". The last record counts although no CR LF ends it.
    CTempFile file("a,\"b,\"\"c\"\"\",d\r\ne\r\nf,g");
    FILE* pFile = std::fopen(file.Path().c_str(), "rb");
    // Starts at -1 so that the final 0 shows it was written.
    int nErrno = -1;
    const auto records = CHeadingDetector::LeadRecords(pFile, ",", "\r\n", 10, nErrno);
    // Reads the same stream again without a rewind here, yet has to begin at the first record; the
    // limit of 2 then leaves out the third.
    const auto two = CHeadingDetector::LeadRecords(pFile, ",", "\r\n", 2, nErrno);
    std::fclose(pFile);
    const std::vector<std::vector<std::string>> want = {{"a", "b,\"c\"", "d"}, {"e"}, {"f", "g"}};
    EXPECT_EQ(records, want);
    EXPECT_EQ(two, std::vector<std::vector<std::string>>(want.begin(), want.begin() + 2));
    EXPECT_EQ(nErrno, 0);
}
