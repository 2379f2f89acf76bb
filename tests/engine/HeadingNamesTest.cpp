/*
 * Checks how column headings from contacts exports are turned into names of the field type
 * catalogue. Match takes one heading and returns a catalogue name or null; MatchAll takes a whole
 * heading record and returns pairs of field number and name for the headings that matched. Names
 * found by Match are also looked up with FIELDTYPE::ByName, so renaming a catalogue entry without
 * changing the heading matcher shows up here.
 */
#include <gtest/gtest.h>

#include <string>

#include "FieldType.h"
#include "HeadingNames.h"

// One row per common heading of contacts exports, as mail programs and phones write them in
// English, German, French and Spanish (UTF-8 unless marked), and the catalogue name it matches.
TEST(HeadingNames, CommonHeadingsMatchTheirCatalogueNames)
{
    // Near words can part ways: "Title" is the form of address but "Job Title" the post, and
    // "Anniversary" keeps its own name while French "Anniversaire" is the birthday. A number
    // counts too: "Home Phone 2" has a catalogue name of its own, whereas "Business Phone 2" stays
    // unmapped and does not fall back to To:Phone. Some literals are cut in two because a hex
    // escape takes in every hex digit after it: in "\xc3\xa4" "ftlich" the f would otherwise join
    // the escape. A new heading needs the same cut before a digit or a letter from a to f.
    const struct {
        const char* pszHeading;
        const char* pszName;  // nullptr: stays unmapped
    } cases[] = {
        // English
        {"First Name", "To:Name"}, {"Middle Name", "To:Name"}, {"Last Name", "To:Name"},
        {"Surname", "To:Name"}, {"Family name", "To:Name"}, {"Given Name", "To:Name"},
        {"Title", "Mr./Mrs."}, {"Job Title", "To:Title"}, {"Company", "To:Company"},
        {"Organisation", "To:Company"}, {"Organization", "To:Company"},
        {"Business Street", "To:AddressLn1"}, {"Business Street 2", "To:AddressLn2"},
        {"Work Address", "To:AddressLn1"}, {"Business City", "To:City"}, {"Business State", "To:State"},
        {"Business Postal Code", "To:ZIP"}, {"ZIP", "To:ZIP"}, {"Postcode", "To:ZIP"},
        {"Country/Region", "To:Country"}, {"Business Country/Region", "To:Country"},
        {"Home Street", "Home:AddressLn1"}, {"Home City", "Home:City"}, {"Home Postal Code", "Home:ZIP"},
        {"E-mail Address", "To:Email"}, {"Email", "To:Email"}, {"Mail address", "To:Email"},
        {"Mobile Phone", "Cell Phone"}, {"Cell", "Cell Phone"}, {"Business Phone", "To:Phone"},
        {"Telephone", "To:Phone"}, {"Home Phone", "Home:Phone"}, {"Home Phone 2", "Home:Phone2"},
        {"Business Fax", "Work:Fax"}, {"Home Fax", "Home:Fax"}, {"Pager", "Pager"},
        {"Birthday", "To:BirthDay"}, {"Anniversary", "Anniversary"}, {"Spouse", "Spouse"},
        {"Notes", "Addrs:Notes"}, {"Assistant's Name", "Assitant"},
        {"E-mail 2 Address", nullptr}, {"Business Phone 2", nullptr}, {"Categories", nullptr},
        {"Web Page", nullptr}, {"Display Name", nullptr},
        // German
        {"Vorname", "To:Name"}, {"Weitere Vornamen", "To:Name"}, {"Nachname", "To:Name"},
        {"Anrede", "Mr./Mrs."}, {"Position", "To:Title"}, {"Firma", "To:Company"},
        {"Stra\xc3\x9f" "e gesch\xc3\xa4" "ftlich", "To:AddressLn1"}, {"Ort gesch\xc3\xa4" "ftlich", "To:City"},
        {"Postleitzahl gesch\xc3\xa4" "ftlich", "To:ZIP"}, {"Land/Region gesch\xc3\xa4" "ftlich", "To:Country"},
        {"Stra\xc3\x9f" "e privat", "Home:AddressLn1"}, {"E-Mail-Adresse", "To:Email"},
        {"Telefon gesch\xc3\xa4" "ftlich", "To:Phone"}, {"Telefon privat", "Home:Phone"},
        {"Mobiltelefon", "Cell Phone"}, {"Fax gesch\xc3\xa4" "ftlich", "Work:Fax"}, {"Geburtstag", "To:BirthDay"},
        {"Notizen", "Addrs:Notes"}, {"PLZ", "To:ZIP"},
        // French
        {"Pr\xc3\xa9nom", "To:Name"}, {"Deuxi\xc3\xa8me pr\xc3\xa9nom", "To:Name"}, {"Nom", "To:Name"},
        {"Titre", "Mr./Mrs."}, {"Fonction", "To:Title"}, {"Soci\xc3\xa9t\xc3\xa9", "To:Company"},
        {"Rue (bureau)", "To:AddressLn1"}, {"Ville (bureau)", "To:City"}, {"Code postal (bureau)", "To:ZIP"},
        {"Pays/R\xc3\xa9gion (bureau)", "To:Country"}, {"Rue (domicile)", "Home:AddressLn1"},
        {"Adresse de messagerie", "To:Email"}, {"Courriel", "To:Email"},
        {"T\xc3\xa9l\xc3\xa9phone (bureau)", "To:Phone"}, {"T\xc3\xa9l\xc3\xa9phone mobile", "Cell Phone"},
        {"T\xc3\xa9l\xc3\xa9" "copie (bureau)", "Work:Fax"}, {"Anniversaire", "To:BirthDay"},
        // Spanish
        {"Nombre", "To:Name"}, {"Segundo nombre", "To:Name"}, {"Apellidos", "To:Name"},
        {"Tratamiento", "Mr./Mrs."}, {"Puesto", "To:Title"}, {"Organizaci\xc3\xb3n", "To:Company"},
        {"Calle del trabajo", "To:AddressLn1"}, {"Ciudad de trabajo", "To:City"},
        {"C\xc3\xb3" "digo postal del trabajo", "To:ZIP"}, {"Pa\xc3\xads o regi\xc3\xb3n del trabajo", "To:Country"},
        {"Calle del domicilio", "Home:AddressLn1"}, {"Direcci\xc3\xb3n de correo electr\xc3\xb3nico", "To:Email"},
        {"Tel\xc3\xa9" "fono del trabajo", "To:Phone"}, {"Tel\xc3\xa9" "fono particular", "Home:Phone"},
        {"Tel\xc3\xa9" "fono m\xc3\xb3vil", "Cell Phone"}, {"Cumplea\xc3\xb1os", "To:BirthDay"},
        // Case, spaces, punctuation, a byte-order mark and Windows-1252 bytes do not count.
        {"\xef\xbb\xbf" "First Name", "To:Name"}, {"  E_MAIL  ", "To:Email"}, {"postal-code", "To:ZIP"},
        {"Stra\xdf" "e", "To:AddressLn1"}, {"T\xe9l\xe9phone", "To:Phone"},
        {"", nullptr}, {"12345", nullptr}, {"Kontonummer:", nullptr},
    };
    for (const auto& c : cases) {
        const char* pszGot = CHeadingNames::Match(c.pszHeading);
        // Null becomes "(none)" on both sides, since a std::string cannot be built from a null
        // pointer; a wrongly matched heading then fails with both texts printed.
        EXPECT_EQ(pszGot ? std::string(pszGot) : "(none)", c.pszName ? c.pszName : "(none)") << c.pszHeading;
        if (pszGot) {
            EXPECT_NE(FIELDTYPE::ByName(pszGot), nullptr) << pszGot;  // every answer is a catalogue name
        }
    }
}

// Several fields may share one catalogue name, as the parts of a person's name do here; the second
// match neither replaces the first nor is dropped.
TEST(HeadingNames, MatchAllNumbersTheFieldsAndLeavesTheRestUnmapped)
{
    const auto matches = CHeadingNames::MatchAll({"First Name", "Notes 2", "Last Name", "E-mail Address"});
    // Field numbers start at 1 and count the unmatched headings too. "Notes 2" is field 2 and
    // yields no pair, although "Notes" alone would match, so "Last Name" stays 3 and "E-mail
    // Address" 4. The pairs come in field order, which the comparison of the vectors depends on.
    const std::vector<std::pair<int64_t, std::string>> want = {{1, "To:Name"}, {3, "To:Name"}, {4, "To:Email"}};
    EXPECT_EQ(matches, want);
}
