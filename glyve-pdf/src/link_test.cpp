// Link annotations and named destinations of exported documents, read back
// with poppler (pdfinfo -url, -dests, pdftoppm) and from the pretty bytes.
#include "glyve-pdf/src/link.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-pdf/src/convert.hpp"
#include "glyve-pdf/src/tags/test_support.hpp"
#include "glyve-pdf/src/testing/export_support.hpp"
#include "glyve-pdf/src/testing/headings.hpp"
#include "glyve-pdf/src/testing/nominal_run.hpp"
#include "glyve-pdf/src/testing/paged_builder.hpp"
#include "glyve-pdf/src/writer/test_support.hpp"

namespace glyve {
namespace {

using namespace pdf_testing;
using pdfw::pdfw_testing::read_file;
using pdfw::pdfw_testing::render;
using pdfw::pdfw_testing::Renderer;

// The height of A4, 297 mm, in points. Layout measures y downwards and PDF upwards, so expected
// positions are this height minus the layout's y.
constexpr double kA4Height = 841.8897637795276;
// About 14.173 pt. The division is by a floating-point number, so the integer product before it
// loses nothing.
const Abs kBleed5mm = Abs::pt(5 * 72 / 25.4);

// The item carries a size but no place; the frame builder's `item` call supplies the position.
FrameItem link_to(Destination destination, double w, double h) { return FrameItem(LinkItem{std::move(destination), size_pt(w, h)}); }
Destination url(std::string_view text) { return Destination(url_new(Str(text)).value()); }
Destination position(std::size_t page, double x, double y) { return Destination(PagedPosition{page, point_pt(x, y)}); }

// The tests below search the file as text with fixed spacing and line breaks, which needs the
// pretty form.
PdfOptions pretty_untagged() {
    PdfOptions o = untagged();
    o.pretty = true;
    return o;
}

// The numbers of every `/Rect` of the file, in order.
std::vector<std::vector<double>> rects_of(const std::string& bytes) {
    std::vector<std::vector<double>> out;
    const std::regex rect(R"(/Rect \[([^\]]*)\])");
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), rect); it != std::sregex_iterator(); ++it) {
        std::istringstream in((*it)[1].str());
        std::vector<double> values;
        // Extraction fails at the end of the captured text, which ends the loop; a `/Rect` with a
        // missing number gives a shorter list that `expect_rect` then reports.
        for (double v; in >> v;) values.push_back(v);
        out.push_back(values);
    }
    return out;
}

// The link annotations of the file, in object order.
std::vector<std::string> annotations_of(const std::string& bytes) {
    std::vector<std::string> out;
    // The search resumes at the object's end. Without an `endobj` the rest of the file is taken as
    // the object and the next search finds nothing, so the loop still ends.
    for (std::size_t at = 0; (at = bytes.find(" 0 obj", at)) != std::string::npos;) {
        const std::size_t end = bytes.find("endobj", at);
        // The text starts after the object's number, so a test that needs the number has to search
        // the whole file for it.
        const std::string object = bytes.substr(at, end - at);
        if (object.find("/Subtype /Link") != std::string::npos) out.push_back(object);
        at = end;
    }
    return out;
}

// The size assertion leaves this helper before `got` is indexed, but the calling test goes on. The
// tolerance of 0.006 leaves room for expected values written with two decimals.
void expect_rect(const std::vector<double>& got, std::vector<double> want, const std::string& what) {
    ASSERT_EQ(got.size(), 4u) << what;
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 0.006) << what << " [" << i << "]";
}

// A failed export is recorded as a test failure and yields an empty string, so the caller's
// searches fail in the ordinary way instead of reading a missing value.
std::string pretty_bytes(const PagedDocument& doc, PdfOptions options = pretty_untagged(),
                         const LinkResolver* resolver = nullptr) {
    SourceResult<std::string> bytes = pdf_from_document(doc, options, resolver);
    if (!bytes) {
        ADD_FAILURE() << bytes.error()[0].message.view();
        return {};
    }
    pdfw::pdfw_testing::save(bytes.value(), options.pretty);
    return bytes.value();
}

