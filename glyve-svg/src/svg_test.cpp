// The front end: sizes, failure kinds with their offsets, the budgets and
// the bounded inflate.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "glyve-svg/src/svg.hpp"

namespace glyve::svg {
namespace {

// Passes the length explicitly, so the text is taken as raw bytes and may hold invalid UTF-8.
SvgParsed svg_test_parse(std::string_view text) {
    SvgOptions options;
    return svg_parse(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), options);
}

// Adding 16 to MAX_WBITS makes zlib write a gzip header and trailer. deflateBound needs the
// initialised stream, and its size lets a single Z_FINISH call write everything; total_out must be
// read before deflateEnd.
std::vector<uint8_t> svg_test_gzip(std::string_view text) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&z, text.size()) + 64);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

constexpr const char* kNs = "xmlns=\"http://www.w3.org/2000/svg\"";

// The expected sizes follow from 96 units to the inch: 10cm is 10 / 2.54 * 96 = 377.95, 3pt is 3 *
// 96 / 72 = 4 and 1pc is 16. The em rows imply a font size of 12, with ex at half of it. A
// percentage is taken of the viewBox, so 50% of 200 is 100, and a missing height comes from the
// viewBox too.
TEST(SvgSize, UnitsViewBoxAndDefaults) {
    struct Case {
        std::string attrs;
        double width, height;
    };
    const Case cases[] = {
        {"width=\"2in\" height=\"1in\"", 192, 96},
        {"width=\"10cm\" height=\"1mm\"", 377.95275590551, 3.7795275590551},
        {"width=\"3pt\" height=\"1pc\"", 4, 16},
        {"width=\"2em\" height=\"2ex\"", 24, 12},
        {"viewBox=\"0 0 50 20\"", 50, 20},
        {"width=\"50%\" viewBox=\"0,0,200,100\"", 100, 100},
        {"", 100, 100},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("<svg ") + kNs + " " + c.attrs + "/>";
        SvgParsed p = svg_test_parse(text);
        ASSERT_TRUE(p.tree) << c.attrs;
        // The tolerance absorbs rounding in values such as 377.95275590551.
        EXPECT_NEAR((*p.tree)->size.width, c.width, 1e-3) << c.attrs;
        EXPECT_NEAR((*p.tree)->size.height, c.height, 1e-3) << c.attrs;
    }
}

// For failures that are not XML errors the rows expect xml to be Other and the name to be empty.
// An entity declared in the DOCTYPE is still expected to be unknown, and a well-formed document
// with another root counts as having no root node.
TEST(SvgErrors, KindsAndOffsets) {
    struct Case {
        std::string text;
        SvgError::Kind kind;
        SvgXmlErrorKind xml;
        std::string name;
    };
    const std::string ns(kNs);
    const Case cases[] = {
        {"<svg " + ns + " width=\"0\" height=\"5\"/>", SvgError::Kind::InvalidSize, SvgXmlErrorKind::Other, ""},
        {"<svg " + ns + " viewBox=\"0 0 0 5\"/>", SvgError::Kind::InvalidSize, SvgXmlErrorKind::Other, ""},
        {"<svg " + ns + " width=\"1e400\"/>", SvgError::Kind::InvalidSize, SvgXmlErrorKind::Other, ""},
        {"<svg " + ns + " a=\"1\" a=\"2\"/>", SvgError::Kind::Xml, SvgXmlErrorKind::DuplicatedAttribute, "a"},
        {"<svg " + ns + "><text>&nbsp;</text></svg>", SvgError::Kind::Xml, SvgXmlErrorKind::UnknownEntity, "nbsp"},
        {"<!DOCTYPE svg [<!ENTITY e \"x\">]><svg " + ns + ">&e;</svg>", SvgError::Kind::Xml,
         SvgXmlErrorKind::UnknownEntity, "e"},
        {"", SvgError::Kind::Xml, SvgXmlErrorKind::NoRootNode, ""},
        {"<html/>", SvgError::Kind::Xml, SvgXmlErrorKind::NoRootNode, ""},
        {"<svg " + ns + ">\xff</svg>", SvgError::Kind::NotUtf8, SvgXmlErrorKind::Other, ""},
    };
    for (const Case& c : cases) {
        SvgParsed p = svg_test_parse(c.text);
        // An assertion rather than an expectation, since the lines below dereference the error.
        ASSERT_TRUE(p.error) << c.text;
        EXPECT_EQ(p.error->kind, c.kind) << c.text;
        EXPECT_EQ(p.error->xml, c.xml) << c.text;
        EXPECT_EQ(p.error->name, c.name) << c.text;
    }
    // The accepted counterpart: a predefined entity, a decimal reference (65 is 'A') and a
    // hexadecimal one (0x42 is 'B') are decoded into the element's own text.
    SvgParsed ok = svg_test_parse(std::string("<svg ") + kNs + "><text>&lt;&#65;&#x42;</text></svg>");
    ASSERT_TRUE(ok.tree);
    EXPECT_EQ((*ok.tree)->root->children[0]->text, "<AB");
}

