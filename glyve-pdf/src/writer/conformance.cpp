#include "glyve-pdf/src/writer/conformance.hpp"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <utility>

#include "glyve-pdf/src/writer/object.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve::pdfw {

namespace {

// Levels as bits, by their numbers.
constexpr uint16_t pdfa_level_bit(PdfALevel l) { return static_cast<uint16_t>(1u << static_cast<unsigned>(l)); }
constexpr uint16_t kA1 = pdfa_level_bit(PdfALevel::A1a) | pdfa_level_bit(PdfALevel::A1b);
constexpr uint16_t kA2 =
    pdfa_level_bit(PdfALevel::A2a) | pdfa_level_bit(PdfALevel::A2b) | pdfa_level_bit(PdfALevel::A2u);
constexpr uint16_t kA3 =
    pdfa_level_bit(PdfALevel::A3a) | pdfa_level_bit(PdfALevel::A3b) | pdfa_level_bit(PdfALevel::A3u);
constexpr uint16_t kA4 =
    pdfa_level_bit(PdfALevel::A4) | pdfa_level_bit(PdfALevel::A4f) | pdfa_level_bit(PdfALevel::A4e);
constexpr uint16_t kAll = kA1 | kA2 | kA3 | kA4;
// The accessible levels, and those that ask text to map to Unicode.
constexpr uint16_t kAa =
    pdfa_level_bit(PdfALevel::A1a) | pdfa_level_bit(PdfALevel::A2a) | pdfa_level_bit(PdfALevel::A3a);
constexpr uint16_t kAu = pdfa_level_bit(PdfALevel::A2u) | pdfa_level_bit(PdfALevel::A3u);

struct ConformanceRule {
    uint16_t pdfa = 0;
    bool ua1 = false;
};

// By kind, as ISO 19005-1 to -4 and ISO 14289-1 set them: the limits of
// PDF 1.4 hold for PDF/A-1, those on strings, names and objects for parts 2
// and 3 as well; transparency and PostScript are PDF/A-1's; what an
// accessible file needs belongs to PDF/UA-1 and the "a" levels.
constexpr std::array<ConformanceRule, 28> kConformanceRules = {{
    {kA1 | kA2 | kA3, false},  // string too long
    {kA1 | kA2 | kA3, false},  // name too long
    {kA1, false},              // array too long
    {kA1, false},              // dictionary too large
    {kA1, false},              // float too large
    {kA1 | kA2 | kA3, false},  // too many indirect objects
    {kA1, false},              // q nesting
    {kA1, false},              // PostScript calculator functions
    {kAll, false},             // DeviceCMYK without a CMYK output profile
    {kAll, false},             // one colorant, several fallbacks
    {kAll, false},             // text shown with the notdef glyph
    {kAa | kAu, true},         // a glyph without a code point
    {kAa | kAu, true},         // a forbidden code point
    {kAa | kAu, true},         // a private-use code point
    {kAll, false},             // a font whose licence restricts embedding
    {kAa, true},               // document language
    {0, true},                 // document title
    {kAa, true},               // alternative text of figures and formulas
    {0, true},                 // heading title
    {0, true},                 // outline of a document with headings
    {kAa, true},               // alternative text of annotations
    {0, false},                // document date: asked for with attachments only
    {kA1, false},              // transparency
    {kAll, false},             // smooth image scaling
    {0, false},                // attached files: by sub-kind, below
    {kAa, true},               // the tag tree
    {kAll, false},             // embedded PDF pages
    {kAa, true},               // structure the version cannot express
}};

// Attachments are refused by parts 1 and 2; parts 3 and 4f take them with
// a date, a description and a MIME type.
ConformanceRule attachment_rule(uint32_t sub_kind) {
    if (sub_kind == 0) return {kA1 | kA2, false};
    return {kA3 | pdfa_level_bit(PdfALevel::A4f), false};
}

ConformanceRule conformance_rule_of(ValidationKind kind, uint32_t sub_kind) {
    if (kind == ValidationKind::AttachedFile) return attachment_rule(sub_kind);
    return kConformanceRules[static_cast<std::size_t>(kind)];
}

bool forbidden_codepoint(char32_t c) { return c == 0 || c == 0xfeff || c == 0xfffe; }

bool private_use_codepoint(char32_t c) {
    return (c >= 0xe000 && c <= 0xf8ff) || (c >= 0xf0000 && c <= 0xffffd) || (c >= 0x100000 && c <= 0x10fffd);
}


} // namespace