TEST(PdfLinkTest, DestinationsLieTenPointsAboveTheTarget) {
    PagedBuilder pages;
    // Only the second of the three pages has bleed, so the cases can tell the bleed's shift apart
    // from the 10 pt lift.
    pages.page(a4()).page(a4(), PageSetup{PageBleedSides{kBleed5mm, kBleed5mm, kBleed5mm, kBleed5mm}}).page(a4());
    const PagedDocumentRef doc = pages.build();
    struct Case {
        std::vector<PageRange> ranges;
        PagedPosition at;
        std::optional<pdfw::XyzDestination> want;
    };
    const float bleed = float(kBleed5mm.to_pt());
    // The cases cover the plain lift (100 to 90), the clamp at the page's top (4 to 0), bleed
    // added before the clamp, renumbering under a page range (document page 3 becomes index 1 of
    // pages 2 to 3), and positions with no exported page: left out by the range, page 0, and page
    // 4 of 3.
    const Case cases[] = {
        {{}, {1, point_pt(72, 100)}, pdfw::XyzDestination{0, 72, 90}},
        {{}, {1, point_pt(72, 4)}, pdfw::XyzDestination{0, 72, 0}},
        // The page's frame is drawn inside its bleed, and so is the target.
        {{}, {2, point_pt(72, 100)}, pdfw::XyzDestination{1, 72 + bleed, 90 + bleed}},
        {{}, {2, point_pt(0, 0)}, pdfw::XyzDestination{1, bleed, bleed - 10}},
        {{PageRange{2, 3}}, {3, point_pt(1, 20)}, pdfw::XyzDestination{1, 1, 10}},
        {{PageRange{2, 3}}, {1, point_pt(72, 100)}, std::nullopt},
        {{PageRange{7, 9}}, {1, point_pt(72, 100)}, std::nullopt},
        {{}, {0, point_pt(72, 100)}, std::nullopt},
        {{}, {4, point_pt(72, 100)}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<pdfw::XyzDestination> got =
            xyz_destination_at(select_pages(3, c.ranges), doc->pages(), c.at);
        // Both sides must agree on whether there is a destination before either is dereferenced;
        // where both have none, the case is done.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.at.page;
        if (!got) continue;
        EXPECT_EQ(got->page, c.want->page);
        EXPECT_NEAR(got->x, c.want->x, 1e-3) << c.at.page;
        EXPECT_NEAR(got->y, c.want->y, 1e-3) << c.at.page;
    }
}

TEST(PdfLinkTest, NamedDestinationsOfLabelledHeadings) {
    Located placed;
    placed.add(heading(1, "Intro", "intro"), 1, point_pt(72, 100));
    // This heading repeats the label of the first one. The expected output has `intro` on page 1,
    // so the first heading keeps the name.
    placed.add(heading(1, "Again", "intro"), 2, point_pt(72, 300));
    placed.add(heading(2, "Top", "top"), 2, point_pt(0, 4));
    placed.add(heading(1, "Plain"), 2, point_pt(10, 10));
    placed.add(figure("fig"), 2, point_pt(10, 10));
    const PagedDocumentRef doc = placed.on(PagedBuilder().page(a4()).page(a4()));
    const std::string dests = pdfinfo(export_to_file(*doc), "-dests");
    // The heading lies at y 100, its destination at 90, and 841.89 - 90 is 751.89, which pdfinfo
    // prints as 752. The heading at y 4 is clamped to the page's top, printed as 842.
    EXPECT_NE(dests.find("\n 1 [ XYZ 72 752 null ] \"intro\""), std::string::npos) << dests;
    EXPECT_NE(dests.find("\n 2 [ XYZ 0 842 null ] \"top\""), std::string::npos) << dests;
    EXPECT_EQ(dests.find("fig"), std::string::npos) << dests;
    // Three lines are one header and the two destinations; the repeated label, the heading without
    // a label and the figure add none.
    EXPECT_EQ(std::count(dests.begin(), dests.end(), '\n'), 3) << dests;
}

TEST(PdfLinkTest, ANameUsedOnALeftOutPageStaysUsed) {
    Located placed;
    placed.add(heading(1, "First", "intro"), 1, point_pt(72, 100));
    placed.add(heading(1, "Second", "intro"), 2, point_pt(72, 100));
    placed.add(heading(1, "Other", "other"), 2, point_pt(72, 100));
    const PagedDocumentRef doc = placed.on(PagedBuilder().page(a4()).page(a4()));
    PdfOptions o = untagged();
    // An open end means every page from the second on, so document page 2 becomes page 1 of the
    // file.
    o.page_ranges = {PageRange{2, std::nullopt}};
    const std::string dests = pdfinfo(export_to_file(*doc, o), "-dests");
    // The second heading must not take over the name when the first one's page is left out: a link
    // to `intro` would then lead to a different heading than in the full export.
    EXPECT_EQ(dests.find("intro"), std::string::npos) << dests;
    EXPECT_NE(dests.find("\n 1 [ XYZ 72 752 null ] \"other\""), std::string::npos) << dests;
}

TEST(PdfLinkTest, LinksLeadToUrlsNamesAndPoints) {
    Located placed;
    const Location intro = placed.add(heading(1, "Intro", "intro"), 1, point_pt(72, 100));
    const Location plain = placed.add(heading(1, "Plain"), 2, point_pt(30, 200));
    // No placed element has this location, so the link to it exercises the fallback position.
    const Location unknown{999, 1};
    FrameBuilder first = FrameBuilder(595.2755905511812, kA4Height);
    first.item(100, 100, link_to(url("https://example.org"), 20, 10));
    first.item(100, 200, link_to(Destination(intro), 20, 10));
    first.item(100, 300, link_to(Destination(plain), 20, 10));
    first.item(100, 400, link_to(Destination(unknown), 20, 10));
    first.item(100, 500, link_to(position(2, 50, 60), 20, 10));
    first.item(100, 600, link_to(position(3, 50, 60), 20, 10));
    const PagedDocumentRef doc = placed.on(PagedBuilder().page(first.frame()).page(a4()).page(a4()));

    const std::string bytes = pretty_bytes(*doc);
    const std::vector<std::string> annots = annotations_of(bytes);
    ASSERT_EQ(annots.size(), 6u) << bytes;
    // A link 10 pt high at y 100 reaches down to 110, and 841.89 - 110 is 731.89, the lower edge
    // in PDF coordinates.
    expect_rect(rects_of(annots[0]).at(0), {100, 731.89, 120, 741.89}, "the URL's area");
    EXPECT_NE(annots[0].find("/S /URI\n    /URI (https://example.org)"), std::string::npos) << annots[0];
    EXPECT_NE(annots[1].find("/Dest (intro)"), std::string::npos) << annots[1];
    // Each of these links has a single area, which is written as the plain rectangle.
    EXPECT_EQ(bytes.find("/QuadPoints"), std::string::npos);
    std::smatch kids;
    // Destinations name a page by its object number, so the numbers are read from the page tree:
    // `kids[1]` is the first page, as `kids[0]` holds the whole match.
    ASSERT_TRUE(std::regex_search(bytes, kids, std::regex(R"(/Kids \[(\d+) 0 R (\d+) 0 R (\d+) 0 R\])")));
    struct Xyz {
        std::string page;
        double x, y;
    };
    // The unlabelled heading on page 2, the unknown location at page 1's top
    // corner, the positions on pages 2 and 3.
    const Xyz want[] = {{kids[2], 30, kA4Height - 190},
                        {kids[1], 0, kA4Height},
                        {kids[2], 50, kA4Height - 50},
                        {kids[3], 50, kA4Height - 50}};
    // The first two annotations, the URL and the named destination, were checked above; the four
    // destinations by point start at index 2.
    for (std::size_t i = 0; i < 4; ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(annots[i + 2], m, std::regex(R"(/Dest \[(\d+) 0 R /XYZ ([\d.]+) ([\d.]+) null\])")))
            << annots[i + 2];
        EXPECT_EQ(m[1], want[i].page) << i;
        EXPECT_NEAR(std::stod(m[2]), want[i].x, 1e-3) << i;
        EXPECT_NEAR(std::stod(m[3]), want[i].y, 1e-3) << i;
    }

    // Only the link to the third page, exported or not, depends on the range.
    PdfOptions ranged = pretty_untagged();
    // The third page is cut off, and with it the target of the last link; the other five links
    // remain.
    ranged.page_ranges = {PageRange{1, 2}};
    EXPECT_EQ(annotations_of(pretty_bytes(*doc, ranged)).size(), 5u);
    const std::string urls = pdfinfo(export_to_file(*doc), "-url");
    EXPECT_NE(urls.find("\n 1 Annotation https://example.org"), std::string::npos) << urls;
}

