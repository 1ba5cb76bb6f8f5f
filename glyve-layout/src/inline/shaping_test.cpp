/*
 * Shapes short texts with fonts read from disk and checks the glyphs that come back: ids, byte
 * ranges, advances, families and adjustability. The plainer cases go through `shape`, which builds
 * a style chain from property entries, calls `shape_range` at base 0 and keeps the chain beside
 * the result. The reuse cases go through `world_reads_of`, which also records what the shaping
 * read from the world; they look at memo state that outlives one call, so the order of calls
 * inside them matters. Further cases check the coverage predicate, the shared shape plans and the
 * hyphens put at a line's end.
 */
#include "glyve-layout/src/inline/shaping.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "glyve-layout/src/inline/coverage.hpp"
#include "glyve-layout/src/inline/glyph_queries.hpp"
#include "glyve-layout/src/inline/hyphen.hpp"
#include "glyve-layout/src/inline/testing/font_host.hpp"
#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/foundations/testing/test_chain.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-library/src/text/font/instance.hpp"
#include "glyve-library/src/text/text_props.hpp"
#include "glyve-library/src/text/text_style.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve::shaping_test {

// The build must define these three macros as string literals.
const std::string kStored = GLYVE_STORED_FONTS;
const std::string kFixtures = GLYVE_TEST_FONTS;
const std::string kTestdata = GLYVE_SHAPING_TESTDATA;

const Font& font_at(const std::string& path) { return testing::font_from_file(path); }

// Namespace-scope constants of one source file are initialised from top to bottom, so these paths
// must stay below the roots they are joined from.
const std::string kLibertinus = kStored + "/LibertinusSerif-Regular.otf";
const std::string kOpenSans = kStored + "/OpenSans-Regular.ttf";
// Read from the system's font directory, not from a root the build passes in; the right-to-left
// case names this family and needs the file at this very path.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kCjk = kTestdata + "/fonts/NotoSansCJKsc-Subset.otf";
const std::string kWideNbsp = kFixtures + "/StaticWideNbsp.ttf";
const std::string kNoHyphen = kFixtures + "/StaticNoHyphen.ttf";
const std::string kNoOs2 = kFixtures + "/StaticNoOs2.ttf";
const std::string kVarAll = kFixtures + "/VarAll.ttf";

std::vector<std::string> all_fonts() { return {kLibertinus, kOpenSans, kDejaVu, kCjk, kWideNbsp, kNoHyphen, kNoOs2, kVarAll}; }

// A host offers just the fonts it is given, so a case that needs a character to be uncovered
// passes a shorter list.
struct Host : testing::FontHost {
    explicit Host(const std::vector<std::string>& paths = all_fonts()) : FontHost(paths) {}
};

// `T` is deduced, so the property holds exactly the type the caller spells out. That is why shift
// settings are passed as a `std::optional<ShiftSettings>`: a bare `ShiftSettings` would go in as
// another type.
template <class T>
StyleEntry text_prop(uint8_t id, T value) {
    return StyleEntry(Property{&TextElem::kElement, id, PropertyValue::of(std::move(value)), Span::detached()});
}

FontFamily family(const char* name, std::optional<Covers> covers = std::nullopt) {
    return FontFamily{Str(name), std::move(covers)};
}
StyleEntry fonts(std::vector<FontFamily> families) { return text_prop(kTextFontField, FontList{std::move(families)}); }
StyleEntry size_pt(double pt) { return text_prop(kTextSizeField, TextSize{Length{Abs::pt(pt), Em::zero()}}); }
StyleEntry no_fallback() { return text_prop(kTextFallbackField, false); }

// Copies the bytes without their terminator: "zh" gives a length of 2 and two bytes. The code must
// fit into `l.code`.
Lang lang_of(const char* code) {
    Lang l;
    l.len = static_cast<uint8_t>(std::strlen(code));
    std::memcpy(l.code, code, l.len);
    return l;
}

// Keeps the styles alive as long as the text shaped under them. Members are destroyed in reverse
// order, so the text goes before its chain.
struct Shaped {
    testing::TestChain chain;
    ShapedText text;
};

// `shape` runs this on its result, so each case built on it also fails on a NaN or an infinity in
// any of these fields.
void expect_finite(const ShapedText& t) {
    for (const ShapedGlyph& g : t.glyphs()) {
        for (double v : {g.x_advance.get(), g.x_offset.get(), g.y_offset.get(), g.size.to_raw(),
                         g.adjustability.stretchability[0].get(), g.adjustability.stretchability[1].get(),
                         g.adjustability.shrinkability[0].get(), g.adjustability.shrinkability[1].get()})
            EXPECT_TRUE(std::isfinite(v));
    }
}

