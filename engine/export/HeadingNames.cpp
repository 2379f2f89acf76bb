/*
 * Turns a heading as people write it into a catalogue name, by table lookup alone. Key reduces the
 * heading to lower-case ASCII letters and digits, so spacing, punctuation, accents and the byte
 * encoding no longer matter. Match looks the whole key up among the known words, and failing that
 * takes one word for where off either end and looks up the rest. The topic and the place then pick
 * the name from a small grid, in which a gap means no match. MatchAll does this for a row of
 * headings. Nothing is kept between calls, and the tables are constant.
 */
#include "HeadingNames.h"

#include <array>
#include <cctype>
#include <cstring>

namespace {

// What a heading is about, before a word for where chooses the catalogue name.
enum class TOPIC {
    // NONE says that a key is no known word. It has no row in RESULTS, so NameOf gives nullptr for
    // it as well.
    NONE, NAME, COURTESY, JOB_TITLE, COMPANY, STREET, STREET2, CITY, STATE, ZIP, COUNTRY, EMAIL, PHONE,
    PHONE2, CELL, FAX, PAGER, BIRTHDAY, ANNIVERSARY, SPOUSE, ASSISTANT, NOTES, EXTENSION, SALUTATION,
    SUBJECT, DATE,
};

// The values are the column numbers of RESULT::pszName, which NameOf indexes with them directly,
// so they must stay 0 to 2 in the order of the names in each row of RESULTS.
enum WHERE { ANY = 0, WORK = 1, HOME = 2 };

// One known word and its topic. Several words may share a topic, while a word entered twice would
// only ever give the topic of its first entry.
struct WORD {
    // Must be spelt exactly as CHeadingNames::Key would give it: lower case, no spaces or signs,
    // accents folded, as in "societe" for "Société". An entry in another form could never be equal
    // to a key.
    const char* pszKey;
    TOPIC topic;
};

// The words people use, as keys (see CHeadingNames::Key), in English, German, French, Spanish.
constexpr WORD WORDS[] = {
    // Names: first, middle and last all go to To:Name, in file order.
    {"name", TOPIC::NAME}, {"fullname", TOPIC::NAME}, {"firstname", TOPIC::NAME},
    {"givenname", TOPIC::NAME}, {"forename", TOPIC::NAME}, {"middlename", TOPIC::NAME},
    {"lastname", TOPIC::NAME}, {"surname", TOPIC::NAME}, {"familyname", TOPIC::NAME},
    {"vorname", TOPIC::NAME}, {"nachname", TOPIC::NAME}, {"familienname", TOPIC::NAME},
    {"zweitervorname", TOPIC::NAME}, {"weiterevornamen", TOPIC::NAME},
    {"prenom", TOPIC::NAME}, {"nom", TOPIC::NAME}, {"nomdefamille", TOPIC::NAME},
    {"deuxiemeprenom", TOPIC::NAME}, {"secondprenom", TOPIC::NAME}, {"nomcomplet", TOPIC::NAME},
    {"nombre", TOPIC::NAME}, {"apellido", TOPIC::NAME}, {"apellidos", TOPIC::NAME},
    {"segundonombre", TOPIC::NAME}, {"segundoapellido", TOPIC::NAME}, {"nombrecompleto", TOPIC::NAME},
    // The courtesy title before a name, and the job title.
    {"title", TOPIC::COURTESY}, {"anrede", TOPIC::COURTESY}, {"titre", TOPIC::COURTESY},
    {"civilite", TOPIC::COURTESY}, {"tratamiento", TOPIC::COURTESY},
    {"jobtitle", TOPIC::JOB_TITLE}, {"position", TOPIC::JOB_TITLE}, {"berufsbezeichnung", TOPIC::JOB_TITLE},
    {"fonction", TOPIC::JOB_TITLE}, {"poste", TOPIC::JOB_TITLE}, {"puesto", TOPIC::JOB_TITLE},
    {"cargo", TOPIC::JOB_TITLE},
    {"company", TOPIC::COMPANY}, {"companyname", TOPIC::COMPANY}, {"organisation", TOPIC::COMPANY},
    {"organization", TOPIC::COMPANY}, {"firma", TOPIC::COMPANY}, {"unternehmen", TOPIC::COMPANY},
    {"societe", TOPIC::COMPANY}, {"entreprise", TOPIC::COMPANY}, {"empresa", TOPIC::COMPANY},
    {"compania", TOPIC::COMPANY}, {"organizacion", TOPIC::COMPANY},
    // The address.
    {"street", TOPIC::STREET}, {"street1", TOPIC::STREET}, {"address", TOPIC::STREET},
    {"address1", TOPIC::STREET}, {"addressline1", TOPIC::STREET}, {"streetaddress", TOPIC::STREET},
    {"strasse", TOPIC::STREET}, {"adresse", TOPIC::STREET}, {"anschrift", TOPIC::STREET},
    {"rue", TOPIC::STREET}, {"calle", TOPIC::STREET}, {"direccion", TOPIC::STREET},
    {"domicilio", TOPIC::STREET},
    {"street2", TOPIC::STREET2}, {"address2", TOPIC::STREET2}, {"addressline2", TOPIC::STREET2},
    {"strasse2", TOPIC::STREET2}, {"adresse2", TOPIC::STREET2}, {"rue2", TOPIC::STREET2},
    {"calle2", TOPIC::STREET2}, {"direccion2", TOPIC::STREET2},
    {"city", TOPIC::CITY}, {"town", TOPIC::CITY}, {"ort", TOPIC::CITY}, {"stadt", TOPIC::CITY},
    {"ville", TOPIC::CITY}, {"ciudad", TOPIC::CITY}, {"localidad", TOPIC::CITY},
    {"poblacion", TOPIC::CITY},
    {"state", TOPIC::STATE}, {"province", TOPIC::STATE}, {"county", TOPIC::STATE},
    {"bundesland", TOPIC::STATE}, {"region", TOPIC::STATE}, {"etat", TOPIC::STATE},
    {"departement", TOPIC::STATE}, {"estado", TOPIC::STATE}, {"provincia", TOPIC::STATE},
    {"zip", TOPIC::ZIP}, {"zipcode", TOPIC::ZIP}, {"postalcode", TOPIC::ZIP}, {"postcode", TOPIC::ZIP},
    {"postleitzahl", TOPIC::ZIP}, {"plz", TOPIC::ZIP}, {"codepostal", TOPIC::ZIP}, {"cp", TOPIC::ZIP},
    {"codigopostal", TOPIC::ZIP},
    {"country", TOPIC::COUNTRY}, {"countryregion", TOPIC::COUNTRY}, {"land", TOPIC::COUNTRY},
    {"landregion", TOPIC::COUNTRY}, {"pays", TOPIC::COUNTRY}, {"paysregion", TOPIC::COUNTRY},
    {"pais", TOPIC::COUNTRY}, {"paisoregion", TOPIC::COUNTRY}, {"paisregion", TOPIC::COUNTRY},
    // E-mail.
    {"email", TOPIC::EMAIL}, {"emailaddress", TOPIC::EMAIL}, {"mail", TOPIC::EMAIL},
    {"mailaddress", TOPIC::EMAIL}, {"email1", TOPIC::EMAIL}, {"emailadresse", TOPIC::EMAIL},
    {"mailadresse", TOPIC::EMAIL}, {"adressemail", TOPIC::EMAIL}, {"adresseemail", TOPIC::EMAIL},
    {"adressedemessagerie", TOPIC::EMAIL}, {"courriel", TOPIC::EMAIL}, {"adressecourriel", TOPIC::EMAIL},
    {"correo", TOPIC::EMAIL}, {"correoelectronico", TOPIC::EMAIL},
    {"direcciondecorreoelectronico", TOPIC::EMAIL}, {"direcciondecorreo", TOPIC::EMAIL},
    // Telephones.
    {"phone", TOPIC::PHONE}, {"telephone", TOPIC::PHONE}, {"phonenumber", TOPIC::PHONE},
    {"telephonenumber", TOPIC::PHONE}, {"tel", TOPIC::PHONE}, {"telefon", TOPIC::PHONE},
    {"telefonnummer", TOPIC::PHONE}, {"telefono", TOPIC::PHONE},
    {"phone2", TOPIC::PHONE2}, {"telephone2", TOPIC::PHONE2}, {"telefon2", TOPIC::PHONE2},
    {"telefono2", TOPIC::PHONE2},
    {"mobile", TOPIC::CELL}, {"mobilephone", TOPIC::CELL}, {"mobilenumber", TOPIC::CELL},
    {"cell", TOPIC::CELL}, {"cellphone", TOPIC::CELL}, {"cellular", TOPIC::CELL},
    {"mobiltelefon", TOPIC::CELL}, {"handy", TOPIC::CELL}, {"mobil", TOPIC::CELL},
    {"portable", TOPIC::CELL}, {"telephonemobile", TOPIC::CELL}, {"telephoneportable", TOPIC::CELL},
    {"movil", TOPIC::CELL}, {"celular", TOPIC::CELL}, {"telefonomovil", TOPIC::CELL},
    {"telefonocelular", TOPIC::CELL},
    {"fax", TOPIC::FAX}, {"faxnumber", TOPIC::FAX}, {"telefax", TOPIC::FAX}, {"telecopie", TOPIC::FAX},
    {"pager", TOPIC::PAGER}, {"pieper", TOPIC::PAGER}, {"bipeur", TOPIC::PAGER}, {"buscapersonas", TOPIC::PAGER},
    // The rest of an address book.
    {"birthday", TOPIC::BIRTHDAY}, {"dateofbirth", TOPIC::BIRTHDAY}, {"geburtstag", TOPIC::BIRTHDAY},
    {"geburtsdatum", TOPIC::BIRTHDAY}, {"anniversaire", TOPIC::BIRTHDAY}, {"datedenaissance", TOPIC::BIRTHDAY},
    {"cumpleanos", TOPIC::BIRTHDAY}, {"fechadenacimiento", TOPIC::BIRTHDAY},
    {"anniversary", TOPIC::ANNIVERSARY}, {"jahrestag", TOPIC::ANNIVERSARY}, {"aniversario", TOPIC::ANNIVERSARY},
    {"spouse", TOPIC::SPOUSE}, {"partner", TOPIC::SPOUSE}, {"ehepartner", TOPIC::SPOUSE},
    {"conjoint", TOPIC::SPOUSE}, {"conjointe", TOPIC::SPOUSE}, {"conyuge", TOPIC::SPOUSE},
    {"assistant", TOPIC::ASSISTANT}, {"assistantsname", TOPIC::ASSISTANT}, {"assistent", TOPIC::ASSISTANT},
    {"assistente", TOPIC::ASSISTANT}, {"asistente", TOPIC::ASSISTANT},
    {"notes", TOPIC::NOTES}, {"note", TOPIC::NOTES}, {"comments", TOPIC::NOTES}, {"notizen", TOPIC::NOTES},
    {"bemerkungen", TOPIC::NOTES}, {"notas", TOPIC::NOTES},
    {"extension", TOPIC::EXTENSION}, {"ext", TOPIC::EXTENSION}, {"durchwahl", TOPIC::EXTENSION},
    {"salutation", TOPIC::SALUTATION}, {"briefanrede", TOPIC::SALUTATION}, {"saludo", TOPIC::SALUTATION},
    {"subject", TOPIC::SUBJECT}, {"betreff", TOPIC::SUBJECT}, {"objet", TOPIC::SUBJECT}, {"asunto", TOPIC::SUBJECT},
    {"date", TOPIC::DATE}, {"datum", TOPIC::DATE}, {"fecha", TOPIC::DATE},
};

// Words for where, standing before or after the rest of a heading's key.
struct QUALIFIER {
    // Also in key form. An umlaut folds to its bare vowel, so "geschäftlich" is matched by
    // "geschaftlich", and the spelling with "ae" needs an entry of its own.
    const char* pszKey;
    WHERE where;
};
// The order matters, as the first entry that fits is taken. A longer word that ends in a shorter
// one must come before it: with "trabajo" ahead of "deltrabajo", "telefonodeltrabajo" would leave
// "telefonodel", which is no known word. Likewise "private" stands before "privat", or
// "privateaddress" would leave "eaddress".
constexpr QUALIFIER QUALIFIERS[] = {
    {"business", WORK}, {"work", WORK}, {"office", WORK}, {"geschaftlich", WORK}, {"geschaeftlich", WORK},
    {"dienstlich", WORK}, {"bureau", WORK}, {"professionnel", WORK}, {"professionnelle", WORK}, {"travail", WORK},
    {"deltrabajo", WORK}, {"detrabajo", WORK}, {"trabajo", WORK}, {"laboral", WORK}, {"delaoficina", WORK},
    {"home", HOME}, {"private", HOME}, {"personal", HOME}, {"privat", HOME}, {"domicile", HOME},
    {"personnel", HOME}, {"deldomicilio", HOME}, {"particular", HOME}, {"primary", ANY}, {"main", ANY},
};

// The catalogue name of a topic: where ANY, WORK and HOME; nullptr where the catalogue has none.
struct RESULT {
    // One row for each topic, as NameOf stops at the first row it finds.
    TOPIC topic;
    const char* pszName[3];
};
// A nullptr makes a combination count as unmatched instead of falling back to another column. So
// "homephone2" gives "Home:Phone2", while "phone2" and "businessphone2" give nothing.
constexpr RESULT RESULTS[] = {
    {TOPIC::NAME, {"To:Name", nullptr, nullptr}},
    {TOPIC::COURTESY, {"Mr./Mrs.", nullptr, nullptr}},
    {TOPIC::JOB_TITLE, {"To:Title", "To:Title", nullptr}},
    {TOPIC::COMPANY, {"To:Company", "To:Company", nullptr}},
    {TOPIC::STREET, {"To:AddressLn1", "To:AddressLn1", "Home:AddressLn1"}},
    {TOPIC::STREET2, {"To:AddressLn2", "To:AddressLn2", "Home:AddressLn2"}},
    {TOPIC::CITY, {"To:City", "To:City", "Home:City"}},
    {TOPIC::STATE, {"To:State", "To:State", "Home:State"}},
    {TOPIC::ZIP, {"To:ZIP", "To:ZIP", "Home:ZIP"}},
    {TOPIC::COUNTRY, {"To:Country", "To:Country", "Home:Country"}},
    {TOPIC::EMAIL, {"To:Email", "To:Email", "To:Email"}},
    {TOPIC::PHONE, {"To:Phone", "To:Phone", "Home:Phone"}},
    {TOPIC::PHONE2, {nullptr, nullptr, "Home:Phone2"}},
    {TOPIC::CELL, {"Cell Phone", "Cell Phone", "Cell Phone"}},
    {TOPIC::FAX, {"Work:Fax", "Work:Fax", "Home:Fax"}},
    {TOPIC::PAGER, {"Pager", "Pager", nullptr}},
    {TOPIC::BIRTHDAY, {"To:BirthDay", nullptr, nullptr}},
    {TOPIC::ANNIVERSARY, {"Anniversary", nullptr, nullptr}},
    {TOPIC::SPOUSE, {"Spouse", nullptr, nullptr}},
    {TOPIC::ASSISTANT, {"Assitant", nullptr, nullptr}},
    {TOPIC::NOTES, {"Addrs:Notes", nullptr, nullptr}},
    {TOPIC::EXTENSION, {"To:Ext", "To:Ext", nullptr}},
    {TOPIC::SALUTATION, {"Salutation", nullptr, nullptr}},
    {TOPIC::SUBJECT, {"Subject", nullptr, nullptr}},
    {TOPIC::DATE, {"Date", nullptr, nullptr}},
};

TOPIC ConceptOf(std::string_view key)
{
    // Compares whole keys, never parts, so an empty key finds nothing.
    for (const WORD& word : WORDS)
        if (key == word.pszKey)
            return word.topic;
    return TOPIC::NONE;
}

const char* NameOf(TOPIC topic, WHERE where)
{
    // The result is nullptr both for a topic without a row and for a gap in its row; callers can't
    // tell the two apart and needn't.
    for (const RESULT& result : RESULTS)
        if (result.topic == topic)
            return result.pszName[where];
    return nullptr;
}

// The plain letters of a code point of Latin-1 (from U+00C0), "" for none: accents are folded.
const char* FoldLatin(unsigned nCode)
{
    // Sixteen entries a row, from U+00C0 to U+00FF. The empty strings hold the places of the
    // multiplication and division signs, so that every later letter keeps its index.
    static const char* const s_folds[64] = {
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
        "d", "n", "o", "o", "o", "o", "o", "",  "o", "u", "u", "u", "u", "y", "th", "ss",
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
        "d", "n", "o", "o", "o", "o", "o", "",  "o", "u", "u", "u", "u", "y", "th", "y",
    };
    // For example, U+00DF is entry 31, "ss", which makes "Straße" the key "strasse". A code
    // outside the range adds nothing to a key, so a heading in another script comes out empty or
    // as its ASCII letters and digits alone.
    return nCode >= 0xC0 && nCode <= 0xFF ? s_folds[nCode - 0xC0] : "";
}

// The code points of text when it is valid UTF-8 of at most three bytes a character; else empty
// with bValid false.
std::u32string DecodeUtf8(std::string_view text, bool& bValid)
{
    std::u32string codes;
    bValid = true;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The number of bytes that follow the lead byte, from its high bits; -1 for a byte that
        // can't start a character.
        const int nMore = byte < 0x80 ? 0 : (byte & 0xE0) == 0xC0 ? 1 : (byte & 0xF0) == 0xE0 ? 2 : (byte & 0xF8) == 0xF0 ? 3 : -1;
        // The negative case is tested first, so -1 is never converted to an unsigned size. The
        // second test asks that the character's last byte still lies within the text.
        if (nMore < 0 || i + static_cast<std::size_t>(nMore) >= text.size()) {
            bValid = false;
            return {};
        }
        // The mask leaves the lead byte's own bits: five with one byte to follow, four with two,
        // three with three. For "é", 0xC3 0xA9, it leaves 3, and the loop makes (3 << 6) | 0x29 =
        // 0xE9.
        char32_t nCode = nMore == 0 ? byte : byte & (0x3F >> nMore);
        for (int k = 1; k <= nMore; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                bValid = false;
                // What was decoded so far is dropped, because Key appends the heading's bytes from
                // the first one to what it gets back.
                return {};
            }
            nCode = (nCode << 6) | (next & 0x3F);
        }
        codes += nCode;
        i += static_cast<std::size_t>(nMore) + 1;
    }
    return codes;
}