TEST(PdfLinkTest, TaggedExportsKeepTheirLinksAndTilingsAddNone) {
    // A tiling's body is drawn once per use, never on a page: its link
    // leads nowhere a reader could click.
    const Frame body = FrameBuilder(20, 20).item(0, 0, link_to(url("https://example.org/tile"), 5, 5)).frame();
    // The page's link lies inside its link element, as every tagged link does.
    const Content marker =
        tags::tags_test::located(content_new<LinkMarker>(LinkMarker::Fields{content_empty_static(), Value::none()}));
    FrameBuilder page(100, 100);
    // The tags enclose the link item, because a tagged export looks up the link element that is
    // open where the item occurs.
    page.item(10, 10, FrameItem(Tag::start(marker, false)));
    page.item(10, 10, link_to(url("https://example.org"), 20, 10));
    page.item(10, 10, FrameItem(Tag::end(marker.header().location, Hash128{})));
    // The square is 50 pt wide and the tile 20 pt, so the tile is repeated, yet the link in its
    // body must not show up even once.
    page.shape(0, 50, rect(50, 50, tiling(body, size_pt(20, 20))));
    PagedBuilder pages;
    pages.page(page.frame());
    PdfOptions tagged;
    tagged.pretty = true;
    const std::vector<std::string> annots = annotations_of(pretty_bytes(*pages.build(), tagged));
    ASSERT_EQ(annots.size(), 1u);
    EXPECT_NE(annots[0].find("(https://example.org)"), std::string::npos) << annots[0];
}

