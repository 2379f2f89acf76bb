/*
 * Holds the application icon as XPM text and the table that ties it to its id. The header string
 * gives 32 columns, 32 rows, 7 colours and one character per pixel, so seven colour lines and then
 * 32 rows of 32 characters must follow; a changed picture has to keep these numbers in step.
 */
#include "Resource.h"
#include "ResourceData.h"

// The application icon: a delimited table, an arrow and the import document; 32 x 32 pixels
// in at most 16 colours.
static const char* const s_mainframeXpm[] = {
    "32 32 7 1",
    "  c None",
    "w c #FFFFFF",
    "k c #000000",
    "b c #000080",
    "y c #FFFF80",
    "g c #808080",
    "G c #008000",
    "                                ",
    "                                ",
    "  kkkkkkkkkkkkk                 ",
    "  kyyygyyygyyyk                 ",
    "  kyyygyyygyyykkkkkkkkkkkkkkk   ",
    "  kyyygyyygyyykwwwwwwwwwwwwwk   ",
    "  kgggggggggggkwwwwwwwwwwwwwk   ",
    "  kyyygyyygyyykwwwwwwwwwwwwwk   ",
    "  kyyygyyygyyykbbbbbbbbbwwwwk   ",
    "  kyyygyyygyyykwwwwwwwwwwwwwk   ",
    "  kgggggggggggkwwwwwwwwwwwwwk   ",
    "  kyyygyyygyyykbbbbbbbbbbbwwk   ",
    "  kyyygyyygyyykwwwwwwwwwwwwwk   ",
    "  kyyygyyygyyykwwwwwwwwwwwwwk   ",
    "  kgggggggggggkbbbbbbbbbwwwwk   ",
    "  kyyygyyygyyykwwwwwwwwwwwwwk   ",
    "  kyyygyyygyyykwwwwwwwwwwwwwk   ",
    "  kkkkkkkkkkkkkbbbbbbbbbbbwwk   ",
    "            kwwGwwwwwwwwwwwwk   ",
    "            kwwGGwwwwwwwwwwwk   ",
    "            kwwGGGbbbbbbwwwwk   ",
    "            kwwGGGGwwwwwwwwwk   ",
    "   GGGGGGGGGGGGGGGGGwwwwwwwwk   ",
    "   GGGGGGGGGGGGGGGGGGbbbbbwwk   ",
    "   GGGGGGGGGGGGGGGGGwwwwwwwwk   ",
    "            kwwGGGGwwwwwwwwwk   ",
    "            kwwGGGbbbbbbwwwwk   ",
    "            kwwGGwwwwwwwwwwwk   ",
    "            kwwGwwwwwwwwwwwwk   ",
    "            kkkkkkkkkkkkkkkkk   ",
    "                                ",
    "                                ",
};

// CResources::LoadIcon walks this table until it meets a null picture, so a new icon belongs
// before the last entry. The null picture ends the scan, not the id 0.
const ICON_RESOURCE g_iconTable[] = {
    {IDR_MAINFRAME, s_mainframeXpm},
    {0, nullptr},
};