int pdfa_part(PdfALevel level) {
    switch (level) {
    case PdfALevel::A1a:
    case PdfALevel::A1b: return 1;
    case PdfALevel::A2a:
    case PdfALevel::A2b:
    case PdfALevel::A2u: return 2;
    case PdfALevel::A3a:
    case PdfALevel::A3b:
    case PdfALevel::A3u: return 3;
    case PdfALevel::A4:
    case PdfALevel::A4f:
    case PdfALevel::A4e: return 4;
    case PdfALevel::None: break;
    }
    return 0;
}

bool Conformance::forbids(ValidationKind kind, uint32_t sub_kind) const {
    const ConformanceRule rule = conformance_rule_of(kind, sub_kind);
    if (standards_.ua1 && rule.ua1) return true;
    return standards_.has_pdfa() && (rule.pdfa & pdfa_level_bit(standards_.pdfa)) != 0;
}

void Conformance::note(ValidationError error) {
    const ConformanceRule rule = conformance_rule_of(error.kind, error.sub_kind);
    error.ua1 = standards_.ua1 && rule.ua1 ? 1 : 0;
    const bool pdfa = standards_.has_pdfa() && (rule.pdfa & pdfa_level_bit(standards_.pdfa)) != 0;
    error.pdfa = pdfa ? static_cast<uint8_t>(standards_.pdfa) : static_cast<uint8_t>(PdfALevel::None);
    if (!error.ua1 && !pdfa) return;
    if (!seen_.emplace(error.kind, error.sub_kind, error.location, error.font, error.glyph, error.codepoint, error.text)
             .second)
        return;
    errors_.push_back(std::move(error));
}

void Conformance::note_text(std::string_view text, uint64_t location) {
    if (!forbids(ValidationKind::ForbiddenCodepoint)) return;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = decode_utf8(text, pos);
        ValidationError e;
        e.location = location;
        e.codepoint = c;
        if (forbidden_codepoint(c)) e.kind = ValidationKind::ForbiddenCodepoint;
        else if (private_use_codepoint(c)) e.kind = ValidationKind::PrivateUseCodepoint;
        else continue;
        note(std::move(e));
    }
}

std::vector<ValidationError> Conformance::take() {
    std::stable_sort(errors_.begin(), errors_.end(),
                     [](const ValidationError& a, const ValidationError& b) { return a.kind < b.kind; });
    seen_.clear();
    return std::exchange(errors_, {});
}

void check_finished_document(Conformance& c, const FinishedDocument& doc) {
    // The long strings a document can hold: its metadata and what its
    // links say and lead to.
    auto too_long = [](std::string_view text) { return text_string_bytes(text).size() > kMaxStringBytes; };
    const Metadata& m = doc.meta;
    bool long_string = (m.title && too_long(*m.title)) || (m.description && too_long(*m.description)) ||
                       (m.creator && too_long(*m.creator));
    std::string joined;
    for (const std::string& a : m.authors) joined.append(joined.empty() ? "" : ", ").append(a);
    long_string = long_string || too_long(joined);
    joined.clear();
    for (const std::string& k : m.keywords) joined.append(joined.empty() ? "" : ", ").append(k);
    long_string = long_string || too_long(joined);
    for (const std::vector<LinkAnnotation>& page : doc.annotations) {
        for (const LinkAnnotation& a : page) {
            const auto* uri = std::get_if<UriTarget>(&a.target);
            long_string = long_string || (a.alt && too_long(*a.alt)) || (uri && uri->uri.size() > kMaxStringBytes);
        }
    }
    if (long_string) c.note(ValidationKind::StringTooLong);
    if (!doc.meta.language) c.note(ValidationKind::MissingLanguage);
    if (!doc.meta.title) c.note(ValidationKind::MissingTitle);
    bool headings = false;
    if (!doc.tree) {
        c.note(ValidationKind::MissingTags);
    } else {
        for (const StructElem& e : doc.tree->elems) {
            if ((e.type == "Figure" || e.type == "Formula") && !e.alt)
                c.note(ValidationKind::MissingAltText, e.location);
            const bool heading = e.type.size() > 1 && e.type[0] == 'H' && e.type[1] >= '1' && e.type[1] <= '9';
            headings = headings || heading;
            if (heading && (!e.title || e.title->empty())) c.note(ValidationKind::MissingHeadingTitle, e.location);
            if (e.type == "TH" && doc.below_pdf15) c.note(ValidationKind::StructureNeedsVersion, e.location, 2);
        }
    }
    if (headings && doc.outline.empty()) c.note(ValidationKind::MissingOutline);
    for (const std::vector<LinkAnnotation>& page : doc.annotations) {
        for (const LinkAnnotation& a : page) {
            if (!a.alt || a.alt->empty()) c.note(ValidationKind::MissingAnnotationAltText, a.location);
            if (doc.below_pdf15 && doc.tree) c.note(ValidationKind::StructureNeedsVersion, a.location, 0);
        }
    }
    for (const EmbeddedFileRec& rec : doc.files) {
        const EmbeddedFile& f = rec.file;
        c.note(ValidationKind::AttachedFile, f.location, 0);
        if (!doc.meta.date) c.note(ValidationKind::AttachedFile, f.location, 1);
        if (!f.description) c.note(ValidationKind::AttachedFile, f.location, 2);
        if (!f.mime_type) c.note(ValidationKind::AttachedFile, f.location, 3);
    }
}

