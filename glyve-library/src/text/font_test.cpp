/*
 * Checks font loading, font books and name-table decoding against the font files under
 * GLYVE_STORED_FONTS and against name tables built by hand. read_stored fetches the bytes,
 * load_stored turns them into face 0, and the tests compare infos, hashes, tables and metrics with
 * fixed expectations. The book tests build a FontBook from a vector of fonts and apply the index
 * it returns to that same vector, so the two orders must agree. The tests share no mutable state.
 */
#include "glyve-library/src/text/font.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "glyve-library/src/text/font_names.hpp"
#include "glyve-library/src/text/font_select.hpp"

namespace glyve::font_test {

// A file that cannot be opened gives empty Bytes and no error here, so a misspelt name shows up
// later, as a failed load or a failed emptiness check.
Bytes read_stored(std::string_view name) {
    std::ifstream in(std::string(GLYVE_STORED_FONTS) + "/" + std::string(name), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Bytes::from_vector(std::move(bytes));
}

Font load_stored(std::string_view name) {
    auto font = font_load(read_stored(name), 0);
    EXPECT_TRUE(font.is_ok()) << name;
    return std::move(font).value();
}

// The family sizes asserted on the book count entries of this list: six Libertinus Serif files,
// four NewCM10 and four DejaVu Sans Mono. Adding or removing one of those faces means changing the
// numbers too.
constexpr std::string_view kStored[] = {
    "OpenSans-Regular.ttf",          "OpenSans-Italic.ttf",
    "OpenSans-Bold.ttf",             "OpenSans-BoldItalic.ttf",
    "LibertinusSerif-Regular.otf",   "LibertinusSerif-Bold.otf",
    "LibertinusSerif-Italic.otf",    "LibertinusSerif-BoldItalic.otf",
    "LibertinusSerif-Semibold.otf",  "LibertinusSerif-SemiboldItalic.otf",
    "NewCMMath-Book.otf",            "NewCMMath-Regular.otf",
    "NewCM10-Regular.otf",           "NewCM10-Bold.otf",
    "NewCM10-Italic.otf",            "NewCM10-BoldItalic.otf",
    "DejaVuSansMono-Bold.ttf",       "DejaVuSansMono-BoldOblique.ttf",
    "DejaVuSansMono-Oblique.ttf",    "DejaVuSansMono.ttf",
};

struct InfoCase {
    std::string_view file;
    std::string_view family;
    uint16_t weight;
    FontStyle style;
    uint32_t flags; // flags that must be set
};

TEST(Font, StoredFacesLoadWithTheirInfos) {
    const InfoCase cases[] = {
        {"LibertinusSerif-Regular.otf", "Libertinus Serif", 400, FontStyle::Normal, kFontSerif},
        {"LibertinusSerif-Semibold.otf", "Libertinus Serif", 600, FontStyle::Normal, 0},
        {"LibertinusSerif-Bold.otf", "Libertinus Serif", 700, FontStyle::Normal, 0},
        {"LibertinusSerif-Italic.otf", "Libertinus Serif", 400, FontStyle::Italic, 0},
        {"LibertinusSerif-SemiboldItalic.otf", "Libertinus Serif", 600, FontStyle::Italic, 0},
        {"LibertinusSerif-BoldItalic.otf", "Libertinus Serif", 700, FontStyle::Italic, 0},
        {"NewCM10-Regular.otf", "NewComputerModern10", 400, FontStyle::Normal, 0},
        {"NewCM10-BoldItalic.otf", "NewComputerModern10", 700, FontStyle::Italic, 0},
        {"NewCMMath-Book.otf", "NewComputerModernMath", 400, FontStyle::Normal, kFontMath},
        {"DejaVuSansMono.ttf", "DejaVu Sans Mono", 400, FontStyle::Normal, kFontMonospace},
        {"DejaVuSansMono-Oblique.ttf", "DejaVu Sans Mono", 400, FontStyle::Oblique, kFontMonospace},
        {"DejaVuSansMono-BoldOblique.ttf", "DejaVu Sans Mono", 700, FontStyle::Oblique, kFontMonospace},
        {"OpenSans-Italic.ttf", "Open Sans", 400, FontStyle::Italic, 0},
    };
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.file);
        const Font font = load_stored(c.file);
        EXPECT_EQ(font.info().family, c.family);
        EXPECT_EQ(font.info().variant.weight.value, c.weight);
        EXPECT_EQ(font.info().variant.style, c.style);
        // Masking with c.flags lets a face carry more flags than its row names; a row with 0
        // checks nothing here.
        EXPECT_EQ(font.info().flags & c.flags, c.flags);
        EXPECT_EQ(font.info().flags & kFontVariable, 0u);
    }
    EXPECT_EQ(load_stored("OpenSans-Regular.ttf").info().flags & kFontMonospace, 0u);
    EXPECT_EQ(load_stored("LibertinusSerif-Regular.otf").info().flags & kFontMath, 0u);
}

