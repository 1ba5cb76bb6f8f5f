/*
 * Cuts one font down to the glyphs a document draws and spells the PDF objects that embed it.
 * HarfBuzz renumbers the kept glyphs, and the new ids serve as CIDs throughout: in the widths, the
 * ToUnicode entries and the mapping back to the old glyphs. The first stage returns early with its
 * error set and later fields unfilled, and the second never reads that error, so a failed subset
 * must be sorted out between them. The second stage interns leaf objects first, because each
 * dictionary needs the refs of those below it.
 */
#include "glyve-pdf/src/writer/font_subset.hpp"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "glyve-pdf/src/writer/cff.hpp"
#include "glyve-pdf/src/writer/cmap.hpp"
#include "glyve-pdf/src/writer/deflate.hpp"
#include "glyve-pdf/src/writer/document.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve::pdfw {

namespace {

// These three holders own one HarfBuzz object each and release it at scope exit, so the early
// returns in subset_font need no cleanup. The destroy functions accept null, which covers a
// creation that failed.
struct SubsetInput {
    hb_subset_input_t* p = hb_subset_input_create_or_fail();
    ~SubsetInput() { hb_subset_input_destroy(p); }
};
struct SubsetPlan {
    hb_subset_plan_t* p = nullptr;
    ~SubsetPlan() { hb_subset_plan_destroy(p); }
};
struct SubsetFace {
    hb_face_t* p = nullptr;
    ~SubsetFace() { hb_face_destroy(p); }
};
// Tables a PDF viewer never reads from an embedded font.
constexpr const char* kSubsetDropped[] = {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern", "DSIG",
                                          "COLR", "CPAL", "CBDT", "CBLC", "sbix", "SVG ", "EBDT", "EBLC",
                                          "EBSC", "morx", "mort", "kerx", "feat", "PfEd", "FFTM", "STAT",
                                          "vhea", "vmtx", "VORG", "VVAR", "MVAR", "gasp", "hdmx", "LTSH",
                                          "VDMX", "PCLT"};

// "ABCDEF+Name": the tag from the glyph set and coordinates, the name cut
// to printable ASCII without PDF delimiters.
std::string subset_font_name(const FontProgram& program, const std::vector<uint16_t>& glyphs) {
    // Equal glyphs, coordinates and name give an equal tag, so the glyph list must arrive sorted
    // and without duplicates; otherwise the order of drawing would change the name.
    Sip13Hasher128 h;
    for (uint16_t g : glyphs) h.write_u16(g);
    for (const Variation& v : program.coords()) h.write_u32(v.tag), h.write_f32(v.value);
    h.write_str(program.postscript_name());
    uint64_t bits = h.finish128().lo;
    std::string name;
    // Six base-26 digits, lowest first: bits = 27 gives 27 % 26 = 1, a B, then 27 / 26 = 1,
    // another B, then zeros, so the tag is BBAAAA.
    for (int i = 0; i < 6; ++i) {
        name.push_back(static_cast<char>('A' + bits % 26));
        bits /= 26;
    }
    name.push_back('+');
    std::string base;
    for (char c : program.postscript_name()) {
        // Bytes of 0x80 and above fail here whether char is signed (negative, below 0x20) or
        // unsigned (above 0x7f). The cap of 100 counts kept characters only.
        if (c > 0x20 && c < 0x7f && std::string_view("()<>[]{}/%#").find(c) == std::string_view::npos) base += c;
        if (base.size() == 100) break;
    }
    name.append(base.empty() ? "Font" : base);
    return name;
}

} // namespace

// Converts an advance to thousandths of an em, rounded to two decimals: 1229 units at 2048 per em
// give 600.0977, stored as 600.1. Rounding also lets equal widths compare equal when
// write_font_objects counts them.
float embedded_width(const FontProgram& program, uint16_t glyph) {
    return std::round(program.advance(glyph) * 1000.0f / float(program.units_per_em()) * 100.0f) / 100.0f;
}

