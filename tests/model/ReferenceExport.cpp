/*
 * Builds the tagged document by driving the preview model through its records and reading field
 * texts from its twelve rows. The mappings are copied once up front; for each record they are
 * grouped by id, and fetch moves the model's window whenever a field lies outside it. The text
 * gets its stored line ends only at the end, in one pass.
 */
#include "model/ReferenceExport.h"

#include <set>

namespace {

const char kHeader[] = "<HTML><!DOCTYPE Quillfern-1>\n\n";

std::string StoredForm(const std::string& text)
{
    // LF is stored as CR LF, and a CR LF of the text stays CR LF.
    std::string out;
    for (char c : text) {
        // Looking at out rather than text covers both cases: "a\nb" gains a CR, while "a\r\nb"
        // already has one and stays as it is.
        if (c == '\n' && (out.empty() || out.back() != '\r'))
            out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

CReferenceExport::RESULT CReferenceExport::Run(CReferenceScan& scan, const std::string& file,
                                               int cancelTurn)
{
    RESULT out;
    std::string doc = kHeader;
    const std::size_t savedLimit = scan.textLimit;
    scan.textLimit = static_cast<std::size_t>(-1);

    auto fetch = [&](int n) -> std::string {
        // With first at 1, field 15 is out of view, so the window moves to start there and the
        // text is read from row 0. The refresh may lower first to the field count, hence r is
        // worked out afterwards.
        if (n < scan.first || n > scan.first + 11) {
            scan.first = n;
            scan.Refresh(file);
        }
        const int r = n - scan.first;
        return 0 <= r && r <= 11 ? scan.rows[r].data : std::string();
    };

    scan.cur = 1;
    scan.first = 1;
    scan.Refresh(file);
    // Each mapping's id and type as the lookup leaves them (names not found keep 0 and "").
    struct MAP {
        int field;
        std::string name;
        int id = 0;
        std::string type;
    };
    std::vector<MAP> maps;
    for (const auto& [field, name] : scan.maps)
        maps.push_back({field, name, 0, ""});

    out.result = 1;
    for (int counter = 1; counter <= scan.count; ++counter) {
        doc += "<BODY>";
        std::set<int> done;
        bool cancelled = false;
        for (std::size_t m = 0; m < maps.size() && !cancelled; ++m) {
            if (out.turns++ == cancelTurn) {
                cancelled = true;
                break;
            }
            CReferenceScan::Lookup(maps[m].name, maps[m].id, maps[m].type);
            // Fields mapped to one id share one META block: CC, PS, CC gives CC with both texts,
            // then PS. Names not found share id 0 with "Ignore".
            if (done.count(maps[m].id))
                continue;
            doc.append("\n<META TYPE=\"").append(maps[m].type).append("\" MAP=\"");
            doc.append(std::to_string(maps[m].id)).append("\">\n");
            done.insert(maps[m].id);
            doc += fetch(maps[m].field);
            for (std::size_t l = m + 1; l < maps.size(); ++l) {
                CReferenceScan::Lookup(maps[l].name, maps[l].id, maps[l].type);
                if (maps[l].id != maps[m].id)
                    continue;
                const std::string text = fetch(maps[l].field);
                if (!text.empty())
                    doc.append(" ").append(text);
            }
            doc += "<BR>\n";
        }
        if (cancelled) {
            out.result = -1;
            break;
        }
        doc += "</BODY>";
        std::string status = std::to_string(scan.cur);
        status.append(" of ").append(std::to_string(scan.count));
        out.progress.emplace_back(scan.cur, status);
        // After the last record this steps past count and LoadPreview brings it back, which is why
        // the loop has its own counter.
        ++scan.cur;
        scan.first = 1;
        scan.LoadPreview(file);
    }
    if (out.result == 1)
        doc += "</HTML>\n";
    out.document = StoredForm(doc);
    scan.textLimit = savedLimit;
    return out;
}