// All entries go into a single level of the chain; a case that needs nested levels builds its own
// `TestChain`.
std::unique_ptr<Shaped> shape(Host& host, std::string_view text, std::vector<StyleEntry> entries, Dir dir = Dir::Ltr,
                              Lang lang = Lang{}, std::optional<Region> region = std::nullopt) {
    auto out = std::make_unique<Shaped>(Shaped{testing::TestChain({std::move(entries)}), {}});
    // The chain is asked for only now, when it has been moved to its final place on the heap; one
    // taken from the temporary above could refer to an object that is gone.
    out->text = shape_range(host.engine, 0, text, out->chain.get(), dir, lang, region);
    expect_finite(out->text);
    return out;
}

// One golden glyph: id, cluster, advance and the unsafe-to-break flag.
struct GoldenGlyph {
    uint32_t id = 0;
    uint32_t cluster = 0;
    int advance = 0;
    bool unsafe = false;
};

// Reads the second line of a golden file, a bracketed list of glyphs split by `|`. An item
// `12=3+450#1` gives id 12, cluster 3, advance 450 and unsafe true. Ids must be numbers, since
// `std::stoul` throws on a glyph name.
std::vector<GoldenGlyph> read_golden(const std::string& name) {
    std::ifstream in(kTestdata + "/golden/" + name + ".txt");
    std::string line;
    std::getline(in, line); // the command
    std::getline(in, line);
    std::vector<GoldenGlyph> out;
    // Drops the first and last character, the brackets. If the file cannot be opened the line is
    // empty and `substr` throws, so the case fails instead of comparing with an empty list.
    std::stringstream items(line.substr(1, line.size() - 2));
    std::string item;
    while (std::getline(items, item, '|')) {
        GoldenGlyph g;
        // The number parsers stop at the first character that is no digit, so each field needs
        // only its start.
        g.id = static_cast<uint32_t>(std::stoul(item));
        g.cluster = static_cast<uint32_t>(std::stoul(item.substr(item.find('=') + 1)));
        g.advance = std::stoi(item.substr(item.find('+') + 1));
        g.unsafe = item.find('#') != std::string::npos;
        out.push_back(g);
    }
    return out;
}

std::string family_of(const ShapedGlyph& g) { return g.font->root().info.family; }

// ------------------------------------------------------------------ shaping

TEST(Shaping, GoldenLigatureInLibertinus) {
    Host host;
    auto s = shape(host, "office", {fonts({family("libertinus serif")}), size_pt(10)});
    const auto golden = read_golden("office-libertinus");
    const auto glyphs = s->text.glyphs();
    ASSERT_EQ(glyphs.size(), golden.size());
    // Golden advances are in font units and shaped ones in ems, hence the division below.
    const double upem = font_at(kLibertinus).units_per_em();
    for (std::size_t i = 0; i < golden.size(); ++i) {
        EXPECT_EQ(glyphs[i].glyph_id, golden[i].id);
        EXPECT_EQ(glyphs[i].range_start, golden[i].cluster);
        // A glyph reaches to the start of the next, so a ligature of three letters that begins at
        // byte 1 spans 1 to 4. The last one ends at 6, the byte length of "office".
        EXPECT_EQ(glyphs[i].range_end, i + 1 < golden.size() ? golden[i + 1].cluster : 6u);
        EXPECT_DOUBLE_EQ(glyphs[i].x_advance.get(), golden[i].advance / upem);
        EXPECT_EQ(glyphs[i].safe_to_break, !golden[i].unsafe);
        EXPECT_EQ(glyphs[i].size, Abs::pt(10));
    }
    // A glyph of several letters carries the first character of its cluster.
    EXPECT_EQ(glyphs[1].c, U'f');
    EXPECT_EQ(glyphs[1].script, kScriptLatin);
}

TEST(Shaping, RightToLeftStaysInVisualOrder) {
    Host host;
    // Four letters of two bytes each, so the text is 8 bytes long. The first glyph is the leftmost
    // and stands for the end of the word; its range therefore ends at 8, and the clusters fall
    // from left to right.
    const std::string_view word = "\u0633\u0644\u0627\u0645";
    auto s = shape(host, word, {fonts({family("dejavu sans")})}, Dir::Rtl, lang_of("ar"));
    const auto golden = read_golden("salam-dejavu");
    const auto glyphs = s->text.glyphs();
    ASSERT_EQ(glyphs.size(), golden.size());
    for (std::size_t i = 0; i < golden.size(); ++i) {
        EXPECT_EQ(glyphs[i].glyph_id, golden[i].id);
        EXPECT_EQ(glyphs[i].range_start, golden[i].cluster);
        // Each range ends where the glyph to its left begins.
        EXPECT_EQ(glyphs[i].range_end, i > 0 ? golden[i - 1].cluster : word.size());
        EXPECT_EQ(glyphs[i].safe_to_break, !golden[i].unsafe);
    }
}