TEST(PdfLinkTest, TheAreaIsTheBoxAroundTheTransformedLink) {
    FrameBuilder rotated(20, 10);
    rotated.item(0, 0, link_to(url("https://example.org/r"), 20, 10));
    FrameBuilder page(595.2755905511812, kA4Height);
    // Turned by 45 degrees, the corners of the 20 by 10 link reach from -10s to 20s across and
    // from 0 to 30s down, where s is the square root of one half.
    page.group(100, 100, rotated.frame(), Transform::rotate(Angle::from_deg(45)));
    // A negative vertical scale flips the link above its origin: 0 to 10 becomes -10 to 0, and the
    // area must still come out with its lower edge first.
    page.group(300, 100, rotated.frame(), Transform::scale(Ratio::of(2), Ratio::of(-1)));
    PagedBuilder pages;
    pages.page(page.frame(), PageSetup{PageBleedSides{pt(5), pt(7), {}, {}}});
    const std::string bytes = pretty_bytes(*pages.build());
    const auto rects = rects_of(bytes);
    ASSERT_EQ(rects.size(), 2u);
    const double s = std::sqrt(0.5);
    // The bottom bleed is zero, so only the 7 pt at the top add to the page's height.
    const double top = kA4Height + 7;
    // Every item, the link too, lies shifted by the bleed.
    expect_rect(rects[0], {105 - 10 * s, top - 107 - 30 * s, 105 + 20 * s, top - 107}, "rotated");
    // Across, 300 plus 5 of bleed gives 305, and the doubled width of 40 gives 345. Down, the
    // origin is at 107 and the flipped link reaches up to 97.
    expect_rect(rects[1], {305, top - 107, 345, top - 97}, "mirrored");
}

// Claims every location for another document, but gives an answer that makes a URL for `other`
// alone. One resolver thus covers both the successful path and the fallback.
struct OtherDocuments final : LinkResolver {
    Location other;
    std::optional<LinkUrlTarget> resolve(Location location) const override {
        if (location == other) return LinkUrlTarget{LinkUrlTarget::OtherDocument{Str("/book/a.pdf"), Str("/book/b/c.pdf"), Str("x")}};
        // The root holds no document: no URL can be built from it.
        return LinkUrlTarget{LinkUrlTarget::OtherDocument{Str("/"), Str("/b.pdf"), Str("")}};
    }
};