FontSubset subset_font(const DocFont& font, bool pretty) {
    FontSubset out;
    const FontProgram& program = *font.program;
    // Starting from glyph 0 keeps notdef in the subset even when no run draws it.
    std::vector<uint16_t> glyphs{0};
    std::vector<std::pair<uint16_t, const GlyphUse*>> mapped;
    for (const GlyphUse& use : font.uses) {
        // A colour use adds no glyph, width or text entry to this subset.
        if (use.color) continue;
        glyphs.push_back(use.glyph);
        if (use.mapped) mapped.emplace_back(use.glyph, &use);
    }
    // unique removes only neighbours, hence the sort: {0, 36, 7, 36} becomes {0, 7, 36}.
    std::sort(glyphs.begin(), glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
    out.name = subset_font_name(program, glyphs);

    SubsetInput input;
    if (!input.p) {
        out.error = "out of memory while subsetting";
        return out;
    }
    // The set belongs to the input: filling it changes the input, and it must not be destroyed
    // here. The same holds for the table set below, which already contains HarfBuzz's own
    // defaults.
    hb_set_t* set = hb_subset_input_glyph_set(input.p);
    for (uint16_t g : glyphs) hb_set_add(set, g);
    hb_set_t* drop = hb_subset_input_set(input.p, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* tag : kSubsetDropped) hb_set_add(drop, hb_tag_from_string(tag, 4));
    // Without the notdef flag HarfBuzz would empty the outline of glyph 0. Glyph ids are not
    // retained, so the kept glyphs are numbered densely from 0.
    hb_subset_input_set_flags(input.p, HB_SUBSET_FLAGS_NO_HINTING | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    for (const Variation& v : program.coords()) {
        // An axis the face lacks is no error: the shaper ignored it too.
        (void)hb_subset_input_pin_axis_location(input.p, program.subset_face(), v.tag, v.value);
    }
    {
        // Axes without a coordinate sit at their default, as they were
        // shaped, so a variable font always embeds as a static instance.
        hb_ot_var_axis_info_t axes[64];
        // The count goes in as the capacity of the array and comes back as the number of axes
        // written.
        unsigned count = 64;
        hb_ot_var_get_axis_infos(program.face(), 0, &count, axes);
        for (unsigned i = 0; i < count; ++i) {
            const bool given = std::any_of(program.coords().begin(), program.coords().end(),
                                           [&](const Variation& v) { return v.tag == axes[i].tag; });
            // Only axes without a coordinate are pinned here, as pinning the others to their
            // default would undo the locations set above.
            if (!given) (void)hb_subset_input_pin_axis_to_default(input.p, program.subset_face(), axes[i].tag);
        }
    }
    SubsetPlan plan{hb_subset_plan_create_or_fail(program.subset_face(), input.p)};
    if (!plan.p) {
        out.error = "the font could not be subset";
        return out;
    }
    SubsetFace result{hb_subset_plan_execute_or_fail(plan.p)};
    if (!result.p) {
        out.error = "the font could not be subset";
        return out;
    }
    // The map belongs to the plan and is valid only while the plan lives.
    const hb_map_t* old_to_new = hb_subset_plan_old_to_new_glyph_mapping(plan.p);
    out.cid_of.assign(program.glyph_count(), 0);
    uint32_t cids = 1;
    // The inverse of cid_of, needed because widths are stored by CID but measured on the original
    // program.
    std::vector<uint16_t> old_of_new(program.glyph_count() + 1, 0);
    // Walks the whole font, not just the requested glyphs, since HarfBuzz may keep more, such as
    // the components of a composite glyph. If 0, 36 and 68 are kept, they become CIDs 0, 1 and 2,
    // cids ends at 3 and old_of_new starts {0, 36, 68}.
    for (uint32_t g = 0; g < program.glyph_count(); ++g) {
        const hb_codepoint_t n = hb_map_get(old_to_new, g);
        if (n == HB_MAP_VALUE_INVALID || n > 0xFFFF) continue;
        out.cid_of[g] = static_cast<uint16_t>(n);
        if (n < old_of_new.size()) old_of_new[n] = static_cast<uint16_t>(g);
        cids = std::max(cids, n + 1);
    }
    out.widths.resize(cids);
    for (uint32_t c = 0; c < cids; ++c) out.widths[c] = embedded_width(program, old_of_new[c]);

    std::string file;
    if (program.outline() == OutlineKind::Cff) {
        // For CFF only the rewritten table is embedded, while TrueType outlines keep the whole
        // subset font file.
        BlobRef cff(hb_face_reference_table(result.p, HB_TAG('C', 'F', 'F', ' ')));
        std::string why;
        auto rewritten = cid_keyed_cff(cff.bytes(), why);
        if (!rewritten) {
            out.error = why;
            return out;
        }
        file = std::move(*rewritten);
    } else {
        BlobRef blob(hb_face_reference_blob(result.p));
        file.assign(blob.bytes());
    }
    if (file.empty()) {
        out.error = "the font could not be subset";
        return out;
    }
    std::vector<std::pair<uint32_t, std::string>> entries;
    for (const auto& [glyph, use] : mapped) entries.emplace_back(out.cid_of[glyph], use->text);
    // Pairs sort by CID, then by text, and unique keeps the first of each CID. A glyph mapped to
    // both A and Greek Alpha therefore keeps A, whose byte 0x41 sorts before 0xCE.
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const auto& a, const auto& b) { return a.first == b.first; }),
                  entries.end());
    std::string cmap = to_unicode_cmap(entries, 2);
    // Taken before the file is moved or compressed, because Length1 must give the uncompressed
    // size.
    out.file_size = file.size();
    out.file = pretty ? std::move(file) : zlib_compress(file);
    out.to_unicode = pretty ? std::move(cmap) : zlib_compress(cmap);
    return out;
}