TEST(Shaping, EmptyAndIgnorableTextGiveNoGlyphs) {
    Host host;
    // Tracking is set so that a spacing step which took a last glyph for granted would show up
    // here.
    auto empty = shape(host, "", {text_prop(kTextTrackingField, Length{Abs::pt(1), Em::zero()})});
    EXPECT_EQ(empty->text.len(), 0u);
    // Empty text must return before the book or any font is asked for. The counters are read
    // before the second shaping, which may ask for them.
    EXPECT_EQ(host.world.book_calls.load(), 0);
    EXPECT_EQ(host.world.font_calls.load(), 0);
    auto ignorable = shape(host, "\n\t\u200B", {text_prop(kTextTrackingField, Length{Abs::pt(1), Em::zero()})});
    EXPECT_EQ(ignorable->text.len(), 0u);
}

TEST(Shaping, UncoveredCharacterIsOneNotdefOfTheFirstFont) {
    Host host({kLibertinus, kCjk, kOpenSans}); // DejaVu Sans has the emoji
    // Neither the named family nor the fallback has the character, so the shaping has to come back
    // to the first font it used.
    auto s = shape(host, "\U0001F600", {fonts({family("libertinus serif")}), size_pt(10)});
    ASSERT_EQ(s->text.len(), 1u);
    const ShapedGlyph& g = s->text.glyphs()[0];
    const Font& libertinus = font_at(kLibertinus);
    // Glyph 0 is notdef. It still has its own advance and spans all four bytes of the character,
    // so the text stays accounted for.
    EXPECT_EQ(g.glyph_id, 0);
    EXPECT_EQ(family_of(g), libertinus.info().family);
    EXPECT_DOUBLE_EQ(g.x_advance.get(), *glyph_advance_units(libertinus, 0) / libertinus.units_per_em());
    EXPECT_EQ(g.range_start, 0u);
    EXPECT_EQ(g.range_end, 4u);
    EXPECT_TRUE(g.safe_to_break);
}

TEST(Shaping, NoFontAtAllGivesNothing) {
    Host host;
    // Unlike the uncovered character above, there is no first font here that could lend its notdef
    // glyph, so the result is empty rather than a box.
    auto s = shape(host, "abc", {fonts({family("no such family")}), no_fallback()});
    EXPECT_EQ(s->text.len(), 0u);
}

TEST(Shaping, LatinInCjkSendsSharedPunctuationToTheCjkFont) {
    Host host;
    // One byte for "A" and three for each of the others, which puts the boundaries at 0, 1, 4, 7
    // and 10.
    const std::string_view text = "A\u2014\u201C\u4E2D";
    // The dash and the quote lie outside the first family's coverage, so they go to the second
    // whether or not the Latin font has glyphs for them.
    auto s = shape(host, text, {fonts({family("libertinus serif", Covers{LatinInCjk{}}), family("noto sans cjk sc")})});
    const auto glyphs = s->text.glyphs();
    ASSERT_EQ(glyphs.size(), 4u);
    const std::string latin = font_at(kLibertinus).info().family;
    const std::string cjk = font_at(kCjk).info().family;
    const struct {
        uint32_t start, end;
        std::string family;
    } expected[] = {{0, 1, latin}, {1, 4, cjk}, {4, 7, cjk}, {7, 10, cjk}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(glyphs[i].range_start, expected[i].start) << i;
        EXPECT_EQ(glyphs[i].range_end, expected[i].end) << i;
        EXPECT_EQ(family_of(glyphs[i]), expected[i].family) << i;
        EXPECT_NE(glyphs[i].glyph_id, 0) << i;
    }
}

TEST(Shaping, PartlyUncoveredClusterIsReshapedWhole) {
    Host host;
    // The CJK subset has "A" but no combining acute: the cluster goes whole
    // to the next family.
    auto s = shape(host, "xA\u0301", {fonts({family("noto sans cjk sc"), family("libertinus serif")}), no_fallback()});
    const auto glyphs = s->text.glyphs();
    // "x" is byte 0; "A" and the two-byte accent form one cluster over bytes 1 to 4. The font may
    // give one composed glyph or a base and a mark, so the count is only bounded from below, and
    // each glyph after the first must have the whole cluster's range.
    ASSERT_GE(glyphs.size(), 2u);
    EXPECT_EQ(family_of(glyphs[0]), font_at(kLibertinus).info().family); // the subset has no "x" either
    for (std::size_t i = 1; i < glyphs.size(); ++i) {
        EXPECT_EQ(glyphs[i].range_start, 1u);
        EXPECT_EQ(glyphs[i].range_end, 4u);
        EXPECT_EQ(family_of(glyphs[i]), font_at(kLibertinus).info().family);
        EXPECT_NE(glyphs[i].glyph_id, 0);
    }
}