TEST(Font, EveryStoredFaceLoadsAndFilesUnderItsFamily) {
    std::vector<Font> fonts;
    for (std::string_view file : kStored) {
        const Bytes data = read_stored(file);
        ASSERT_FALSE(data.empty()) << file;
        std::vector<Font> faces = font_load_all(data);
        ASSERT_EQ(faces.size(), 1u) << file;
        fonts.push_back(faces[0]);
        EXPECT_TRUE(faces[0].info().covers(U'a')) << file;
        EXPECT_FALSE(faces[0].info().covers(U'\U0010FFFF')) << file;
        EXPECT_GT(faces[0].units_per_em(), 0) << file;
    }
    const FontBook book = FontBook::from_fonts(fonts);
    // Families are asked for in lower case although the infos spell them "Libertinus Serif" and
    // "NewComputerModern10". The math faces have a family name of their own and so do not count
    // among the four of newcomputermodern10.
    ASSERT_NE(book.family("libertinus serif"), nullptr);
    EXPECT_EQ(book.family("libertinus serif")->size(), 6u);
    ASSERT_NE(book.family("newcomputermodern10"), nullptr);
    EXPECT_EQ(book.family("newcomputermodern10")->size(), 4u);
    EXPECT_EQ(book.family("dejavu sans mono")->size(), 4u);
}

TEST(Font, TruncatedOrForeignDataIsAnErrorValue) {
    const Bytes whole = read_stored("DejaVuSansMono.ttf");
    // An sfnt header takes 12 bytes, so 11 ends one byte short of it, while 300 keeps the header
    // and loses the data behind it. Both loaders are checked because they report failure
    // differently: font_load by an error, font_load_all by an empty list.
    for (std::size_t size : {std::size_t{0}, std::size_t{11}, std::size_t{300}}) {
        const Bytes cut = Bytes::from_span(whole.data().first(size));
        EXPECT_TRUE(font_load(cut, 0).is_err()) << size;
        EXPECT_TRUE(font_load_all(cut).empty()) << size;
    }
    // Twelve bytes are enough for the header, so this input has to fail on its contents, not its
    // length.
    EXPECT_TRUE(font_load(Bytes::from_vector({'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', 0, 0}), 0).is_err());
    EXPECT_TRUE(font_load(whole, 1).is_err());
}

TEST(Font, HashFollowsTheDataAndTheFaceIndex) {
    // The file is read twice into separate buffers, so the equality below has to come from the
    // content.
    const Font a = load_stored("NewCM10-Regular.otf");
    const Font b = load_stored("NewCM10-Regular.otf");
    EXPECT_EQ(a.hash128(), b.hash128());
    EXPECT_EQ(a, b);
    EXPECT_NE(a.hash128(), load_stored("NewCM10-Bold.otf").hash128());
    // Another face of the same bytes: the index alone must tell them apart.
    Sip13Hasher128 h0, h1;
    // The recipe of a font's hash is the data hash followed by the face index as 32 bits. h0 must
    // reproduce the hash of face 0, so a change of order or width in the font code breaks the
    // match.
    h0.write_hash128(a.data().hash128());
    h0.write_u32(0);
    h1.write_hash128(a.data().hash128());
    h1.write_u32(1);
    EXPECT_EQ(a.hash128(), h0.finish128());
    EXPECT_NE(h0.finish128(), h1.finish128());
}

