/*
 * Holds the table of named paper sizes and answers lookups and casts from it. A cast goes from the
 * value to its string, then through a linear search of the table; when that fails, the error is
 * made from a description listing every entry. That description is built from the same table,
 * once, on first use. The table itself is constant, so lookups by name need no set-up and no
 * locking.
 */
#include "glyve-library/src/layout/paper.hpp"

#include <charconv>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace glyve {

namespace {

// The order is visible outside: the cast description and its error message list the names in this
// sequence. Names must be unique, because the search returns the first match.
constexpr Paper kPapers[] = {
    {"a0", 841, 1189},
    {"a1", 594, 841},
    {"a2", 420, 594},
    {"a3", 297, 420},
    {"a4", 210, 297},
    {"a5", 148, 210},
    {"a6", 105, 148},
    {"a7", 74, 105},
    {"a8", 52, 74},
    {"a9", 37, 52},
    {"a10", 26, 37},
    {"a11", 18, 26},
    {"iso-b1", 707, 1000},
    {"iso-b2", 500, 707},
    {"iso-b3", 353, 500},
    {"iso-b4", 250, 353},
    {"iso-b5", 176, 250},
    {"iso-b6", 125, 176},
    {"iso-b7", 88, 125},
    {"iso-b8", 62, 88},
    {"iso-c3", 324, 458},
    {"iso-c4", 229, 324},
    {"iso-c5", 162, 229},
    {"iso-c6", 114, 162},
    {"iso-c7", 81, 114},
    {"iso-c8", 57, 81},
    {"din-d3", 272, 385},
    {"din-d4", 192, 272},
    {"din-d5", 136, 192},
    {"din-d6", 96, 136},
    {"din-d7", 68, 96},
    {"din-d8", 48, 68},
    {"sis-g5", 169, 239},
    {"sis-e5", 115, 220},
    {"ansi-a", 216, 279},
    {"ansi-b", 279, 432},
    {"ansi-c", 432, 559},
    {"ansi-d", 559, 864},
    {"ansi-e", 864, 1118},
    {"arch-a", 229, 305},
    {"arch-b", 305, 457},
    {"arch-c", 457, 610},
    {"arch-d", 610, 914},
    {"arch-e1", 762, 1067},
    {"arch-e", 914, 1219},
    {"jis-b0", 1030, 1456},
    {"jis-b1", 728, 1030},
    {"jis-b2", 515, 728},
    {"jis-b3", 364, 515},
    {"jis-b4", 257, 364},
    {"jis-b5", 182, 257},
    {"jis-b6", 128, 182},
    {"jis-b7", 91, 128},
    {"jis-b8", 64, 91},
    {"jis-b9", 45, 64},
    {"jis-b10", 32, 45},
    {"jis-b11", 22, 32},
    {"sac-d0", 764, 1064},
    {"sac-d1", 532, 760},
    {"sac-d2", 380, 528},
    {"sac-d3", 264, 376},
    {"sac-d4", 188, 260},
    {"sac-d5", 130, 184},
    {"sac-d6", 92, 126},
    {"iso-id-1", 85.6, 53.98},
    {"iso-id-2", 74, 105},
    {"iso-id-3", 88, 125},
    {"asia-f4", 210, 330},
    {"jp-shiroku-ban-4", 264, 379},
    {"jp-shiroku-ban-5", 189, 262},
    {"jp-shiroku-ban-6", 127, 188},
    {"jp-kiku-4", 227, 306},
    {"jp-kiku-5", 151, 227},
    {"jp-business-card", 91, 55},
    {"cn-business-card", 90, 54},
    {"eu-business-card", 85, 55},
    {"fr-tellière", 340, 440},
    {"fr-couronne-écriture", 360, 460},
    {"fr-couronne-édition", 370, 470},
    {"fr-raisin", 500, 650},
    {"fr-carré", 450, 560},
    {"fr-jésus", 560, 760},
    {"uk-brief", 406.4, 342.9},
    {"uk-draft", 254, 406.4},
    {"uk-foolscap", 203.2, 330.2},
    {"uk-quarto", 203.2, 254},
    {"uk-crown", 508, 381},
    {"uk-book-a", 111, 178},
    {"uk-book-b", 129, 198},
    {"us-letter", 215.9, 279.4},
    {"us-legal", 215.9, 355.6},
    {"us-tabloid", 279.4, 431.8},
    {"us-executive", 184.15, 266.7},
    {"us-foolscap-folio", 215.9, 342.9},
    {"us-statement", 139.7, 215.9},
    {"us-ledger", 431.8, 279.4},
    {"us-oficio", 215.9, 340.36},
    {"us-gov-letter", 203.2, 266.7},
    {"us-gov-legal", 215.9, 330.2},
    {"us-business-card", 88.9, 50.8},
    {"us-digest", 139.7, 215.9},
    {"us-trade", 152.4, 228.6},
    {"newspaper-compact", 280, 430},
    {"newspaper-berliner", 315, 470},
    {"newspaper-broadsheet", 381, 578},
    {"presentation-16-9", 297, 167.0625},
    {"presentation-4-3", 280, 210},
};

// "841.0", "53.98", "167.0625": the shortest form, with one digit after the
// point at least.
std::string paper_number_text(double v) {
    // The shortest form of a double needs at most 24 characters, so the conversion cannot run out
    // of room and its error code is not looked at.
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    std::string out(buf, end);
    // Whole numbers come out without a point: 841 becomes "841.0", while 53.98 is left alone.
    if (out.find('.') == std::string::npos) out += ".0";
    return out;
}

// Makes one alternative per entry, in table order. The texts sit in a std::map because its nodes
// do not move when more are inserted, so a text already handed to an alternative stays where it
// is.
CastInfo build_paper_cast_info() {
    // The texts live as long as the description, which is never freed;
    // entries of one size share one text.
    static std::map<std::pair<double, double>, std::string> texts;
    CowVec<CastInfo> members;
    members.reserve(std::size(kPapers));
    for (const Paper& p : kPapers) {
        // The key is width then height, compared exactly, so us-statement and us-digest at 139.7 ×
        // 215.9 meet in one node, while us-tabloid and us-ledger, turned against each other, do
        // not. An unseen size inserts an empty string, which the next line takes as the sign to
        // write the text.
        std::string& text = texts[{p.width, p.height}];
        if (text.empty()) {
            text = "A paper that is\n" + paper_number_text(p.width) + "\n×\n" + paper_number_text(p.height) +
                   "\nmillimeters in size.";
        }
        members.push_back(CastInfo::of_value(Value(Str(p.name)), text));
    }
    return CastInfo::of_union(std::move(members));
}

} // namespace