TEST(Shaping, WideNoBreakSpaceIsAsWideAsTheSpace) {
    Host host;
    auto s = shape(host, " \u00A0", {fonts({family("glyve test wide nbsp")})});
    ASSERT_EQ(s->text.len(), 2u);
    EXPECT_DOUBLE_EQ(s->text.glyphs()[1].x_advance.get(), s->text.glyphs()[0].x_advance.get());
    // Equal widths alone would also hold if the space had taken the no-break space's width; the
    // fixed value shows that it is the space's 0.25 em that counts.
    EXPECT_DOUBLE_EQ(s->text.glyphs()[0].x_advance.get(), 0.25);
}

TEST(Shaping, SpacingAndTracking) {
    Host host;
    // The same four glyphs three times: plain, with word spacing at 200 %, and with 1 pt of
    // tracking.
    auto plain = shape(host, "A xA", {fonts({family("glyve test wide nbsp")}), size_pt(10)});
    auto spaced = shape(host, "A xA", {fonts({family("glyve test wide nbsp")}), size_pt(10),
                                       text_prop(kTextSpacingField, Rel{Ratio::of(2.0), Length{}})});
    auto tracked = shape(host, "A xA", {fonts({family("glyve test wide nbsp")}), size_pt(10),
                                        text_prop(kTextTrackingField, Length{Abs::pt(1), Em::zero()})});
    const auto p = plain->text.glyphs();
    const auto sp = spaced->text.glyphs();
    const auto tr = tracked->text.glyphs();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_DOUBLE_EQ(sp[1].x_advance.get(), 2 * p[1].x_advance.get());
    EXPECT_DOUBLE_EQ(sp[0].x_advance.get(), p[0].x_advance.get());
    // 1 pt at a size of 10 pt is 0.1 em. It goes after each glyph but the last, which would
    // otherwise push the end of the text outwards.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(tr[i].x_advance.get(), p[i].x_advance.get() + 0.1, 1e-12);
    EXPECT_DOUBLE_EQ(tr[3].x_advance.get(), p[3].x_advance.get());
}

TEST(Shaping, CjkPunctuationCompressedUnderGbOnly) {
    Host host;
    const std::string_view text = "\u3002\u300C";
    // Chinese without a region follows the GB style; with the region TW the same text keeps its
    // full widths and serves as the measure.
    auto gb = shape(host, text, {fonts({family("noto sans cjk sc")})}, Dir::Ltr, lang_of("zh"));
    auto cns = shape(host, text, {fonts({family("noto sans cjk sc")})}, Dir::Ltr, lang_of("zh"), Region{{'T', 'W'}});
    ASSERT_EQ(gb->text.len(), 2u);
    ASSERT_EQ(cns->text.len(), 2u);
    const double first = cns->text.glyphs()[0].x_advance.get();
    const double second = cns->text.glyphs()[1].x_advance.get();
    EXPECT_DOUBLE_EQ(first, 1.0);
    EXPECT_DOUBLE_EQ(second, 1.0);
    const double gb_total = gb->text.glyphs()[0].x_advance.get() + gb->text.glyphs()[1].x_advance.get();
    // Two glyphs of 1 em lose half a glyph between them: 1 + 1 - 0.5 = 1.5 em. The sum is
    // compared, so the case does not fix which of the two gives way.
    EXPECT_DOUBLE_EQ(gb_total, first + second - first / 2);
    EXPECT_TRUE(gb->text.glyphs()[1].is_justifiable);
}

TEST(Shaping, LettersAdjustOnlyWithTrackingLimits) {
    Host host;
    auto plain = shape(host, "Ax", {fonts({family("glyve test wide nbsp")}), size_pt(10)});
    EXPECT_EQ(plain->text.glyphs()[1].adjustability, Adjustability{});
    JustificationLimits limits;
    // Tracking may shrink by nothing and grow by 0.05 em.
    limits.tracking = Limits<Length>{Length{Abs::zero(), Em::zero()}, Length{Abs::zero(), Em::of(0.05)}};
    // The limits are a property of the paragraph element, which `text_prop` cannot build.
    auto tracked = shape(host, "Ax", {fonts({family("glyve test wide nbsp")}), size_pt(10),
                                      StyleEntry(Property{&ParElem::kElement, kParJustificationLimitsField,
                                                          PropertyValue::of(limits), Span::detached()})});
    for (const ShapedGlyph& g : tracked->text.glyphs()) EXPECT_DOUBLE_EQ(g.adjustability.stretchability[1].get(), 0.05);
}