// The key with a word for where taken off its start or its end; where gets the word's place.
std::string_view WithoutWhere(std::string_view key, WHERE& where)
{
    for (const QUALIFIER& qualifier : QUALIFIERS) {
        // A key that is nothing but the word for where is passed over, since no topic would
        // remain. This also keeps the subtractions below from wrapping round.
        const std::size_t nLen = std::strlen(qualifier.pszKey);
        if (key.size() <= nLen)
            continue;
        // "businessphone" loses its first 8 letters and leaves "phone" with WORK.
        if (key.substr(0, nLen) == qualifier.pszKey) {
            where = qualifier.where;
            return key.substr(nLen);
        }
        if (key.substr(key.size() - nLen) == qualifier.pszKey) {
            where = qualifier.where;
            return key.substr(0, key.size() - nLen);
        }
    }
    // Nothing was taken off, and where is left as the caller set it. The result is a view into the
    // caller's key in every case, so that key must outlive it.
    return key;
}

}  // namespace

std::string CHeadingNames::Key(std::string_view heading)
{
    // If the mark stayed on a heading that isn't valid UTF-8, its first byte, 0xEF, would fold to
    // "i" and "name" would become "iname".
    if (heading.substr(0, 3) == "\xEF\xBB\xBF")
        heading.remove_prefix(3);  // a byte-order mark, whatever the rest is
    bool bUtf8 = false;
    std::u32string codes = DecodeUtf8(heading, bUtf8);
    // The choice is made for the whole heading. In "Stra\xDFe" the byte 0xDF announces one more
    // byte, but "e" is none, so decoding fails and each byte is taken as a code point, which again
    // gives "strasse".
    if (!bUtf8)  // Windows-1252: its letters from 0xC0 are those of Latin-1
        for (const char c : heading)
            codes += static_cast<char32_t>(static_cast<unsigned char>(c));
    std::string strKey;
    for (const char32_t nCode : codes) {
        // The bound comes first because isalnum is defined only for unsigned char values and EOF,
        // and a code point may be far larger.
        if (nCode < 0x80 && std::isalnum(static_cast<int>(nCode)))
            strKey += static_cast<char>(std::tolower(static_cast<int>(nCode)));
        else
            strKey += FoldLatin(static_cast<unsigned>(nCode));  // a mark, a space, a sign: nothing
    }
    return strKey;
}