std::span<const Paper> paper_catalogue() noexcept { return kPapers; }

std::optional<Paper> paper_by_name(std::string_view name) noexcept {
    for (const Paper& p : kPapers) {
        // The returned copy holds a view of a string literal, so its name stays valid for the
        // whole run.
        if (p.name.size() == name.size() && p.name == name) return p;
    }
    return std::nullopt;
}

bool paper_is_name(const Value& value) noexcept {
    // The kind is tested first, so the string is read only when the value holds one.
    return value.is(ValueKind::Str) && paper_by_name(value.str().view()).has_value();
}

HintedResult<Paper> paper_from_value(Value value) {
    // An unknown name is not reported here but falls through to the same error as a value of the
    // wrong kind.
    if (value.is(ValueKind::Str)) {
        if (std::optional<Paper> p = paper_by_name(value.str().view())) return *p;
    }
    return err(cast_info_error(paper_cast_info(), value));
}

const CastInfo& paper_cast_info() {
    static std::once_flag once;
    static const CastInfo* info = nullptr;
    // Threads arriving together wait until one has finished building, so none sees a null pointer
    // or a second build, which would also touch the shared text map. The object is never deleted,
    // so the returned reference does not expire.
    std::call_once(once, [] { info = new CastInfo(build_paper_cast_info()); });
    return *info;
}

} // namespace glyve