// Shift and size stay automatic, so a synthesised superscript takes them from the font's metrics
// or from the defaults.
StyleEntry superscript(bool typographic) {
    return text_prop(kTextShiftField, std::optional<ShiftSettings>(ShiftSettings{
                                          typographic, Smart<Em>::auto_(), Smart<Em>::auto_(), ScriptKind::Super}));
}

TEST(Shaping, TypographicSuperscriptUsesTheFontsFeature) {
    Host host;
    auto plain = shape(host, "x", {fonts({family("libertinus serif")}), size_pt(10)});
    auto sup = shape(host, "x", {fonts({family("libertinus serif")}), size_pt(10), superscript(true)});
    ASSERT_EQ(sup->text.len(), 1u);
    // Another glyph id at the full size and without an offset means that the font's feature was
    // used; synthesis would scale and raise the plain glyph.
    EXPECT_NE(sup->text.glyphs()[0].glyph_id, plain->text.glyphs()[0].glyph_id);
    EXPECT_EQ(sup->text.glyphs()[0].size, Abs::pt(10));
    EXPECT_EQ(sup->text.glyphs()[0].y_offset.get(), 0.0);
    // The feature was this shaping's only: plain text after it is plain.
    auto again = shape(host, "x", {fonts({family("libertinus serif")}), size_pt(10)});
    EXPECT_EQ(again->text.glyphs()[0].glyph_id, plain->text.glyphs()[0].glyph_id);
}

TEST(Shaping, SuperscriptSynthesisedWhenOneCharacterIsNotCovered) {
    Host host;
    // The fixture has no GSUB at all, nor OS/2 metrics: the defaults apply.
    auto s = shape(host, "xA", {fonts({family("glyve test no os2")}), size_pt(10), superscript(true)});
    ASSERT_EQ(s->text.len(), 2u);
    for (const ShapedGlyph& g : s->text.glyphs()) {
        // The default size is 0.6 of the text's, so 10 pt becomes 6 pt; the default shift is 0.5.
        EXPECT_NEAR(g.size.to_pt(), 6.0, 1e-9);
        EXPECT_DOUBLE_EQ(g.y_offset.get(), 0.5);
    }
    // Libertinus covers "x" with its superscripts, but not a Han character
    // it lacks... nor every Latin letter: whichever one misses, the whole
    // segment is synthesised with its OS/2 metrics.
    auto mixed = shape(host, "x\u00DE", {fonts({family("libertinus serif")}), size_pt(10), superscript(true)});
    // The expected size comes from the font's own superscript metrics, so they must exist before
    // they are read. "x" is held to it as well, as one segment never mixes the font's superscripts
    // with synthesised ones.
    const auto& m = font_at(kLibertinus).metrics().superscript;
    ASSERT_TRUE(m.has_value());
    for (const ShapedGlyph& g : mixed->text.glyphs()) EXPECT_NEAR(g.size.to_pt(), 10 * m->height, 1e-9);
}

TEST(ShiftSettings, ShiftClassIsTheScriptKind) {
    // The classes are 2 without a shift, 1 for a superscript and 0 for a subscript.
    EXPECT_EQ(text_shift_class(StyleChain()), 2);
    const testing::TestChain sup({{superscript(false)}});
    EXPECT_EQ(text_shift_class(sup.get()), 1);
    // A superscript level with a subscript level inside it: the inner one decides, so the class is
    // 0.
    const testing::TestChain sub({{superscript(false)}, {text_prop(kTextShiftField, std::optional<ShiftSettings>(ShiftSettings{
                                                                                      true, Smart<Em>::custom(Em::of(-0.3)), Smart<Em>::auto_(), ScriptKind::Sub}))}});
    EXPECT_EQ(text_shift_class(sub.get()), 0);
    // A custom shift moves synthesised glyphs by exactly that much.
    Host host;
    auto s = shape(host, "x", {fonts({family("glyve test no os2")}), size_pt(10),
                               text_prop(kTextShiftField, std::optional<ShiftSettings>(ShiftSettings{
                                                              false, Smart<Em>::custom(Em::of(-0.3)), Smart<Em>::custom(Em::of(0.5)), ScriptKind::Sub}))});
    ASSERT_EQ(s->text.len(), 1u);
    EXPECT_DOUBLE_EQ(s->text.glyphs()[0].y_offset.get(), -0.3);
    // The custom size of 0.5 em turns 10 pt into 5 pt.
    EXPECT_NEAR(s->text.glyphs()[0].size.to_pt(), 5.0, 1e-9);
}

TEST(Shaping, VerticalDirectionIsAFault) {
    Host host;
    EXPECT_THROW(shape(host, "A", {}, Dir::Ttb), EngineFault);
}

// ---------------------------------------------------------------- coverage