TEST(Font, MetricsAndTablesComeFromTheFace) {
    const Font font = load_stored("LibertinusSerif-Regular.otf");
    EXPECT_EQ(font.units_per_em(), 1000);
    EXPECT_GT(font.metrics().x_height, 0.3);
    EXPECT_LT(font.metrics().x_height, font.metrics().cap_height);
    EXPECT_GT(font.metrics().underline_thickness, 0);
    ASSERT_TRUE(font.metrics().subscript.has_value());
    EXPECT_FALSE(font.table(font_tag("name")).empty());
    EXPECT_TRUE(font.table(font_tag("MATH")).empty());
    const auto space = font.glyph(U' ');
    ASSERT_TRUE(space.has_value());
    EXPECT_GT(font.glyph_advance_units(*space).value_or(0), 0);
    EXPECT_FALSE(font.glyph(U'\U0010FFFF').has_value());
    // OpenType glyph ids are 16 bits wide, so one million lies beyond the range of any face.
    EXPECT_FALSE(font.glyph_advance_units(1'000'000).has_value());
}

TEST(Font, CoverageRunsStartWithAnUncoveredRun) {
    // Run lengths alternate between uncovered and covered code points, counting from 0. Since 0 is
    // covered, the first run has length 0; then 0 to 2 gives 3, 3 to 9 gives 7, 10 gives 1, 11
    // gives 1, and 12 to 13 gives 2. Nothing is stored after the last covered point, so 14 and
    // beyond count as uncovered.
    const char32_t points[] = {0, 1, 2, 10, 12, 13};
    EXPECT_EQ(font_coverage_from_sorted(points), (std::vector<uint32_t>{0, 3, 7, 1, 1, 2}));
    FontInfo info;
    info.coverage = font_coverage_from_sorted(points);
    for (char32_t c : {0u, 2u, 10u, 13u}) EXPECT_TRUE(info.covers(c)) << uint32_t(c);
    for (char32_t c : {3u, 11u, 14u, 0x10FFFFu}) EXPECT_FALSE(info.covers(c)) << uint32_t(c);
}

// The stored math faces name themselves "NewComputerModernMath"; the text
// fallback list and equations ask for "new computer modern math".
TEST(FontBook, MathFamilyAliasFindsTheMathFaces) {
    std::vector<Font> fonts;
    for (std::string_view file : kStored) fonts.push_back(load_stored(file));
    const FontBook book = FontBook::from_fonts(fonts);
    // The Book face is recorded with weight 400, and a request for 450 has to land on it and not
    // on NewCMMath-Regular.
    const FontVariant equation{FontStyle::Normal, FontWeight{450}, FontStretch{}};
    for (std::string_view key : {"new computer modern math", "newcomputermodernmath"}) {
        const auto index = font_book_select_variant(book, key, equation);
        ASSERT_TRUE(index.has_value()) << key;
        EXPECT_EQ(fonts[*index].hash128(), load_stored("NewCMMath-Book.otf").hash128()) << key;
    }
    EXPECT_EQ(fonts[*font_book_select_variant(book, "new computer modern math", FontVariant{})].info().family,
              "NewComputerModernMath");

    // Dropping the math faces shows that the alias depends on them: the lookup must then give
    // null, not an empty family.
    std::vector<Font> without;
    for (const Font& f : fonts)
        if (!(f.info().flags & kFontMath)) without.push_back(f);
    const FontBook plain = FontBook::from_fonts(without);
    EXPECT_EQ(plain.family("new computer modern math"), nullptr);

    // The alias is part of what the book's hash covers.
    std::vector<FontInfo> infos = book.infos();
    for (FontInfo& info : infos)
        if (info.family == "NewComputerModernMath") info.family = "NewComputerModernMathX";
    const FontBook renamed = FontBook::from_infos(infos);
    EXPECT_EQ(renamed.family("new computer modern math"), nullptr);
    EXPECT_NE(renamed.hash128(), book.hash128());
    // Building again from the same fonts in the same order must give the same hash, so the
    // difference above comes from the rename.
    EXPECT_EQ(FontBook::from_fonts(fonts).hash128(), book.hash128());
}

