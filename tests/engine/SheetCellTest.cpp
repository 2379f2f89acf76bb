// Cell values written as a sheet shows them: number formats read from their codes, numbers in
// their shortest form or their plain fixed format, dates and times as ISO 8601.
#include <gtest/gtest.h>

#include <string>

#include "SheetCell.h"

TEST(SheetCell, NumbersUnderTheirFormatCodes)
{
    struct CASE {
        const char* pszCode;
        double v;
        const char* pszShown;
    } const cases[] = {
        {"General", 1234.5, "1234.5"},
        {"General", 0.1, "0.1"},
        {"General", 123456789012345, "123456789012345"},  // whole, 15 digits: no exponent
        {"General", -0.0, "0"},
        {"General", 1e300, "1E+300"},
        {"@", 42, "42"},
        {"0", 2.5, "3"},                // half away from zero
        {"0", -2.5, "-3"},
        {"0.00", 2.675, "2.68"},        // on the decimal digits, not the binary value
        {"0.00", -0.001, "0.00"},       // no minus before a zero
        {"#,##0.00", 1234567.891, "1234567.89"},  // grouping left out
        {"0.0#", 1.5, "1.5"},
        {"0.0#", 1.256, "1.26"},
        {"00000", 1234, "01234"},
        {"#.##", 0.5, ".5"},
        {"0%", 0.125, "13%"},
        {"0.00%", 0.07, "7.00%"},
        {"0.00 \"kg\"", 2.5, "2.5"},     // text of its own: not plain
        {"#,##0,", 1234567, "1234567"},   // scaled by thousands: not plain
        {"0.00E+00", 12345, "12345"},
        {"yyyy-mm-dd", 46374, "2026-12-18"},
        {"d/m/yy", 29280, "1980-02-29"},
        {"mmm-yy", 29280, "1980-02-29"},
        {"[$-409]d\\-mmm\\-yyyy;@", 29280, "1980-02-29"},
        {"yyyy-mm-dd h:mm", 46374.6041666667, "2026-12-18 14:30"},
        {"h:mm AM/PM", 0.6041666667, "14:30"},
        {"hh:mm:ss", 0.604178, "14:30:01"},
        {"mm:ss", 0.000706, "00:01:01"},
        {"[h]:mm", 1.5, "36:00"},
        {"dd.mm.yyyy", 60, "1900-03-01"},       // the 1900 system's day that never was
        {"dd.mm.yyyy", 59, "1900-02-28"},
        {"dd.mm.yyyy", -1, "-1"},                // no date before the system's start
        {"dd.mm.yyyy", 3e6, "3000000"},          // nor after 9999
        {"[Red]0.00", 1.5, "1.50"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.pszCode);
        EXPECT_EQ(CSheetCell::Number(c.v, CSheetCell::FromCode(c.pszCode), false), c.pszShown) << c.v;
    }
    EXPECT_EQ(CSheetCell::Number(0, CSheetCell::FromCode("yyyy-mm-dd"), true), "1904-01-01");
}

TEST(SheetCell, BuiltinFormatsOfAWorkbook)
{
    const struct {
        int nId;
        double v;
        const char* pszShown;
    } cases[] = {{0, 0.5, "0.5"}, {1, 0.5, "1"}, {2, 0.5, "0.50"}, {3, 1234.4, "1234"}, {9, 0.5, "50%"},
                 {10, 0.5, "50.00%"}, {11, 1234.5, "1234.5"}, {14, 46374, "2026-12-18"}, {20, 0.75, "18:00"},
                 {21, 0.75, "18:00:00"}, {22, 46374.75, "2026-12-18 18:00"}, {46, 2, "48:00:00"}, {49, 7, "7"}};
    for (const auto& c : cases)
        EXPECT_EQ(CSheetCell::Number(c.v, CSheetCell::Builtin(c.nId), false), c.pszShown) << c.nId;
}

TEST(SheetCell, IsoValuesOfAnOpenDocument)
{
    EXPECT_EQ(CSheetCell::IsoDateTime("2026-12-18"), "2026-12-18");
    EXPECT_EQ(CSheetCell::IsoDateTime("2026-12-18T00:00:00"), "2026-12-18");
    EXPECT_EQ(CSheetCell::IsoDateTime("2026-12-18T14:30:00"), "2026-12-18 14:30");
    EXPECT_EQ(CSheetCell::IsoDateTime("2026-12-18T14:30:05.4"), "2026-12-18 14:30:05");
    EXPECT_EQ(CSheetCell::IsoDateTime("soon"), "");
    EXPECT_EQ(CSheetCell::IsoDuration("PT14H30M00S"), "14:30");
    EXPECT_EQ(CSheetCell::IsoDuration("PT01H02M03.6S"), "01:02:04");
    EXPECT_EQ(CSheetCell::IsoDuration("P1DT2H"), "26:00");
    EXPECT_EQ(CSheetCell::IsoDuration("-PT1H"), "-01:00");
    EXPECT_EQ(CSheetCell::IsoDuration("14:30"), "");
}