TEST(Coverage, LatinInCjkEqualsItsExpression) {
    auto regex = Regex::compile(kLatinInCjkPattern);
    ASSERT_TRUE(regex.is_ok());
    const Covers as_regex{regex.value()};
    // Walks the whole code space, since the hand-written predicate and the pattern must agree
    // everywhere and a sample could miss the edge of a range.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates are no characters and cannot occur in UTF-8 text.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        // An assertion, so that the first difference ends the loop instead of being reported for a
        // million characters.
        ASSERT_EQ(latin_in_cjk_covers(c), coverage_matches(as_regex, c)) << std::hex << uint32_t(c);
    }
}

// ------------------------------------------------------------------- plans

// The world reads of one shaping, in order: identity and answer.
std::vector<std::pair<Hash128, Hash128>> world_reads_of(Host& host, std::string_view text,
                                                       std::vector<StyleEntry> entries, ShapedText& out) {
    // The recording must outlive the engine below, whose world writes into it. The other parts of
    // the engine are the host's own.
    memo::Recording recording;
    Engine engine{host.engine.world.with_recording(&recording), host.engine.library, host.engine.introspector,
                  host.engine.traced, host.engine.sink, Route()};
    // This chain is gone when the function returns while `out` lives on; the callers look only at
    // its buffer, length and glyphs.
    const testing::TestChain chain({std::move(entries)});
    out = shape_range(engine, 0, text, chain.get(), Dir::Ltr, Lang{}, std::nullopt);
    std::vector<std::pair<Hash128, Hash128>> reads;
    for (const memo::ReadCall& r : recording.reads()) reads.emplace_back(r.identity, r.answer);
    return reads;
}

TEST(Shaping, RepeatedRunTakesTheEarlierGlyphsAndMakesTheSameReads) {
    if (!memo::enabled()) GTEST_SKIP() << "memoisation is off";
    Host host;
    // Covered in part by the second family, so that two fonts are read.
    const auto entries = [] {
        // Each call builds fresh entries, so a hit below shows that reuse goes by the styles'
        // content and not by the identity of a chain.
        return std::vector<StyleEntry>{fonts({family("open sans", Covers{LatinInCjk{}}), family("noto sans cjk sc")}),
                                       size_pt(10)};
    };
    // The results stay alive to the end of the case. A freed buffer's address could be given to a
    // later one, and comparing pointers would then prove nothing.
    ShapedText first, again, other_size, other_text;
    const auto reads = world_reads_of(host, "a\u4E2D", entries(), first);
    const auto reads_again = world_reads_of(host, "a\u4E2D", entries(), again);
    EXPECT_EQ(again.buffer.get(), first.buffer.get());
    // A reused run must still report the reads of a real shaping; otherwise whoever records them
    // would miss that the result depends on the book and the fonts.
    EXPECT_EQ(reads_again, reads);
    EXPECT_GE(reads.size(), 3u); // the book and both fonts

    // One input changes at a time, first the size and then the second character, and either must
    // miss.
    world_reads_of(host, "a\u4E2D",
                   {fonts({family("open sans", Covers{LatinInCjk{}}), family("noto sans cjk sc")}), size_pt(11)},
                   other_size);
    world_reads_of(host, "a\u4E2E", entries(), other_text);
    EXPECT_NE(other_size.buffer.get(), first.buffer.get());
    EXPECT_NE(other_text.buffer.get(), first.buffer.get());

    // Another world answers otherwise (its book has only the Latin face):
    // shaped anew, without a glyph for the CJK character.
    Host narrow({kOpenSans});
    // Text and styles are the same as before and so is the thread; only the world's answers
    // differ, and that must be enough to refuse the earlier run.
    ShapedText elsewhere;
    world_reads_of(narrow, "a\u4E2D", entries(), elsewhere);
    EXPECT_NE(elsewhere.buffer.get(), first.buffer.get());
    EXPECT_EQ(first.len(), 2u);
    EXPECT_EQ(elsewhere.len(), 1u);

    // Switched on again before the next assertion, which could leave the case early and keep reuse
    // off for those that follow.
    set_shaping_reuse_for_testing(false);
    ShapedText unshared;
    world_reads_of(host, "a\u4E2D", entries(), unshared);
    set_shaping_reuse_for_testing(true);
    EXPECT_NE(unshared.buffer.get(), first.buffer.get());
    ASSERT_EQ(unshared.len(), first.len());
    // Shaping anew must give the glyphs that reuse would have given.
    for (std::size_t i = 0; i < first.len(); ++i) EXPECT_EQ(unshared.glyphs()[i].glyph_id, first.glyphs()[i].glyph_id);
}