// The name is the closing tag that was found, and expected is the element still open. The offset
// counts bytes to the '<' of that tag: 40 for the root tag, then a newline, "<g>", a newline and
// four spaces, which makes 49.
TEST(SvgErrors, MismatchedClosingTagNamesBothAndItsOffset) {
    const std::string text = std::string("<svg ") + kNs + ">\n<g>\n    </svg>\n</g>";
    SvgParsed p = svg_test_parse(text);
    ASSERT_TRUE(p.error);
    EXPECT_EQ(p.error->xml, SvgXmlErrorKind::UnexpectedCloseTag);
    EXPECT_EQ(p.error->name, "svg");
    EXPECT_EQ(p.error->expected, "g");
    EXPECT_EQ(p.error->offset, text.find("</svg>"));
}

TEST(SvgBudgets, ElementsAndDepth) {
    std::string many = std::string("<svg ") + kNs + ">";
    // With the root this makes 1,000,001 elements.
    for (int i = 0; i < 1'000'000; ++i) many += "<g/>";
    many += "</svg>";
    SvgParsed p = svg_test_parse(many);
    ASSERT_TRUE(p.error);
    EXPECT_EQ(p.error->kind, SvgError::Kind::TooLarge);

    std::string deep = std::string("<svg ") + kNs + ">";
    // With the root this nests 1,025 levels, one more than the parser is expected to take.
    for (int i = 0; i < 1'024; ++i) deep += "<g>";
    for (int i = 0; i < 1'024; ++i) deep += "</g>";
    deep += "</svg>";
    p = svg_test_parse(deep);
    ASSERT_TRUE(p.error);
    EXPECT_EQ(p.error->kind, SvgError::Kind::TooLarge);
    // Removing one opening and one closing tag keeps the document well formed at 1,024 levels,
    // which must parse. Together the two cases pin the exact limit.
    deep.erase(deep.find("<g>"), 3);
    deep.erase(deep.find("</g>"), 4);
    EXPECT_TRUE(svg_test_parse(deep).tree);
}

TEST(SvgGzip, InflatesCutsAndCaps) {
    const std::string text = std::string("<svg ") + kNs + " width=\"3\" height=\"4\"/>";
    std::vector<uint8_t> gz = svg_test_gzip(text);
    SvgParsed p = svg_parse(gz, SvgOptions{});
    ASSERT_TRUE(p.tree);
    EXPECT_EQ((*p.tree)->size.width, 3.0f);
    // Half of the stream still starts with a gzip header but lacks its end, so the failure must be
    // reported as malformed gzip and not as bad XML.
    gz.resize(gz.size() / 2);
    p = svg_parse(gz, SvgOptions{});
    ASSERT_TRUE(p.error);
    EXPECT_EQ(p.error->kind, SvgError::Kind::MalformedGzip);

    // One byte over the cap. A run of spaces is no SVG document, so this part calls svg_inflate
    // directly.
    std::string big(kSvgMaxTextBytes + 1, ' ');
    const std::vector<uint8_t> bomb = svg_test_gzip(big);
    // This call has to come before the inflate and the one with false after it. The peak must stay
    // within the cap, so the excess has to be refused without first being stored.
    svg_inflate_peak_for_testing(true);
    SvgText t = svg_inflate(bomb);
    ASSERT_TRUE(t.error);
    EXPECT_EQ(t.error->kind, SvgError::Kind::TooLarge);
    EXPECT_LE(svg_inflate_peak_for_testing(false), kSvgMaxTextBytes);
    // Now exactly at the cap, which must still be accepted.
    big.pop_back();
    EXPECT_FALSE(svg_inflate(svg_test_gzip(big)).error);
}

TEST(SvgImages, DataUrlsNestedNineDeepSkipTheInnermost) {
    // Each level wraps the one below as a percent-encoded data URL.
    std::string inner = std::string("<svg ") + kNs + "/>";
    // Encodes every byte, quotes and angle brackets included, so the nested document cannot end
    // the href early. The unsigned loop variable keeps bytes from 0x80 up at two hex digits; four
    // chars hold '%', the digits and the terminator. Each level at least triples the text, so
    // eight multiply the innermost by 3^8 = 6,561.
    const auto encode = [](const std::string& s) {
        std::string out;
        for (unsigned char c : s) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
        return out;
    };
    // Eight wraps around the plain document make nine documents in all.
    for (int level = 0; level < 8; ++level)
        inner = std::string("<svg ") + kNs + "><image href=\"data:image/svg+xml," + encode(inner) + "\"/></svg>";
    SvgParsed p = svg_test_parse(inner);
    ASSERT_TRUE(p.tree);
    const SvgNode* node = (*p.tree)->root.get();
    int depth = 0;
    // Steps from one document into the one its image holds and stops at the first image without a
    // tree.
    while (!node->children.empty() && node->children[0]->image && node->children[0]->image->tree) {
        node = node->children[0]->image->tree->root.get();
        ++depth;
    }
    // Seven steps lead from the outermost document to the eighth. Its image element is still
    // there, but the ninth document was not loaded into it.
    EXPECT_EQ(depth, 7);
    ASSERT_FALSE(node->children.empty());
    EXPECT_FALSE(node->children[0]->image);
}

// The bold value wins on the second text because a class weighs 256 against 1 for a type, not
// because it comes later.
TEST(SvgStyles, SheetRulesByTypeClassAndId) {
    const std::string text = std::string("<svg ") + kNs +
                             "><style>/* rules */ text { font-weight: 300 } .b { font-weight: bold }"
                             " #x, text.i { font-style: italic }</style>"
                             "<text>a</text><text class=\"q b\">b</text><text id=\"x\" class=\"b\" "
                             "style=\"font-weight: 900\" font-style=\"normal\">c</text></svg>";
    SvgParsed p = svg_test_parse(text);
    ASSERT_TRUE(p.tree);
    const auto& kids = (*p.tree)->root->children;
    // The style element is itself a child, so the text elements start at index 1.
    ASSERT_EQ(kids.size(), 4u);
    EXPECT_EQ(*kids[1]->property("font-weight"), "300");
    EXPECT_EQ(*kids[2]->property("font-weight"), "bold");
    EXPECT_EQ(*kids[3]->property("font-weight"), "900");  // the style attribute wins
    EXPECT_EQ(*kids[3]->property("font-style"), "italic"); // the sheet over the attribute
    EXPECT_EQ(kids[1]->property("font-style"), nullptr);
}

// The first selector has to skip the plain inner group to reach the one with the class, and then
// find the id on the root.
TEST(SvgStyles, SheetCombinatorsAndImportant) {
    const std::string text = std::string("<svg id=\"d\" ") + kNs +
                             "><style>#d .node text { font-weight: bold } g > text.t { font-style: italic !important }"
                             " text:hover { font-weight: 100 }</style>"
                             "<g class=\"node\"><g><text>a</text></g><text class=\"t\" style=\"font-style: normal\">b</text></g>"
                             "<text class=\"t\">c</text></svg>";
    SvgParsed p = svg_test_parse(text);
    ASSERT_TRUE(p.tree);
    const auto& kids = (*p.tree)->root->children;
    ASSERT_EQ(kids.size(), 3u);
    const SvgNode& deep = *kids[1]->children[0]->children[0];
    const SvgNode& child = *kids[1]->children[1];
    // Turns an unset property into a visible word, so a missing value fails the comparison instead
    // of dereferencing null.
    const auto prop = [](const SvgNode& n, std::string_view key) {
        const std::string* v = n.property(key);
        return v ? *v : std::string("(none)");
    };
    EXPECT_EQ(prop(deep, "font-weight"), "bold");    // a descendant, two levels down
    EXPECT_EQ(prop(child, "font-style"), "italic");  // important beats the style attribute
    EXPECT_EQ(prop(*kids[2], "font-weight"), "(none)");  // outside the node, and no pseudo-classes
    EXPECT_EQ(prop(*kids[2], "font-style"), "(none)");   // not a child of a group
}

// Answers every request with a face covering only ASCII, and every
// fallback with one face covering everything; counts the calls.
class CountingHooks final : public SvgHooks {
public:
    std::vector<SvgFontRequest> requests;
    std::vector<char32_t> fallbacks;
    std::optional<SvgEmbeddedImage> image(std::string_view) override { return std::nullopt; }
    // Pushes a new face on each call, so the length of requests shows how often the parser asked.
    std::optional<uint32_t> select_font(const SvgFontRequest& request, SvgFontDb& db) override {
        requests.push_back(request);
        SvgFace face;
        face.covers = [](char32_t c) { return c < 0x80; };
        return db.push(std::move(face));
    }
    // Records each call but creates the wide face once; later calls return the same index and add
    // nothing to the database.
    std::optional<uint32_t> font_fallback(char32_t c, std::span<const uint32_t>, SvgFontDb& db) override {
        fallbacks.push_back(c);
        if (!wide_) {
            SvgFace face;
            face.covers = [](char32_t) { return true; };
            wide_ = db.push(std::move(face));
        }
        return wide_;
    }

private:
    std::optional<uint32_t> wide_;
};

// The texts "ab", "c" and "e" share one style and must share one request, while the tspan changes
// weight and stretch and needs a second. The inherited weight is 400, which "bolder" raises to
// 700.
TEST(SvgText, OneRequestPerStyleAndFallbackPerUncoveredCharacter) {
    CountingHooks hooks;
    SvgFontDb db;
    SvgOptions options;
    options.hooks = &hooks;
    options.fonts = &db;
    const std::string text = std::string("<svg ") + kNs +
                             " font-family=\"'Libertinus Serif', serif\"><text>ab</text><text>c<tspan "
                             "font-weight=\"bolder\" font-stretch=\"condensed\">d\xce\xb1\xce\xb2</tspan></text>"
                             "<text>e</text></svg>";
    SvgParsed p = svg_parse(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), options);
    ASSERT_TRUE(p.tree);
    ASSERT_EQ(hooks.requests.size(), 2u);
    // The second field is false for the quoted name and true for the generic family.
    const std::vector<SvgFontFamily> families = {{"Libertinus Serif", false}, {"serif", true}};
    EXPECT_EQ(hooks.requests[0].families, families);
    EXPECT_EQ(hooks.requests[0].weight, 400);
    EXPECT_EQ(hooks.requests[1].weight, 700);
    EXPECT_EQ(hooks.requests[1].stretch, SvgStretch::Condensed);
    // Alpha needs the fallback; beta is then covered by the face it gave.
    EXPECT_EQ(hooks.fallbacks, std::vector<char32_t>{U'\u03b1'});
    const SvgNode& tspan = *(*p.tree)->root->children[1]->children[0];
    // One face covers "d", the fallback both Greek letters.
    EXPECT_EQ(tspan.faces.size(), 2u);
}

} // namespace
} // namespace glyve::svg
