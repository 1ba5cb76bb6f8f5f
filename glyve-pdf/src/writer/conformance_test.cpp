// What finishing refuses under each standard, and what a conforming file
// carries: the sRGB output intent and the identification in XMP, read
// back with qpdf and pdfinfo.

#include <gtest/gtest.h>
#include <lcms2.h>

#include <functional>
#include <string>
#include <vector>

#include "glyve-pdf/src/writer/conformance.hpp"
#include "glyve-pdf/src/writer/document.hpp"
#include "glyve-pdf/src/writer/test_support.hpp"

namespace glyve::pdfw {
namespace {

using namespace pdfw_testing;

// Breaches that stem from UA-1 alone are expected with this number in the PDF/A slot, so "1,
// kNone" reads as "UA-1 asks for it, no PDF/A level does".
constexpr uint8_t kNone = 255;

// Four bytes to attach. The span points into a string literal, which lives as long as the program,
// so it stays valid whatever happens to this object.
class ConformanceFileData final : public FileData {
public:
    std::span<const uint8_t> bytes() const noexcept override {
        // The length 4 leaves out the literal's terminating NUL.
        return {reinterpret_cast<const uint8_t*>(text_), 4};
    }

private:
    const char* text_ = "data";
};

// A square of side 10 with its lower corner at x, y. The braces hold two corners, not a width and
// height, so (40000, 0) reaches from 40000 to 40010.
Path conformance_rect(float x, float y) {
    Path p;
    p.rect({x, y, x + 10, y + 10});
    return p;
}

// A document that meets every rule but the one a case breaks: title,
// language and date, a tree with one paragraph, an outline.
struct Sample {
    Metadata meta;
    StructTree tree;
    // The cases on missing tags clear this, and finish_with then skips set_struct_tree altogether
    // rather than passing an empty tree.
    bool with_tree = true;
    // Stays empty unless a case adds an entry. UA-1 accepts that as long as the tree holds no
    // heading; the "H1" case relies on it being empty.
    std::vector<OutlineItem> outline;
};

Sample conforming_sample() {
    Sample s;
    s.meta.title = "Titel";
    s.meta.language = "de";
    s.meta.date = Date{2024, 5, 1};
    StructElem p;
    p.type = "P";
    // Ties the paragraph to the first marked content of the first page, which is the span
    // finish_with opens around the drawing. Both numbers would have to change if more were opened
    // before it.
    p.kids.push_back(StructKid::content(0, 0));
    // The element is moved into the tree here, so its kids have to be in place before this line.
    s.tree.roots.push_back(s.tree.add(std::move(p)));
    return s;
}

// One breach as the test prints it: "kind ua1 pdfa @location /sub".
std::string show_breach(const ValidationError& e) {
    // The enumerator is printed as its number, so a failed comparison shows numbers. The code
    // point of an error is not part of the text; TextCodePoints looks at that field directly.
    return std::to_string(static_cast<int>(e.kind)) + " ua" + std::to_string(e.ua1) + " a" +
           std::to_string(e.pdfa) + " @" + std::to_string(e.location) + " /" + std::to_string(e.sub_kind);
}

// Builds the expected text through show_breach as well, so expected and actual cannot drift apart
// in format. A location or sub-kind left out means 0, the value expected of breaches that belong
// to the document as a whole.
std::string breach(ValidationKind kind, uint8_t ua1, uint8_t pdfa, uint64_t location = 0, uint32_t sub = 0) {
    ValidationError e;
    e.kind = kind;
    e.ua1 = ua1;
    e.pdfa = pdfa;
    e.location = location;
    e.sub_kind = sub;
    return show_breach(e);
}

// Finishes a document drawn by `draw` (on the sample's one page, inside
// the paragraph's marked content) under the standards.
Result<std::string, WriterError> finish_with(Standards standards, Version version,
                                             const std::function<void(Document&, Surface&, Sample&)>& draw) {
    Document doc(Settings{version, false, true, standards});
    Surface& s = doc.start_page({200, 200});
    Sample sample = conforming_sample();
    // The drawing runs between this span and end_marked below, so a callback has to close whatever
    // marks and states it opens itself. Otherwise end_marked would close the callback's mark and
    // leave the span open.
    s.start_span({});
    draw(doc, s, sample);
    s.end_marked();
    // Metadata, tree and outline are handed over after the drawing because the callback may change
    // the sample: a title it resets must be gone by now.
    doc.set_metadata(sample.meta);
    if (sample.with_tree) doc.set_struct_tree(sample.tree);
    doc.set_outline(sample.outline);
    return doc.finish();
}

// Success gives an empty list. A failure of another sort gives a single line describing it, so it
// cannot pass for success and a case can expect it by name.
std::vector<std::string> breaches_of(const Result<std::string, WriterError>& result) {
    std::vector<std::string> out;
    if (result) return out;
    const auto* list = std::get_if<ValidationErrors>(&result.error());
    if (!list) return {"not a validation failure: " + describe_writer_error(result.error())};
    for (const ValidationError& e : list->errors) out.push_back(show_breach(e));
    return out;
}

Standards pdfa(PdfALevel level, bool ua1 = false) { return Standards{ua1, level}; }
// UA-1 without a PDF/A level, for rules that come from accessibility alone.
constexpr Standards kUa1{true, PdfALevel::None};

TEST(ConformanceTest, EachRuleUnderTheStandardsThatForbidIt) {
    using K = ValidationKind;
    using A = PdfALevel;
    // The level as the number an error carries, for use in the expected breaches.
    const auto a = [](A level) { return static_cast<uint8_t>(level); };
    // One drawing, the standards it is finished under and the breaches that must come out. The
    // lists are compared whole, so a breach too many fails a case just as a missing one does.
    struct Case {
        const char* name;
        Standards standards;
        std::function<void(Document&, Surface&, Sample&)> draw;
        std::vector<std::string> expected;
        // Comes last so that a case may leave it out; those that depend on an older version's
        // limits or structure rules name theirs.
        Version version = Version::Pdf17;
    };
    auto translucent = [](Document&, Surface& s, Sample&) {
        // The location is set before drawing so that the breach can be traced to it. The numbers
        // differ between the drawings, which shows that the right one is reported.
        s.set_location(77);
        s.set_fill(Fill{Paint(Color(Rgb{255, 0, 0})), 0.5f});
        s.draw_path(conformance_rect(10, 10));
    };
    // Sets no location: the missing profile concerns the whole document and is expected at 0.
    auto cmyk = [](Document&, Surface& s, Sample&) {
        s.set_fill(Fill{Paint(Color(Cmyk{0, 255, 0, 0}))});
        s.draw_path(conformance_rect(10, 10));
    };
    // A sweep gradient, which A-1a refuses as PostScript and A-3b accepts.
    auto sweep = [](Document&, Surface& s, Sample&) {
        SweepGradient g;
        g.center = {5, 5};
        g.stops = {{0, Color(Rgb{255, 0, 0})}, {1, Color(Rgb{0, 0, 255})}};
        s.set_location(78);
        s.set_fill(Fill{Paint(g)});
        s.draw_path(conformance_rect(0, 0));
    };
    auto spot_twice = [](Document&, Surface& s, Sample&) {
        Colorant c{Colorant::Kind::Named, "Gold", Rgb{200, 160, 0}};
        s.set_fill(Fill{Paint(Color(SpotColor{c}))});
        s.draw_path(conformance_rect(0, 0));
        // The colorant keeps its name but gets another fallback, red 210 instead of 200. Two
        // fallbacks for one name are the breach; painting twice with the same one would not test
        // it.
        c.fallback = Rgb{210, 160, 0};
        s.set_fill(Fill{Paint(Color(SpotColor{c}))});
        s.draw_path(conformance_rect(20, 0));
    };
    auto no_title = [](Document&, Surface&, Sample& x) { x.meta.title.reset(); };
    auto no_lang = [](Document&, Surface&, Sample& x) { x.meta.language.reset(); };
    auto no_tree = [](Document&, Surface&, Sample& x) { x.with_tree = false; };
    // A figure without alternative text. Its location, 90, comes from the structure element, since
    // nothing is drawn for it.
    auto figure = [](Document&, Surface&, Sample& x) {
        StructElem f;
        f.type = "Figure";
        f.location = 90;
        x.tree.roots.push_back(x.tree.add(std::move(f)));
    };
    auto heading = [](Document&, Surface&, Sample& x) {
        StructElem h;
        h.type = "H1";
        h.location = 91;
        // The heading has a title, so the empty outline is the one rule broken.
        h.title = "Intro";
        x.tree.roots.push_back(x.tree.add(std::move(h)));
    };
    auto untitled_heading = [](Document&, Surface&, Sample& x) {
        StructElem h;
        h.type = "H2";
        h.location = 92;
        x.tree.roots.push_back(x.tree.add(std::move(h)));
        // The outline gets an entry so that MissingOutline does not show up beside the missing
        // heading title.
        x.outline.push_back(OutlineItem{"x", XyzDestination{}, 0, false});
    };
    // The link has a target but no alternative text. Under A-1a at PDF 1.4 the same annotation
    // breaks a second rule, as its structure needs a later version, and both breaches carry
    // location 93.
    auto link = [](Document& d, Surface&, Sample&) {
        LinkAnnotation l;
        l.rect = {0, 0, 10, 10};
        l.target = UriTarget{"https://example.org"};
        l.location = 93;
        d.add_link(0, l);
    };
    // The file has a name and a description, yet each of the three levels tried refuses it. The
    // sub-kind tells the reasons apart: 0 under A-2b, 3 under A-3b and A-4f.
    auto attachment = [](Document& d, Surface&, Sample&) {
        EmbeddedFile f;
        f.name = "data.txt";
        f.location = 94;
        f.description = "Data";
        f.data = Rc<FileData>::adopt(new ConformanceFileData());
        d.add_embedded_file(std::move(f));
    };
    auto xobject = [](Document& d, Surface& s, Sample&) {
        const Ref ref = d.reserve_ref();
        // An empty form written as raw bytes under a reserved reference. Drawing an object the
        // writer did not build itself is what gets reported as an embedded PDF, at the location
        // set before draw_xobject.
        d.write_raw(ref, "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Length 0 >>\nstream\n\nendstream");
        s.set_location(95);
        s.draw_xobject(ref);
    };
    auto header = [](Document&, Surface& s, Sample&) {
        s.set_location(96);
        s.start_artifact(ArtifactType::Header, std::nullopt);
        // Closes the artifact, which is nested in the span that finish_with opened and closes
        // itself.
        s.end_marked();
    };
    auto far_away = [](Document&, Surface& s, Sample&) {
        s.set_fill(Fill{Paint(Color(Gray{0}))});
        // 40000 exceeds 32767, the largest real number PDF 1.4 allows for. The cases with this
        // drawing therefore ask for version 1.4.
        s.draw_path(conformance_rect(40000, 0));
    };
    // A string of 40000 bytes, too long for A-2b but accepted by A-4. It sits in the metadata, so
    // the limit is shown to cover more than page content.
    auto long_title = [](Document&, Surface&, Sample& x) { x.meta.title = std::string(40000, 'T'); };
    auto deep = [](Document&, Surface& s, Sample&) {
        // Thirty nested graphics states, undone by as many pops below so that the page ends
        // balanced. A-1b refuses the depth, A-2b takes it.
        for (int i = 0; i < 30; ++i) s.push_transform(Transform{});
        s.set_fill(Fill{Paint(Color(Gray{0}))});
        s.draw_path(conformance_rect(0, 0));
        for (int i = 0; i < 30; ++i) s.pop();
    };
    // One grey pixel with alpha 128, drawn with smoothing on. That breaks two rules at one
    // location under A-1b, one under A-2b and none under UA-1.
    auto smooth_translucent_image = [](Document&, Surface& s, Sample&) {
        auto pixels = make_counted<TestRaster>(1, 1, RasterColor::Gray, std::vector<uint8_t>{0},
                                               std::vector<uint8_t>{128});
        s.set_location(80);
        s.draw_image(ImageData::raster(pixels, true), 10, 10);
    };
    // Many drawings appear twice or more, under a standard that refuses them and one that accepts
    // them, so a check applied too widely fails as well. Where two breaches are expected their
    // order counts. The last case shows the float limit without a PDF/A level: it comes back as a
    // plain writer error, not as a validation failure.
    const Case cases[] = {
        {"image A-1b",
         pdfa(A::A1b),
         smooth_translucent_image,
         {breach(K::Transparency, 0, a(A::A1b), 80), breach(K::SmoothImageScaling, 0, a(A::A1b), 80)}},
        {"image A-2b", pdfa(A::A2b), smooth_translucent_image, {breach(K::SmoothImageScaling, 0, a(A::A2b), 80)}},
        {"image UA-1", kUa1, smooth_translucent_image, {}},
        {"long string A-2b", pdfa(A::A2b), long_title, {breach(K::StringTooLong, 0, a(A::A2b))}},
        {"long string A-4", pdfa(A::A4), long_title, {}},
        {"q nesting A-1b", pdfa(A::A1b), deep, {breach(K::NestingTooDeep, 0, a(A::A1b))}, Version::Pdf14},
        {"q nesting A-2b", pdfa(A::A2b), deep, {}},
        {"transparency A-1b", pdfa(A::A1b), translucent, {breach(K::Transparency, 0, a(A::A1b), 77)}},
        {"transparency A-2b", pdfa(A::A2b), translucent, {}},
        {"transparency UA-1", kUa1, translucent, {}},
        {"PostScript A-1a", pdfa(A::A1a), sweep, {breach(K::PostScript, 0, a(A::A1a), 78)}},
        {"PostScript A-3b", pdfa(A::A3b), sweep, {}},
        {"CMYK A-4", pdfa(A::A4), cmyk, {breach(K::MissingCmykProfile, 0, a(A::A4))}},
        {"CMYK UA-1", kUa1, cmyk, {}},
        {"spot A-2u", pdfa(A::A2u), spot_twice, {breach(K::SpotColorantFallbacks, 0, a(A::A2u))}},
        {"title UA-1", kUa1, no_title, {breach(K::MissingTitle, 1, kNone)}},
        {"title A-2a and UA-1", pdfa(A::A2a, true), no_title, {breach(K::MissingTitle, 1, kNone)}},
        {"title A-2b", pdfa(A::A2b), no_title, {}},
        {"language A-3a", pdfa(A::A3a), no_lang, {breach(K::MissingLanguage, 0, a(A::A3a))}},
        {"language A-2b and UA-1", pdfa(A::A2b, true), no_lang, {breach(K::MissingLanguage, 1, kNone)}},
        {"tags UA-1", kUa1, no_tree, {breach(K::MissingTags, 1, kNone)}},
        {"tags A-2b", pdfa(A::A2b), no_tree, {}},
        {"figure alt UA-1", kUa1, figure, {breach(K::MissingAltText, 1, kNone, 90)}},
        {"outline UA-1", kUa1, heading, {breach(K::MissingOutline, 1, kNone)}},
        {"heading title UA-1", kUa1, untitled_heading, {breach(K::MissingHeadingTitle, 1, kNone, 92)}},
        {"annotation alt UA-1", kUa1, link, {breach(K::MissingAnnotationAltText, 1, kNone, 93)}},
        {"annotation at 1.4 A-1a",
         pdfa(A::A1a),
         link,
         {breach(K::MissingAnnotationAltText, 0, a(A::A1a), 93), breach(K::StructureNeedsVersion, 0, a(A::A1a), 93, 0)},
         Version::Pdf14},
        {"header at 1.6 UA-1", kUa1, header, {breach(K::StructureNeedsVersion, 1, kNone, 96, 1)}, Version::Pdf16},
        {"attachment A-2b", pdfa(A::A2b), attachment, {breach(K::AttachedFile, 0, a(A::A2b), 94, 0)}},
        {"attachment A-3b", pdfa(A::A3b), attachment, {breach(K::AttachedFile, 0, a(A::A3b), 94, 3)}},
        {"attachment A-4f", pdfa(A::A4f), attachment, {breach(K::AttachedFile, 0, a(A::A4f), 94, 3)}},
        {"embedded PDF A-2b", pdfa(A::A2b), xobject, {breach(K::EmbeddedPdf, 0, a(A::A2b), 95)}},
        {"float limit A-1b", pdfa(A::A1b), far_away, {breach(K::FloatTooLarge, 0, a(A::A1b))}, Version::Pdf14},
        // A limit is reported with the other breaches.
        {"float limit and transparency A-1b",
         pdfa(A::A1b),
         [&](Document& d, Surface& s, Sample& x) { far_away(d, s, x), translucent(d, s, x); },
         {breach(K::FloatTooLarge, 0, a(A::A1b)), breach(K::Transparency, 0, a(A::A1b), 77)},
         Version::Pdf14},
        {"float limit UA-1", kUa1, far_away, {"not a validation failure: " + describe_writer_error(FloatLimitError{})},
         Version::Pdf14},
    };
    for (const Case& c : cases) {
        const auto result = finish_with(c.standards, c.version, c.draw);
        EXPECT_EQ(breaches_of(result), c.expected) << c.name;
        if (c.expected.empty()) {
            // An empty list alone does not prove success, so the result is tested too before its
            // value is used.
            ASSERT_TRUE(result) << c.name;
            save(result.value(), false, "ok.pdf");
        }
    }
}

TEST(ConformanceTest, BreachesAreKeptOncePerPlaceAndOrderedByKind) {
    // The title is removed as well, which A-1b does not mind: no breach for it is expected.
    const auto result = finish_with(pdfa(PdfALevel::A1b), Version::Pdf14, [](Document&, Surface& s, Sample& x) {
        x.meta.title.reset();
        // Three paints at two places. Both paints at 5 are translucent and collapse into one
        // breach, the one at 6 stays separate. The CMYK breach carries no location, so three
        // paints leave just one of it.
        for (uint64_t at : {5, 5, 6}) {
            s.set_location(at);
            s.set_fill(Fill{Paint(Color(Cmyk{0, 0, 0, 255})), at == 6 ? 0.25f : 0.5f});
            s.draw_path(conformance_rect(0, 0));
        }
    });
    const uint8_t a1b = static_cast<uint8_t>(PdfALevel::A1b);
    EXPECT_EQ(breaches_of(result),
              (std::vector<std::string>{breach(ValidationKind::MissingCmykProfile, 0, a1b),
                                        breach(ValidationKind::Transparency, 0, a1b, 5),
                                        breach(ValidationKind::Transparency, 0, a1b, 6)}));
}

// A font whose OS/2 fsType asks for "Restricted License embedding".
FontHandle restricted_font() {
    std::string data = read_file(std::string(GLYVE_PDFW_FONTS) + "/DejaVuSansMono.ttf");
    // Reads a big-endian 16-bit number. The casts to uint8_t come first because char may be
    // signed: a byte of 0x80 or more would otherwise turn negative and spoil the result.
    auto be16 = [&](std::size_t at) {
        return static_cast<uint16_t>(static_cast<uint8_t>(data[at]) << 8 | static_cast<uint8_t>(data[at + 1]));
    };
    // The table count is at offset 4 of the font file. The directory starts at 12 with 16 bytes
    // for each table: tag, checksum, offset, length.
    for (std::size_t i = 0; i < be16(4); ++i) {
        const std::size_t record = 12 + 16 * i;
        if (data.compare(record, 4, "OS/2") != 0) continue;
        // The table's 32-bit offset, put together from two 16-bit halves.
        const std::size_t table = (std::size_t(be16(record + 8)) << 16) | be16(record + 10);
        // fsType is the 16-bit field at offset 8 of OS/2; the value 2 is restricted licence
        // embedding.
        data[table + 8] = 0, data[table + 9] = 2;
    }
    auto program = FontProgram::load(FontBytes::copy(data), 0, {});
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and so cannot
    // stand in a function that returns one.
    EXPECT_TRUE(program);
    return std::move(program).value();
}

TEST(ConformanceTest, GlyphsAndFonts) {
    const FontHandle font = restricted_font();
    // Shows that the patch took hold. Without it a font lacking the flag would look like a failure
    // of the licence rule further down.
    ASSERT_TRUE(font->restricted_license());
    auto draw = [&](Document& d, Surface& s, Sample&) {
        const FontId id = d.add_font(font);
        s.set_fill(Fill{Paint(Color(Gray{0}))});
        // The notdef glyph for "x", a glyph standing for no text, a plain one.
        const Glyph glyphs[] = {
            {0, 500, 0, 0, 0, 0, 1, 61}, {37, 500, 0, 0, 0, 1, 1, 62}, {36, 500, 0, 0, 0, 1, 2, 63}};
        // The glyphs split "xA" by byte range: 0 to 1 is "x", 1 to 1 is empty, 1 to 2 is "A". The
        // last number of each is its location, so 63 must not turn up in any of the lists below.
        s.draw_glyphs(id, 10, glyphs, "xA");
    };
    using K = ValidationKind;
    const uint8_t a2a = static_cast<uint8_t>(PdfALevel::A2a);
    // A-2a objects to the notdef glyph, to the glyph without text and to the font. The licence
    // breach belongs to the font, not to a glyph, and so has no location.
    EXPECT_EQ(breaches_of(finish_with(pdfa(PdfALevel::A2a), Version::Pdf17, draw)),
              (std::vector<std::string>{breach(K::UnmappedText, 0, a2a, 61), breach(K::MissingCodepoint, 0, a2a, 62),
                                        breach(K::RestrictedFontLicense, 0, a2a)}));
    const uint8_t a2b = static_cast<uint8_t>(PdfALevel::A2b);
    // Level B does not ask for text behind a glyph, so 62 drops out.
    EXPECT_EQ(breaches_of(finish_with(pdfa(PdfALevel::A2b), Version::Pdf17, draw)),
              (std::vector<std::string>{breach(K::UnmappedText, 0, a2b, 61),
                                        breach(K::RestrictedFontLicense, 0, a2b)}));
    // UA-1 reports just the glyph without text; notdef and the font's licence pass.
    EXPECT_EQ(breaches_of(finish_with(kUa1, Version::Pdf17, draw)),
              (std::vector<std::string>{breach(K::MissingCodepoint, 1, kNone, 62)}));
    // Without a standard the same text is written.
    const auto plain = finish_with(Standards{}, Version::Pdf17, draw);
    ASSERT_TRUE(plain);
    save(plain.value(), false);
}

TEST(ConformanceTest, TextCodePoints) {
    Conformance ua(kUa1);
    // The literal is split before "b" because b is a hex digit and would otherwise be read as part
    // of the escape.
    ua.note_text("a\xee\x80\x80" "b", 3);  // U+E000
    // The explicit length 3 keeps the NUL inside the string; built from the literal alone it would
    // end after "x".
    ua.note_text(std::string("x\0y", 3), 4);
    ua.note_text("\xef\xbb\xbf", 5);  // U+FEFF
    // Noted at 3, 4 and 5, the errors come back as 4, 5 and 3: the kind decides before the
    // location, and private use sorts after the forbidden code points.
    const std::vector<ValidationError> found = ua.take();
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].kind, ValidationKind::ForbiddenCodepoint);
    EXPECT_EQ(found[0].codepoint, U'\0');
    EXPECT_EQ(found[1].codepoint, U'\uFEFF');
    EXPECT_EQ(found[2].kind, ValidationKind::PrivateUseCodepoint);
    EXPECT_EQ(found[2].codepoint, U'\uE000');
    EXPECT_EQ(found[2].location, 3u);
    // PDF/A-2b asks nothing of the text's code points.
    Conformance b(pdfa(PdfALevel::A2b));
    b.note_text("\xee\x80\x80", 3);
    // The same private-use character that UA-1 reports above leaves no error here.
    EXPECT_TRUE(b.empty());
}