TEST(Shaping, ShortRunsAreKeptBeyondTheRecentOnesAndClearedWithTheMemo) {
    if (!memo::enabled()) GTEST_SKIP() << "memoisation is off";
    Host host;
    const auto entries = [] { return std::vector<StyleEntry>{fonts({family("open sans")}), size_pt(10)}; };
    // Forty bytes are too long for the store of short runs, so this text can come back only while
    // it is among the recent ones.
    const std::string long_text(40, 'x');
    ShapedText word, line, between;
    world_reads_of(host, "w17", entries(), word);
    world_reads_of(host, long_text, entries(), line);
    // Far more runs than the recent ones this thread remembers.
    for (int i = 0; i < 100; ++i) world_reads_of(host, "v" + std::to_string(i), entries(), between);
    // Short and long runs in turn, all different, so that neither kind of text can still be found
    // among the recent ones.
    for (int i = 0; i < 100; ++i) world_reads_of(host, "v" + std::to_string(i) + long_text, entries(), between);
    ShapedText word_again, line_again;
    world_reads_of(host, "w17", entries(), word_again);
    world_reads_of(host, long_text, entries(), line_again);
    EXPECT_EQ(word_again.buffer.get(), word.buffer.get());
    EXPECT_NE(line_again.buffer.get(), line.buffer.get());
    // "w17" was shaped again just above and is thus a recent run too. Clearing has to drop the
    // recent runs as well as the stored ones, or the old buffer would come back.
    memo::clear();
    ShapedText after_clear;
    world_reads_of(host, "w17", entries(), after_clear);
    EXPECT_NE(after_clear.buffer.get(), word.buffer.get());
    ASSERT_EQ(after_clear.len(), word.len());
}

TEST(ShapePlans, SharedForEqualInputsOnly) {
    if (!memo::enabled()) GTEST_SKIP() << "memoisation is off";
    const Font& font = font_at(kVarAll);
    // An instance of the same font file that differs in its coordinates, which must be enough for
    // a plan of its own.
    const Font bold = font_instance_for(font, FontVariant{FontStyle::Normal, FontWeight{700}, FontStretch{}}, {},
                                        Abs::pt(11));
    const uint32_t latn = font_tag("Latn");
    // The value 0 turns kerning off; a feature list counts even when it only disables something.
    const FeatureSetting kern{font_tag("kern"), 0};
    // `a` is held to the end, so its plan cannot be freed and its address cannot turn up again in
    // the plans compared with it.
    const ShapePlan a = shape_plan_memoized(font, Dir::Ltr, latn, "en", {});
    const ShapePlan b = shape_plan_memoized(font, Dir::Ltr, latn, "en", {});
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(shape_plan_memoized(bold, Dir::Ltr, latn, "en", {}).get(), a.get());
    EXPECT_NE(shape_plan_memoized(font, Dir::Ltr, latn, "en", std::span(&kern, 1)).get(), a.get());
    EXPECT_NE(shape_plan_memoized(font, Dir::Rtl, latn, "en", {}).get(), a.get());
}