// A name table with the given records: platform, encoding, name id, bytes;
// `offset_override` places a record's string elsewhere.
std::vector<uint8_t> name_table(
    const std::vector<std::tuple<uint16_t, uint16_t, uint16_t, std::vector<uint8_t>>>& records,
    std::optional<uint16_t> offset_override = std::nullopt) {
    // The table is big-endian: a 6-byte header, 12 bytes per record, then the string storage. Two
    // records put the storage at 6 + 24 = 30, which is what the third header field then holds.
    std::vector<uint8_t> t;
    auto put16 = [&](uint16_t v) {
        t.push_back(uint8_t(v >> 8));
        t.push_back(uint8_t(v));
    };
    put16(0);
    put16(uint16_t(records.size()));
    put16(uint16_t(6 + 12 * records.size()));
    std::vector<uint8_t> storage;
    for (const auto& [platform, encoding, id, bytes] : records) {
        put16(platform);
        put16(encoding);
        put16(0);
        put16(id);
        put16(uint16_t(bytes.size()));
        // Offsets count from the start of the storage, so its size before this record's bytes are
        // appended is where they will begin. The override applies to every record of the table.
        put16(offset_override.value_or(uint16_t(storage.size())));
        storage.insert(storage.end(), bytes.begin(), bytes.end());
    }
    t.insert(t.end(), storage.begin(), storage.end());
    return t;
}

TEST(FontNames, RecordsDecodeAndTheWalkStops) {
    const std::vector<uint8_t> utf16 = {0, 'C', 0, 'a', 0xD8, 0x3D, 0xDE, 0x00};
    // D83D DE00 is a surrogate pair: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    EXPECT_EQ(mac_roman_decode(name_table({{3, 1, 6, utf16}}), 6), "Ca\U0001F600");
    EXPECT_EQ(mac_roman_decode(name_table({{1, 0, 1, {'C', 'a', 'f', 0x8E}}}), 1), "Caf\u00E9");
    EXPECT_EQ(mac_roman_decode(name_table({{1, 0, 1, {0x8A, 0xDB, 0xF0, 0xCA}}}), 1), "\u00E4\u20AC\uF8FF\u00A0");
    // A lone surrogate does not decode: the next record with the id answers.
    EXPECT_EQ(mac_roman_decode(name_table({{0, 3, 1, {0xDC, 0x00}}, {1, 0, 1, {'x'}}}), 1), "x");
    EXPECT_EQ(mac_roman_decode(name_table({{1, 0, 2, {'x'}}}), 1), std::nullopt);
    // Platform 5 ends the walk before the later record.
    EXPECT_EQ(mac_roman_decode(name_table({{5, 0, 2, {'x'}}, {1, 0, 1, {'y'}}}), 1), std::nullopt);
    // A string outside the storage ends it too.
    EXPECT_EQ(mac_roman_decode(name_table({{1, 0, 1, {'y'}}}, uint16_t{500}), 1), std::nullopt);
    // These four bytes hold the version and a record count of 9 but stop before the storage
    // offset, so the answer must be nothing, without a read past the end.
    EXPECT_EQ(mac_roman_decode(std::vector<uint8_t>{0, 0, 0, 9}, 1), std::nullopt);
    EXPECT_EQ(font_find_name(load_stored("NewCMMath-Book.otf").table(font_tag("name")), kNameFamily),
              "NewComputerModernMath");
}

} // namespace glyve::font_test