TEST(PdfLinkTest, ALinkResolverIsAskedFirst) {
    Located placed;
    const Location intro = placed.add(heading(1, "Intro", "intro"), 1, point_pt(72, 100));
    OtherDocuments resolver;
    resolver.other = Location{4242, 7};
    FrameBuilder first(100, 100);
    first.item(0, 0, link_to(Destination(resolver.other), 10, 10));
    first.item(0, 20, link_to(Destination(intro), 10, 10));
    const PagedDocumentRef doc = placed.on(PagedBuilder().page(first.frame()));
    const std::string bytes = pretty_bytes(*doc, pretty_untagged(), &resolver);
    // The URL is relative to the document that holds the link: from `/book/a.pdf` to
    // `/book/b/c.pdf` leaves `b/c.pdf`, with the anchor `x` as its fragment.
    EXPECT_NE(bytes.find("/URI (b/c.pdf#x)"), std::string::npos) << bytes;
    // Where the resolver's answer makes no URL, the link stays in the file.
    EXPECT_NE(bytes.find("/Dest (intro)"), std::string::npos) << bytes;
}

// Fills a link map by hand and skips frame conversion, so that a link with several areas can be
// tested without tags.
TEST(PdfLinkTest, SeveralRectanglesBecomeQuadrilateralsInAWidenedBox) {
    pdfw::Settings settings;
    settings.pretty = true;
    pdfw::Document writer(settings);
    ExportContext ctx(writer);
    // Links are added to a page that is already finished, the same order as in a real export.
    writer.start_page({200, 100});
    writer.finish_page();
    LinkMap links;
    // No slot is given, so adding this link touches nothing in the context's annotation registry.
    links.of(7).push_back(CollectedLink{{{10, 10, 60, 20}, {0, 30, 40, 40}}, pdfw::UriTarget{"https://a.org"},
                                        Str("Both lines"), std::nullopt, Span::detached()});
    links.of(kUntaggedLink).push_back(CollectedLink{{{1, 2, 3, 4}}, pdfw::UriTarget{"https://b.org"}});
    // Node 7 is used again after the untagged link; its list must be found, not made anew, and
    // keeps its place before the untagged one.
    links.of(7).push_back(CollectedLink{{{5, 5, 6, 6}}, pdfw::UriTarget{"https://c.org"}});
    add_page_links(ctx, 0, links);
    const std::string bytes = pdfw::pdfw_testing::finish_ok(writer);
    pdfw::pdfw_testing::save(bytes, true);
    // The page is 100 pt high, so the first area's y from 10 to 20 becomes 90 to 80, and the
    // second's from 30 to 40 becomes 70 to 60. Each quadrilateral starts at its lower left corner.
    EXPECT_NE(bytes.find("/QuadPoints [10 80 60 80 60 90 10 90 0 60 40 60 40 70 0 70]"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("/Contents (Both lines)"), std::string::npos);
    const auto rects = rects_of(bytes);
    ASSERT_EQ(rects.size(), 3u);
    // The union of both areas is 0 to 60 across and 60 to 90 up, with 0.001 added on every side.
    expect_rect(rects[0], {-0.001, 59.999, 60.001, 90.001}, "the union");
    // The tolerance in `expect_rect` is larger than the widening itself and would accept a box
    // that was not widened; these two checks are tight enough to notice.
    EXPECT_NEAR(rects[0][0], -0.001, 1e-5);
    EXPECT_NEAR(rects[0][3], 90.001, 1e-4);
    // In the map's order: node 7's links before the untagged one.
    expect_rect(rects[1], {5, 94, 6, 95}, "node 7's second link");
    expect_rect(rects[2], {1, 96, 3, 98}, "the untagged link");
}

TEST(PdfLinkTest, WithBleedTheDestinationShowsTheHeading) {
    // The heading's first line: a dark bar where the heading starts.
    Located placed;
    placed.add(heading(1, "Intro", "intro"), 1, point_pt(72, 100));
    FrameBuilder page(595.2755905511812, kA4Height);
    // The black bar starts exactly at the heading's position and is 12 pt high, so rendered pixels
    // show where the destination lies relative to the heading.
    page.shape(72, 100, rect(200, 12, luma(0)));
    PagedBuilder pages;
    pages.page(page.frame(), PageSetup{PageBleedSides{kBleed5mm, kBleed5mm, kBleed5mm, kBleed5mm}});
    const std::string path = export_to_file(*placed.on(pages), pretty_untagged());
    // Twice 14.173 pt of bleed is added in each direction: 595.276 becomes 623.622 and 841.890
    // becomes 870.236.
    EXPECT_NE(pdfinfo(path).find("Page size: 623.622 x 870.236 pts"), std::string::npos) << pdfinfo(path);
    const std::string bytes = read_file(path);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(bytes, m, std::regex(R"(\(intro\) \[\d+ 0 R /XYZ ([\d.]+) ([\d.]+) null\])")))
        << bytes;
    // Across, 72 + 14.173 is 86.173. Down, 100 - 10 + 14.173 is 104.173, which is 766.063 from the
    // bottom of the 870.236 pt page.
    EXPECT_NEAR(std::stod(m[1]), 86.17, 0.005);
    EXPECT_NEAR(std::stod(m[2]), 766.06, 0.005);
    // A reader jumping there puts the destination at the window's top left:
    // 10 pt below, the heading's bar begins.
    const auto px = render(path, Renderer::Poppler);
    const double left = 72 + kBleed5mm.to_pt();
    // Back to a distance from the top, as image rows count downwards. The samples treat one pixel
    // as one point.
    const double top = 870.236 - 766.063;
    // The bar covers 10 to 22 pt below the destination, so an offset of 13 falls inside it and an
    // offset of 5 above it.
    EXPECT_LT(px.at(int(left + 2), int(top + 13))[0], 60) << "the bar below the destination";
    EXPECT_GT(px.at(int(left - 3), int(top + 13))[0], 200) << "nothing left of it";
    EXPECT_GT(px.at(int(left + 2), int(top + 5))[0], 200) << "nothing in the 10 pt above it";
}

