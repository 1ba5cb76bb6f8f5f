// Link routines once the document is laid out: the URL rule, resolving a
// destination, the "page N" text and the relative URLs of output documents.
#include "glyve-library/src/model/link.hpp"

#include <gtest/gtest.h>

#include <string>

#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/testing/paged_doc.hpp"
#include "glyve-library/src/model/markup_elems.hpp"

namespace glyve::link_test {

using testing::only_error;
using testing::PagedDoc;
using testing::PagedReads;

constexpr Span kLinkSpan = Span::from_raw(0x0001'0000'0000'0042);

// Locations in these tests differ only in `n`, so a number is enough to name an element.
Location loc(uint64_t n) { return Location{n, 0x11}; }
Content heading(uint64_t n, std::string_view label = {}) {
    return testing::located_at(
        content_new<HeadingElem>({.level = heading_level_custom(1), .body = content_empty_static()}), loc(n), label);
}
// The parse result is dereferenced unchecked, so `text` has to be a valid pattern.
Numbering pattern(std::string_view text) { return Numbering(*numbering_pattern_parse(text)); }

TEST(Url, LengthIsTestedBeforeEmptiness) {
    struct Case {
        std::string text;
        std::string_view error; // empty: accepted
    };
    // 8000 bytes pass and 8001 do not. The single space passes, so text is not trimmed before the
    // test for emptiness, and 8001 spaces are refused for their length.
    const Case cases[] = {
        {std::string(8000, 'a'), ""},
        {std::string(8001, 'a'), "URL is too long"},
        {std::string(8001, ' '), "URL is too long"},
        {"", "URL must not be empty"},
        {" ", ""},
    };
    for (const Case& c : cases) {
        const Result<Url, Str> url = url_new(Str(c.text));
        if (c.error.empty()) {
            ASSERT_TRUE(url) << c.text.size();
            EXPECT_EQ(url->view(), c.text);
        } else {
            ASSERT_FALSE(url) << c.text.size();
            EXPECT_EQ(url.error().view(), c.error);
        }
    }
}

TEST(LinkDestResolve, LabelsThroughTheLookupDestinationsUnchanged) {
    PagedReads r;
    // "one" sits on a single heading and "two" on two of them, which gives the lookup a hit and a
    // repeated label; "nope" is the missing one.
    r.use(PagedDoc{{heading(0, "one"), heading(1, "two"), heading(2, "two")}, {1, 1, 2}});
    Engine e = r.engine();
    const SourceResult<Destination> one = link_dest_resolve(LinkDest(Label::intern("one")), e, kLinkSpan);
    ASSERT_TRUE(one) << only_error(one);
    EXPECT_EQ(std::get<Location>(*one), loc(0));
    struct Failing {
        std::string_view label, message;
    };
    // Both failures have to arrive as exactly one error, placed at the link's span, with the
    // lookup's message unchanged and no hints added.
    for (const Failing& c : {Failing{"nope", "label `<nope>` does not exist in the document"},
                             Failing{"two", "label `<two>` occurs multiple times in the document"}}) {
        const SourceResult<Destination> failed = link_dest_resolve(LinkDest(Label::intern(c.label)), e, kLinkSpan);
        ASSERT_FALSE(failed);
        ASSERT_EQ(failed.error().size(), 1u);
        EXPECT_EQ(failed.error()[0].span, kLinkSpan);
        EXPECT_EQ(failed.error()[0].message.view(), c.message);
        EXPECT_TRUE(failed.error()[0].hints.empty());
    }
    // One entry for each of the three label lookups: the two that failed are recorded as well as
    // the one that succeeded.
    EXPECT_EQ(r.logged().size(), 3u);

    const Url address = *url_new(Str("https://example.org"));
    const PagedPosition at{3, Point{Abs::pt(1), Abs::pt(2)}};
    // One destination of each kind. No heading has location 9, yet it comes back unchanged,
    // because a given destination is not checked against the document.
    for (const Destination& given : {Destination(address), Destination(at), Destination(loc(9))}) {
        const SourceResult<Destination> same = link_dest_resolve(LinkDest(given), e, kLinkSpan);
        ASSERT_TRUE(same);
        EXPECT_TRUE(link_dest_eq(LinkDest(*same), LinkDest(given)));
    }
    // Still three: the loop above recorded nothing.
    EXPECT_EQ(r.logged().size(), 3u);
}

TEST(LinkPageText, WordAndNumberOfThePage) {
    PagedReads r;
    // The headings sit on pages 2 and 4, and only the fourth page has a numbering. The first
    // therefore falls back to arabic "2", while the second is written with "i" as "iv".
    r.use(PagedDoc{{heading(0), heading(1)}, {2, 4}, 4, {std::nullopt, std::nullopt, std::nullopt, pattern("i")}});
    Styles german;
    // The language is set as a text property, the way a set rule would leave it in the chain. Only
    // the word changes with it, not the number: "page iv" turns into "Seite iv".
    german.push_back(StyleEntry(Style(Property{&TextElem::kElement, kTextLangField,
                                               PropertyValue::of<Lang>(Lang{{'d', 'e', 0}, 2}), Span::detached()})));
    const StyleChain de(german, nullptr);
    struct Case {
        uint64_t element;
        StyleChain styles;
        std::string_view text;
    };
    for (const Case& c : {Case{0, StyleChain(), "page 2"}, Case{1, StyleChain(), "page iv"}, Case{1, de, "Seite iv"}}) {
        // A new sink and engine for each case, so that the count below covers one call and not the
        // sum of the earlier ones.
        r.sink = Sink();
        Engine e = r.engine();
        const SourceResult<Str> text = link_page_reference_text(e, loc(c.element), kLinkSpan, c.styles);
        ASSERT_TRUE(text) << only_error(text);
        EXPECT_EQ(text->view(), c.text);
        const std::vector<std::string> kinds = r.logged();
        // The page's numbering must be read through the engine, and just once for a reference.
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "PageNumberingIntrospection"), 1);
    }
    EXPECT_EQ(link_page_word(de), "Seite");
}