TEST(ShapePlans, ThreadsAgreeWithOneThread) {
    Host host;
    // Latin, Chinese and an emoji in one text, so that the threads meet in the first family, the
    // second and the fallback.
    const std::string text = "Shaping office text \u4E2D\u6587\u3002 with fallback \U0001F600 and more.";
    std::vector<StyleEntry> entries = {fonts({family("libertinus serif", Covers{LatinInCjk{}}), family("noto sans cjk sc")})};
    auto expected = shape(host, text, {fonts({family("libertinus serif", Covers{LatinInCjk{}}), family("noto sans cjk sc")})});
    // Shaped on this thread before the others start, as the answer that all of them must reach.
    const std::vector<ShapedGlyph> want(expected->text.glyphs().begin(), expected->text.glyphs().end());
    std::vector<std::thread> threads;
    // The threads only count what differs; the one expectation is made after they are joined.
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                // Each round has a chain of its own; the threads share the engine and the
                // process-wide caches.
                testing::TestChain chain({{fonts({family("libertinus serif", Covers{LatinInCjk{}}), family("noto sans cjk sc")})}});
                const ShapedText got = shape_range(host.engine, 0, text, chain.get(), Dir::Ltr, Lang{}, std::nullopt);
                const auto g = got.glyphs();
                if (g.size() != want.size()) {
                    ++mismatches;
                    // With another length the loop below could run past the end of `want`.
                    continue;
                }
                for (std::size_t i = 0; i < g.size(); ++i)
                    if (g[i].glyph_id != want[i].glyph_id || g[i].range_start != want[i].range_start ||
                        !(g[i].x_advance == want[i].x_advance) || g[i].font != want[i].font)
                        ++mismatches;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// ----------------------------------------------------------------- hyphens

ShapedText line_end(const testing::TestChain& chain) {
    // Only the text, styles and variant are filled in and there are no glyphs, so a hyphen made
    // from this line depends on nothing else. The chain must outlive the result.
    ShapedText t;
    t.text = "word";
    t.styles = chain.get();
    t.variant = resolve_text_props(chain.get());
    return t;
}

TEST(Hyphens, FromTheFirstFamilyThatHasOne) {
    Host host;
    const testing::TestChain chain({{fonts({family("glyve test no hyphen"), family("libertinus serif")})}});
    // The arguments after the engine are the fallback flag, the line, the byte at which the hyphen
    // stands and whether it is a soft one. At byte 4 the one-byte "-" spans 4 to 5.
    const auto hyphen = create_hyphen(host.engine, false, line_end(chain), 4, false);
    ASSERT_TRUE(hyphen.has_value());
    ASSERT_EQ(hyphen->len(), 1u);
    EXPECT_EQ(family_of(hyphen->glyphs()[0]), font_at(kLibertinus).info().family);
    EXPECT_EQ(hyphen->text, "-");
    EXPECT_EQ(hyphen->glyphs()[0].range_start, 4u);
    EXPECT_EQ(hyphen->glyphs()[0].range_end, 5u);
    EXPECT_EQ(hyphen->glyphs()[0].c, U'-');
    EXPECT_FALSE(hyphen->glyphs()[0].is_justifiable);
}

TEST(Hyphens, NoneWithoutFallbackAndNoFamilyWithTheGlyph) {
    Host host;
    const testing::TestChain chain({{fonts({family("glyve test no hyphen")}), no_fallback()}});
    // The chain forbids fallback in both calls, yet the second finds a font: the flag passed in
    // decides, not the style.
    EXPECT_FALSE(create_hyphen(host.engine, false, line_end(chain), 0, false).has_value());
    // With fallback, the book's best font for "-" serves.
    EXPECT_TRUE(create_hyphen(host.engine, true, line_end(chain), 0, false).has_value());
}

TEST(Hyphens, FamilyWhoseCoverageExcludesTheHyphenIsSkipped) {
    Host host;
    // Matches everything but the hyphen, so the first family has the glyph and may still not
    // supply it.
    auto regex = Regex::compile("[^-]");
    ASSERT_TRUE(regex.is_ok());
    const testing::TestChain chain({{fonts({family("libertinus serif", Covers{regex.value()}), family("open sans")})}});
    const auto hyphen = create_hyphen(host.engine, false, line_end(chain), 0, false);
    ASSERT_TRUE(hyphen.has_value());
    EXPECT_EQ(family_of(hyphen->glyphs()[0]), font_at(kOpenSans).info().family);
}

TEST(Hyphens, SoftHyphenStandsForItsTwoBytes) {
    Host host;
    const testing::TestChain chain({{fonts({family("libertinus serif")})}});
    const auto hyphen = create_hyphen(host.engine, true, line_end(chain), 10, true);
    ASSERT_TRUE(hyphen.has_value());
    // The soft hyphen keeps its own character, which takes two bytes in UTF-8: from byte 10 the
    // range goes to 12.
    EXPECT_EQ(hyphen->text, "\u00AD");
    EXPECT_EQ(hyphen->glyphs()[0].range_start, 10u);
    EXPECT_EQ(hyphen->glyphs()[0].range_end, 12u);
    EXPECT_EQ(hyphen->glyphs()[0].c, U'\u00AD');
}

TEST(Hyphens, BoldInstanceHasTheVariedAdvance) {
    Host host;
    const testing::TestChain chain(
        {{fonts({family("glyve test var")}), text_prop(kTextWeightField, FontWeight{700}), size_pt(11)}});
    // At 1000 units to the em, 282 units are 0.282 em; a hyphen measured in the font's default
    // weight would give 0.25.
    const auto hyphen = create_hyphen(host.engine, false, line_end(chain), 0, false);
    ASSERT_TRUE(hyphen.has_value());
    // 250 units at the default weight, 282 at 700 (HVAR).
    EXPECT_DOUBLE_EQ(hyphen->glyphs()[0].x_advance.get(), 0.282);
}

TEST(Hyphens, FamilyFontIsTheInstance) {
    Host host;
    const auto font = family_font(host.engine, family("glyve test var"),
                                  FontVariant{FontStyle::Normal, FontWeight{700}, FontStretch{}}, {}, Abs::pt(11));
    ASSERT_TRUE(font.has_value());
    // Coordinates are present only if the variable font was set to the requested weight instead of
    // being returned as loaded.
    EXPECT_FALSE(font->coords().empty());
    EXPECT_FALSE(family_font(host.engine, family("no such family"), FontVariant{}, {}, Abs::pt(11)).has_value());
}

} // namespace glyve::shaping_test