// Tagged exports: the Link element holds an object reference to the link's
// annotation, which names its key in the parent tree; the metadata names
// the language the tree settled on.
namespace tagged_links {

using tags::tags_test::elem;
using tags::tags_test::located;
using tags::tags_test::resolved;

TextItem text_run(std::string_view text) { return nominal_run(text); }

FrameItem open_tag(const Content& e) { return FrameItem(Tag::start(e, false)); }
// The end tag refers to its element by location, so it has to be made from the same content as the
// start tag.
FrameItem close_tag(const Content& e) { return FrameItem(Tag::end(e.header().location, Hash128{})); }

// The body of object `n` in pretty bytes.
std::string object_body(const std::string& bytes, const std::string& n) {
    // The newline before the number keeps object 2 from matching inside "12 0 obj". An empty
    // number finds nothing, so a failed lookup further up leads to an empty body.
    const std::size_t at = bytes.find("\n" + n + " 0 obj");
    if (at == std::string::npos) return {};
    return bytes.substr(at, bytes.find("endobj", at) - at);
}

// Gives the first capture group of the first match, so the pattern must have a group. An empty
// result means no match, and lets lookups be chained without a check after each.
std::string first_match(const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : std::string();
}

// A heading, a paragraph holding a link, and a two-cell table on one page.
// `conforming`: with the title, language and outline PDF/UA-1 asks for.
PagedDocumentRef heading_paragraph_link_table(bool two_links = false, bool conforming = false) {
    const Content h = elem("heading[Intro]");
    const Content p = elem("par[Go]");
    const Content l = located(
        content_new<LinkMarker>(LinkMarker::Fields{content_empty_static(), Value(Str("The example site"))}));
    const Content table = resolved("table(columns: 2, [a], [b])");
    const Content a = elem("table.cell(x: 0, y: 0)[a]"), b = elem("table.cell(x: 1, y: 0)[b]");
    FrameBuilder f(200, 200);
    f.item(10, 10, open_tag(h)).item(10, 20, text_run("Intro")).item(10, 20, close_tag(h));
    // The link's start tag comes while the paragraph is still open, which is what nests the link
    // in the paragraph in the structure tree.
    f.item(10, 40, open_tag(p)).item(10, 40, text_run("Go ")).item(30, 40, open_tag(l));
    f.item(30, 32, link_to(url("https://example.org"), 20, 10)).item(30, 40, text_run("here"));
    // The second area lies on a line of its own but before the link's end tag, so both areas
    // belong to the same link element.
    if (two_links) f.item(30, 52, link_to(url("https://example.org"), 20, 10)).item(30, 60, text_run("there"));
    // Tags close in the reverse of the order they opened, the link before its paragraph.
    f.item(50, 40, close_tag(l)).item(50, 40, close_tag(p));
    f.item(10, 70, open_tag(table)).item(10, 80, open_tag(a)).item(10, 80, text_run("a")).item(10, 80, close_tag(a));
    f.item(60, 80, open_tag(b)).item(60, 80, text_run("b")).item(60, 80, close_tag(b)).item(10, 90, close_tag(table));
    PagedBuilder pages;
    pages.page(f.frame());
    if (!conforming) return pages.build();
    DocumentMeta meta;
    meta.title = Str("Links");
    meta.locale = Locale{};
    pages.meta(meta);
    Located placed;
    placed.add(heading(1, "Intro"), 1, Point{});
    return placed.on(pages);
}

// Tagging is left at its default here, unlike in `pretty_untagged`, which is the difference the
// tests in this namespace rely on.
PdfOptions tagged_pretty() {
    PdfOptions o;
    o.pretty = true;
    return o;
}

TEST(PdfLinkTest, TaggedLinkAnnotationIsAnObjectOfItsLinkElement) {
    const PagedDocumentRef doc = heading_paragraph_link_table();
    const std::string path = export_to_file(*doc, tagged_pretty(), "tagged-link.pdf");
    ASSERT_FALSE(path.empty());
    const std::string bytes = read_file(path);

    // The top-level elements in reading order, the link inside its
    // paragraph holding the annotation.
    const std::string structure = pdfw::pdfw_testing::shell("pdfinfo -struct '" + path + "' 2>/dev/null");
    // The indentation in pdfinfo's output shows nesting, so this one search checks the order of
    // the elements and that the annotation sits in the link, and the link in the paragraph.
    EXPECT_NE(structure.find("H1 \"Intro\" (block)\nP (block)\n  Link (inline)\n    Object "), std::string::npos)
        << structure;
    EXPECT_NE(structure.find("\nTable (block)"), std::string::npos) << structure;
    EXPECT_NE(structure.find("    TR\n      TD"), std::string::npos) << structure;
    // The shell helper returns what the command prints, so the checker's exit status is appended
    // to its output to be tested.
    const std::string check = pdfw::pdfw_testing::shell(std::string(GLYVE_PDF_TAG_CHECK) + " '" + path + "'; echo status=$?");
    EXPECT_NE(check.find("status=0"), std::string::npos) << check;

    // The annotation: its alternative text and its key in the parent tree.
    const std::vector<std::string> annots = annotations_of(bytes);
    ASSERT_EQ(annots.size(), 1u);
    EXPECT_NE(annots[0].find("/Contents (The example site)"), std::string::npos) << annots[0];
    // The annotation's key in the parent tree; the checks below follow it from the annotation to
    // the tree and back to the Link element.
    const std::string key = first_match(annots[0], R"(/StructParent (\d+))");
    ASSERT_FALSE(key.empty()) << annots[0];
    // The document has a single annotation, so the first match is the right one.
    const std::string annot_obj = first_match(bytes, R"((\d+) 0 obj\s*<<\s*/Type /Annot)");
    EXPECT_NE(bytes.find("/Tabs /S"), std::string::npos);

    // The Link element names the annotation in an object reference.
    const std::string link_obj = first_match(bytes, R"((\d+) 0 obj\s*<<\s*/Type /StructElem\s*/S /Link)");
    ASSERT_FALSE(link_obj.empty()) << bytes;
    const std::string link = object_body(bytes, link_obj);
    // Forward direction: the object reference inside the Link element must hold the annotation's
    // own object number.
    EXPECT_EQ(first_match(link, R"(/Type /OBJR[^>]*/Obj (\d+) 0 R)"), annot_obj) << link;

    // The parent tree maps the annotation's key back to the Link element.
    const std::string root = object_body(bytes, first_match(bytes, R"((\d+) 0 obj\s*<<\s*/Type /StructTreeRoot)"));
    const std::string tree = object_body(bytes, first_match(root, R"(/ParentTree (\d+) 0 R)"));
    // The bracket or space before the key keeps key 1 from matching the end of 11. The reference
    // that follows must be the Link element itself.
    EXPECT_EQ(first_match(tree, "[\\[\\s]" + key + R"( (\d+) 0 R)"), link_obj) << tree;
    // The next free key is one past the annotation's, so no key higher than the annotation's may
    // be in use.
    EXPECT_EQ(first_match(root, R"(/ParentTreeNextKey (\d+))"), std::to_string(std::stoi(key) + 1)) << root;
}

TEST(PdfLinkTest, TaggedLinkAreasShareOneAnnotationOnlyUnderUa1) {
    // Without PDF/UA-1 each area is an annotation of its own, both held by
    // the Link element; with it the second area joins the first.
    for (const bool ua1 : {false, true}) {
        PdfOptions o = tagged_pretty();
        o.standards.ua1 = ua1;
        // The title, language and outline are added for the PDF/UA-1 run alone, as that standard
        // requires them; both runs have two areas in one link.
        SourceResult<std::string> bytes = pdf_from_document(*heading_paragraph_link_table(true, ua1), o);
        ASSERT_TRUE(bytes) << bytes.error()[0].message.view();
        const std::vector<std::string> annots = annotations_of(bytes.value());
        ASSERT_EQ(annots.size(), ua1 ? 1u : 2u) << "ua1=" << ua1;
        if (ua1) {
            // Quadrilaterals are written only for a link with several areas, so their presence
            // shows that the two areas were joined rather than one being dropped.
            EXPECT_NE(annots[0].find("/QuadPoints"), std::string::npos);
        }
        // Counts the object references in the whole file. The number must follow the annotations:
        // two without PDF/UA-1, one with it.
        std::size_t objrs = 0;
        for (std::size_t at = 0; (at = bytes.value().find("/Type /OBJR", at)) != std::string::npos; ++at) ++objrs;
        EXPECT_EQ(objrs, annots.size()) << "ua1=" << ua1;
        for (const std::string& a : annots) {
            EXPECT_NE(a.find("/StructParent"), std::string::npos);
        }
    }
}

TEST(PdfLinkTest, UntaggedLinksHaveNoStructParentAndNoTabs) {
    // The frame is the tagged one, with its element tags and alternative text. Exported untagged,
    // none of that may reach the annotation, but the link itself must stay.
    const std::string bytes = pretty_bytes(*heading_paragraph_link_table());
    const std::vector<std::string> annots = annotations_of(bytes);
    ASSERT_EQ(annots.size(), 1u);
    EXPECT_EQ(annots[0].find("/StructParent"), std::string::npos);
    EXPECT_EQ(annots[0].find("/Contents"), std::string::npos);
    EXPECT_EQ(bytes.find("/Tabs"), std::string::npos);
}

TEST(PdfLinkTest, TaggedMetadataNamesTheLanguageTheTreeSettledOn) {
    // No document language: tagged, the first text gives it; untagged the
    // metadata keeps the default.
    TextItem french = text_run("Bonjour");
    // A two-letter code fills the first two bytes, and the 2 is its length.
    french.lang = Lang{{'f', 'r', 0}, 2};
    const Content p = elem("par[Bonjour]");
    FrameBuilder f(100, 100);
    f.item(10, 10, open_tag(p)).item(10, 20, std::move(french)).item(10, 20, close_tag(p));
    const PagedDocumentRef doc = PagedBuilder().page(f.frame()).build();
    // The same document is exported both ways, so a difference in language can come from tagging
    // alone.
    const std::string tagged = pretty_bytes(*doc, tagged_pretty());
    EXPECT_NE(tagged.find("/Lang (fr)"), std::string::npos) << tagged;
    EXPECT_EQ(tagged.find("/Lang (en)"), std::string::npos);
    EXPECT_NE(pretty_bytes(*doc).find("/Lang (en)"), std::string::npos);
}

} // namespace tagged_links

} // namespace
} // namespace glyve