// The pretty setting of the document must equal the flag given to subset_font, since that flag
// decided whether the streams in the subset are already compressed.
void write_font_objects(DocState& doc, const DocFont& font, const FontSubset& subset) {
    const FontProgram& program = *font.program;
    const bool pretty = doc.settings().pretty;
    const bool check = doc.check_limits();
    const bool cff = program.outline() == OutlineKind::Cff;
    const float scale = 1000.0f / float(program.units_per_em());

    std::string file_body;
    {
        ObjWriter w(file_body, pretty, check);
        w.dict_begin();
        if (cff) w.entry_name("Subtype", "CIDFontType0C");
        else w.entry_int("Length1", static_cast<int64_t>(subset.file_size));
        document_stream(file_body, w, subset.file, true, !pretty, false);
    }
    const Ref file = doc.intern(std::move(file_body));

    std::string cmap_body;
    {
        ObjWriter w(cmap_body, pretty, check);
        w.dict_begin();
        document_stream(cmap_body, w, subset.to_unicode, false, !pretty, false);
    }
    const Ref cmap = doc.intern(std::move(cmap_body));

    const FontMetrics& m = program.metrics();
    std::string descriptor;
    {
        ObjWriter w(descriptor, pretty, check);
        w.dict_begin();
        w.entry_name("Type", "FontDescriptor");
        w.entry_name("FontName", subset.name);
        // Symbolic: the glyphs are chosen by CID, never by a standard encoding.
        int flags = 4;
        // The flags add up as bits: an italic serif font gets 4 + 2 + 64 = 70.
        if (m.fixed_pitch) flags |= 1;
        if (m.serif) flags |= 2;
        if (m.italic) flags |= 64;
        w.entry_int("Flags", flags);
        w.key("FontBBox");
        w.reals({m.bbox.x0 * scale, m.bbox.y0 * scale, m.bbox.x1 * scale, m.bbox.y1 * scale});
        w.entry_real("ItalicAngle", m.italic_angle);
        w.entry_real("Ascent", m.ascent * scale);
        w.entry_real("Descent", m.descent * scale);
        w.entry_real("CapHeight", m.cap_height * scale);
        w.entry_int("StemV", 80);
        w.entry_ref(cff ? "FontFile3" : "FontFile2", file);
        w.dict_end();
        doc.note(w.limit_hit());
    }
    const Ref desc = doc.intern(std::move(descriptor));

    // /DW is the most frequent width, yet /W lists every CID: poppler gives
    // CIDs left out of /W a width other than /DW, which opens gaps in text.
    std::map<float, uint32_t> counts;
    // The map runs from narrow to wide and only a strictly larger count wins, so a tie goes to the
    // narrower width: two of 250 and two of 500 give 250.
    for (float v : subset.widths) ++counts[v];
    float dw = 0;
    uint32_t best = 0;
    for (const auto& [v, n] : counts) {
        if (n > best) dw = v, best = n;
    }
    std::string cid_font;
    {
        ObjWriter w(cid_font, pretty, check);
        w.dict_begin();
        w.entry_name("Type", "Font");
        w.entry_name("Subtype", cff ? "CIDFontType0" : "CIDFontType2");
        w.entry_name("BaseFont", subset.name);
        w.key("CIDSystemInfo");
        w.dict_begin();
        w.key("Registry"), w.literal("Adobe");
        w.key("Ordering"), w.literal("Identity");
        w.entry_int("Supplement", 0);
        w.dict_end();
        w.entry_ref("FontDescriptor", desc);
        w.entry_real("DW", dw);
        w.key("W");
        w.array_begin();
        // Each pass writes a first CID and an array of at most 4000 widths, so 9000 CIDs become
        // arrays starting at 0, 4000 and 8000.
        for (std::size_t c = 0; c < subset.widths.size();) {
            std::size_t e = c;
            while (e < subset.widths.size() && e - c < 4000) ++e;
            w.integer(static_cast<int64_t>(c));
            w.array_begin();
            for (std::size_t k = c; k < e; ++k) w.real(subset.widths[k]);
            w.array_end();
            c = e;
        }
        w.array_end();
        // Identity is right because the CIDs are the glyph ids of the embedded TrueType file. A
        // CFF program carries its own CID mapping, so it gets no such entry.
        if (!cff) w.entry_name("CIDToGIDMap", "Identity");
        w.dict_end();
        doc.note(w.limit_hit());
    }
    const Ref cid = doc.intern(std::move(cid_font));

    std::string type0;
    {
        ObjWriter w(type0, pretty, check);
        w.dict_begin();
        w.entry_name("Type", "Font");
        w.entry_name("Subtype", "Type0");
        w.entry_name("BaseFont", subset.name);
        // Identity-H reads two-byte codes directly as CIDs, matching the code length of 2 given to
        // to_unicode_cmap.
        w.entry_name("Encoding", "Identity-H");
        w.key("DescendantFonts");
        w.array_begin();
        w.ref(cid);
        w.array_end();
        w.entry_ref("ToUnicode", cmap);
        w.dict_end();
    }
    // This body fills the ref already held in font.type0 instead of getting a new one, so
    // references made to the font earlier lead here.
    doc.fill_reserved(font.type0, std::move(type0));
}

} // namespace glyve::pdfw