const std::string& srgb_icc_profile() {
    // Made on first use, under the static's own lock; lcms2 writes it to
    // memory in two calls, the first asking for the size. Version 2 of the
    // ICC format, the one PDF 1.4 and so PDF/A-1 can read, serves every
    // level.
    static const std::string profile = [] {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        if (!srgb) glyve_fault("lcms2 could not make the sRGB profile");
        cmsSetProfileVersion(srgb, 2.1);
        cmsUInt32Number size = 0;
        std::string out;
        if (cmsSaveProfileToMem(srgb, nullptr, &size) && size > 0) {
            out.resize(size);
            if (!cmsSaveProfileToMem(srgb, out.data(), &size)) out.clear();
            out.resize(size);
        }
        cmsCloseProfile(srgb);
        if (out.empty()) glyve_fault("lcms2 could not save the sRGB profile");
        return out;
    }();
    return profile;
}

std::string xmp_identification(const Standards& standards) {
    if (!standards.any()) return {};
    std::string x = "<rdf:Description rdf:about=\"\"";
    if (standards.has_pdfa()) x.append(" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"");
    if (standards.ua1) x.append(" xmlns:pdfuaid=\"http://www.aiim.org/pdfua/ns/id/\"");
    x.append(">\n");
    if (standards.has_pdfa()) {
        const int part = pdfa_part(standards.pdfa);
        x.append("<pdfaid:part>").append(std::to_string(part)).append("</pdfaid:part>\n");
        static constexpr const char* letters[] = {"A", "B", "A", "B", "U", "A", "B", "U", "", "F", "E"};
        const std::string_view letter = letters[static_cast<std::size_t>(standards.pdfa)];
        if (!letter.empty()) x.append("<pdfaid:conformance>").append(letter).append("</pdfaid:conformance>\n");
        if (part == 4) x.append("<pdfaid:rev>2020</pdfaid:rev>\n");
    }
    if (standards.ua1) x.append("<pdfuaid:part>1</pdfuaid:part>\n");
    x.append("</rdf:Description>\n");
    // Before part 4, PDF/A admits only the schemas it lists or describes.
    if (standards.ua1 && standards.has_pdfa() && pdfa_part(standards.pdfa) < 4) {
        x.append("<rdf:Description rdf:about=\"\""
                 " xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\""
                 " xmlns:pdfaSchema=\"http://www.aiim.org/pdfa/ns/schema#\""
                 " xmlns:pdfaProperty=\"http://www.aiim.org/pdfa/ns/property#\">\n"
                 "<pdfaExtension:schemas><rdf:Bag><rdf:li rdf:parseType=\"Resource\">\n"
                 "<pdfaSchema:schema>PDF/UA Universal Accessibility Schema</pdfaSchema:schema>\n"
                 "<pdfaSchema:namespaceURI>http://www.aiim.org/pdfua/ns/id/</pdfaSchema:namespaceURI>\n"
                 "<pdfaSchema:prefix>pdfuaid</pdfaSchema:prefix>\n"
                 "<pdfaSchema:property><rdf:Seq><rdf:li rdf:parseType=\"Resource\">\n"
                 "<pdfaProperty:name>part</pdfaProperty:name>\n"
                 "<pdfaProperty:valueType>Integer</pdfaProperty:valueType>\n"
                 "<pdfaProperty:category>internal</pdfaProperty:category>\n"
                 "<pdfaProperty:description>Indicates, which part of ISO 14289 standard is followed"
                 "</pdfaProperty:description>\n"
                 "</rdf:li></rdf:Seq></pdfaSchema:property>\n"
                 "</rdf:li></rdf:Bag></pdfaExtension:schemas>\n"
                 "</rdf:Description>\n");
    }
    return x;
}

} // namespace glyve::pdfw