TEST(LinkDestinationUrl, RelativePathsAndAnchors) {
    struct Case {
        std::string_view containing; // empty: the same document
        std::string_view target, anchor, url;
    };
    // The third case traced: the directory "/a/b" shares "a" with the target, so one ".." remains
    // and the space is escaped, giving "../x%20y.html". The literal with "\xbc" is split because
    // the following "b" would otherwise be read as another hexadecimal digit of the escape. The
    // anchor with a space and a quote has to come out as it went in.
    const Case cases[] = {
        {"/index.html", "/docs/intro.html", "setup", "docs/intro.html#setup"},
        {"/docs/intro.html", "/index.html", "", "../index.html"},
        {"/a/b/c.html", "/a/x y.html", "", "../x%20y.html"},
        {"", "", "fig-1", "#fig-1"},
        {"", "", "", "#"},
        {"/a/x.html", "/a/y.html", "", "y.html"},
        {"/a/b/x.html", "/c.html", "", "../../c.html"},
        {"/x.html", "/sub/y.html", "", "sub/y.html"},
        {"/x.html", "/\xc3\xbc" "ber uns.html", "", "%C3%BCber%20uns.html"},
        {"/x.html", "/y.html", "a b\"c", "y.html#a b\"c"},
        {"/a/b/x.html", "/a/c/d.html", "", "../c/d.html"},
    };
    for (const Case& c : cases) {
        LinkUrlTarget target;
        // The choice of alternative decides the form of the URL: the first gives an anchor alone,
        // the second a relative path with an optional anchor.
        if (c.containing.empty()) target.kind = LinkUrlTarget::SameDocument{Str(c.anchor)};
        else target.kind = LinkUrlTarget::OtherDocument{Str(c.containing), Str(c.target), Str(c.anchor)};
        const Result<std::string, Str> url = link_destination_url(target);
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(*url, c.url);
    }
    // The target and anchor are usable here, so the failure can only come from the containing path
    // "/", which has no directory.
    const Result<std::string, Str> root =
        link_destination_url(LinkUrlTarget{LinkUrlTarget::OtherDocument{Str("/"), Str("/a.html"), Str("x")}});
    ASSERT_FALSE(root);
    EXPECT_EQ(root.error().view(), "containing document has invalid path");
}

TEST(LinkDestinationUrl, EveryByteEncodesAsPythonQuotes) {
    // Appending one char at a time includes the zero byte, which a string built from a plain
    // literal would end at. All 256 values occur once, in ascending order, so a mismatch points
    // straight to its byte.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    // python3 -c 'from urllib.parse import quote; print(quote(bytes(range(256)), safe="/"))'
    constexpr std::string_view kQuoted =
        "%00%01%02%03%04%05%06%07%08%09%0A%0B%0C%0D%0E%0F%10%11%12%13%14%15%16%17%18%19%1A%1B%1C%1D%1E%1F"
        "%20%21%22%23%24%25%26%27%28%29%2A%2B%2C-./0123456789%3A%3B%3C%3D%3E%3F%40ABCDEFGHIJKLMNOPQRSTUVW"
        "XYZ%5B%5C%5D%5E_%60abcdefghijklmnopqrstuvwxyz%7B%7C%7D~%7F%80%81%82%83%84%85%86%87%88%89%8A%8B%8"
        "C%8D%8E%8F%90%91%92%93%94%95%96%97%98%99%9A%9B%9C%9D%9E%9F%A0%A1%A2%A3%A4%A5%A6%A7%A8%A9%AA%AB%A"
        "C%AD%AE%AF%B0%B1%B2%B3%B4%B5%B6%B7%B8%B9%BA%BB%BC%BD%BE%BF%C0%C1%C2%C3%C4%C5%C6%C7%C8%C9%CA%CB%C"
        "C%CD%CE%CF%D0%D1%D2%D3%D4%D5%D6%D7%D8%D9%DA%DB%DC%DD%DE%DF%E0%E1%E2%E3%E4%E5%E6%E7%E8%E9%EA%EB%E"
        "C%ED%EE%EF%F0%F1%F2%F3%F4%F5%F6%F7%F8%F9%FA%FB%FC%FD%FE%FF";
    EXPECT_EQ(url_percent_encode(all), kQuoted);
}

} // namespace glyve::link_test