TEST(ConformanceTest, SrgbProfileIsAnIccProfile) {
    const std::string& icc = srgb_icc_profile();
    // An ICC header is 128 bytes long, so this also makes the fixed offsets below valid to read.
    ASSERT_GT(icc.size(), 128u);
    EXPECT_EQ(icc.substr(36, 4), "acsp");
    // ICC signatures are four characters long, hence the trailing space.
    EXPECT_EQ(icc.substr(16, 4), "RGB ");
    // Version 2, which PDF/A-1 asks for.
    EXPECT_EQ(icc[8], 2);
    // lcms2 reads it back as an sRGB-like RGB profile.
    cmsHPROFILE back = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
    // The calls below need a valid handle, so the test stops here if lcms2 cannot parse the bytes.
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(cmsGetColorSpace(back), cmsSigRgbData);
    // A red tone curve marks a profile built from matrix and curves.
    EXPECT_TRUE(cmsIsTag(back, cmsSigRedTRCTag));
    cmsCloseProfile(back);
    // Made once.
    EXPECT_EQ(&icc, &srgb_icc_profile());
}

TEST(ConformanceTest, ConformingFilesCarryOutputIntentAndIdentification) {
    struct Case {
        Standards standards;
        Version version;
        std::vector<std::string> xmp;  // what pdfinfo -meta shows
        // Text that must not occur anywhere in the metadata. The bare prefix "pdfaid" rules out
        // the part, the conformance and the revision at once.
        std::vector<std::string> absent;
        // Expected with a PDF/A level; UA-1 alone and no standard at all go without.
        bool intent;
    };
    // The description of the UA identification that PDF/A requires for schemas it does not know.
    // It is wanted for A-3u with UA-1, but not for A-4 with UA-1 or for UA-1 alone.
    const std::string extension = "<pdfaSchema:prefix>pdfuaid</pdfaSchema:prefix>";
    const Case cases[] = {
        {pdfa(PdfALevel::A2b), Version::Pdf17,
         {"<pdfaid:part>2</pdfaid:part>", "<pdfaid:conformance>B</pdfaid:conformance>"},
         {"pdfuaid", "pdfaid:rev"}, true},
        {pdfa(PdfALevel::A1a), Version::Pdf14,
         {"<pdfaid:part>1</pdfaid:part>", "<pdfaid:conformance>A</pdfaid:conformance>"}, {"pdfuaid"}, true},
        {pdfa(PdfALevel::A3u, true), Version::Pdf17,
         {"<pdfaid:part>3</pdfaid:part>", "<pdfaid:conformance>U</pdfaid:conformance>",
          "<pdfuaid:part>1</pdfuaid:part>", extension},
         {}, true},
        {pdfa(PdfALevel::A4, true), Version::Pdf17,
         {"<pdfaid:part>4</pdfaid:part>", "<pdfaid:rev>2020</pdfaid:rev>", "<pdfuaid:part>1</pdfuaid:part>"},
         {"pdfaid:conformance", extension}, true},
        {pdfa(PdfALevel::A4f), Version::Pdf20,
         {"<pdfaid:part>4</pdfaid:part>", "<pdfaid:conformance>F</pdfaid:conformance>"}, {}, true},
        {kUa1, Version::Pdf17, {"<pdfuaid:part>1</pdfuaid:part>"}, {"pdfaid", extension}, false},
        {Standards{}, Version::Pdf17, {}, {"pdfaid", "pdfuaid"}, false},
    };
    for (const Case& c : cases) {
        // An opaque RGB square breaks no rule in the table, so each case must finish.
        const auto result = finish_with(c.standards, c.version, [](Document&, Surface& s, Sample&) {
            s.set_fill(Fill{Paint(Color(Rgb{0, 128, 0}))});
            s.draw_path(conformance_rect(10, 10));
        });
        ASSERT_TRUE(result) << describe_writer_error(result.error());
        const std::string path = save(result.value(), false);
        const std::string meta = shell("pdfinfo -meta '" + path + "'");
        for (const std::string& want : c.xmp) EXPECT_NE(meta.find(want), std::string::npos) << want << "\n" << meta;
        for (const std::string& not_want : c.absent) EXPECT_EQ(meta.find(not_want), std::string::npos) << not_want;
        const std::string json = shell("qpdf --json --json-key=qpdf '" + path + "'");
        // A plain search of the dump is enough, as the name occurs in it if some object has that
        // key.
        const bool intent = json.find("\"/OutputIntents\"") != std::string::npos;
        EXPECT_EQ(intent, c.intent);
        // Tests what was found rather than what was expected; a mismatch has already been reported
        // above.
        if (intent) {
            EXPECT_NE(json.find("\"/S\": \"/GTS_PDFA1\""), std::string::npos) << json.substr(0, 2000);
            EXPECT_NE(json.find("\"/OutputConditionIdentifier\": \"u:sRGB IEC61966-2.1\""), std::string::npos);
            EXPECT_NE(json.find("\"/DestOutputProfile\""), std::string::npos);
            // The profile's stream is the one lcms2 made.
            const std::string raw = result.value();
            // Looks for the profile byte for byte, which works only while its stream is stored
            // uncompressed. NUL bytes in it do no harm, since the search goes by length.
            EXPECT_NE(raw.find(srgb_icc_profile()), std::string::npos);
        }
    }
}

} // namespace
} // namespace glyve::pdfw