const char* CHeadingNames::Match(std::string_view heading)
{
    const std::string strKey = Key(heading);
    // A word known as a whole settles the matter, even when its name is nullptr; no word for where
    // is then looked for.
    if (const TOPIC topic = ConceptOf(strKey); topic != TOPIC::NONE)
        return NameOf(topic, ANY);
    WHERE where = ANY;
    // Just one word for where is taken off, so "homeofficephone" leaves "officephone" and finds no
    // topic.
    const std::string_view rest = WithoutWhere(strKey, where);
    // The length tells whether a word was taken off. The place can't, because "primary" and "main"
    // leave it at ANY: "primaryphone" still becomes "phone" and gives "To:Phone".
    const TOPIC topic = rest.size() < strKey.size() ? ConceptOf(rest) : TOPIC::NONE;
    return topic == TOPIC::NONE ? nullptr : NameOf(topic, where);
}

std::vector<std::pair<int64_t, std::string>> CHeadingNames::MatchAll(const std::vector<std::string>& headings)
{
    std::vector<std::pair<int64_t, std::string>> matches;
    // Numbers count from 1 and keep the heading's position, so unmatched headings leave gaps:
    // "Name", "Foo", "City" give 1 and 3. A name may occur more than once, as "First Name" and
    // "Last Name" both give "To:Name", in the order of the headings.
    for (std::size_t i = 0; i < headings.size(); ++i)
        if (const char* pszName = Match(headings[i]))
            matches.emplace_back(static_cast<int64_t>(i) + 1, pszName);
    return matches;
}
