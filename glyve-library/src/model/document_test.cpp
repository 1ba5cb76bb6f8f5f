// The document model's metadata and element values: metadata over compiled
// sources, the document's set and show-set entries, the title's and
// divider's show-set lists, the title's content and the term list's
// shared separator.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "glyve-layout/src/pages/layout_document.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/model/divider.hpp"
#include "glyve-library/src/model/document.hpp"
#include "glyve-library/src/model/terms.hpp"
#include "glyve-library/src/model/title.hpp"
#include "glyve-library/src/text/font/variant.hpp"
#include "glyve-library/src/visualize/line.hpp"
#include "glyve/src/compile.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve {
namespace {

// The metadata of the last pass, or the first error's message.
struct Compiled {
    // Stays absent when no layout pass succeeds, which the tests assert on before they read it.
    std::optional<DocumentMeta> meta;
    std::string error;
};

// Compiles the source through the real pipeline and takes the metadata off the paged document, so
// the rows below test realization and layout together and not just the populate functions.
Compiled compile_meta(std::string_view main) {
    const testing::MemoryWorld world(main);
    Compiled out;
    // The callback may run for several passes. Each success overwrites the record, and the
    // document is still returned so that the compile can go on with it.
    const Warned warned = detail::compile_with(world, [&](Engine& engine, const Content& content, StyleChain styles) {
        SourceResult<PagedDocumentRef> document = layout_document(engine, content, styles);
        if (document) out.meta = document.value()->meta();
        return document;
    });
    if (!warned.ok()) out.error = warned.errors()[0].message.to_string();
    return out;
}

// Joins with a bar so that order and item borders show in one string: the authors "b" and "a" give
// "b|a", and an empty list gives "".
std::string strs(const CowVec<Str>& items) {
    std::string out;
    for (const Str& s : items) out += (out.empty() ? "" : "|") + s.to_string();
    return out;
}

// Writes the language, then a hyphen and the region if there is one, as in "de-CH". A missing
// locale gets a word of its own, so that it can't be mistaken for a default language.
std::string locale_text(const std::optional<Locale>& locale) {
    if (!locale) return "absent";
    std::string out(locale->lang.view());
    if (locale->region) out += "-" + std::string(locale->region->view());
    return out;
}

TEST(DocumentMeta, TopLevelRulesFillTheRecord) {
    // An absent title is nullopt, which differs from an empty one. An empty author string stands
    // for an empty list.
    struct Row {
        std::string_view source;
        std::optional<std::string> title;
        std::string author;
        std::string date; // auto, none
        std::string locale;
    };
    // The locale rows show that the first list naming a language or region decides alone. With "A"
    // in between, the region-only list is read first and gives en-CH, and the later "de" finds the
    // locale already set. Without content between them, both entries are in one list and give
    // de-CH. In the third such row "it" stays, without taking the region from the later rule.
    const Row rows[] = {
        {"#set document(title: [A *b*], author: \"X\")", "A b", "X", "auto", "absent"},
        {"#set document(title: \"T\")", "T", "", "auto", "absent"},
        {"#set document(author: (\"b\", \"a\"))", std::nullopt, "b|a", "auto", "absent"},
        {"#set document(title: \"T\")\n#set document(title: none)", std::nullopt, "", "auto", "absent"},
        {"#set document(title: \"T\")\n#set document(author: \"Y\")", "T", "Y", "auto", "absent"},
        // A call names an argument once; a spread may repeat it.
        {"#set document(..arguments(date: auto), date: none)", std::nullopt, "", "none", "absent"},
        {"#set document(..arguments(date: none), date: auto)", std::nullopt, "", "auto", "absent"},
        {"", std::nullopt, "", "auto", "absent"},
        // Adjacent set rules merge into one list, so content stands between.
        {"#set text(region: \"CH\")\nA\n#set text(lang: \"de\")", std::nullopt, "", "auto", "en-CH"},
        {"#set text(region: \"CH\")\n#set text(lang: \"de\")", std::nullopt, "", "auto", "de-CH"},
        {"#set text(lang: \"it\")\nA\n#set text(lang: \"de\", region: \"CH\")", std::nullopt, "", "auto", "it"},
        // The three top-level rules the PDF export puts first.
        {"#set document(title: \"Export\")\n#set page(paper: \"a4\", margin: 20mm)\n"
         "#set text(font: (\"Open Sans\",), size: 10.5pt, lang: \"en\")\nbody",
         "Export", "", "auto", "en"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.source));
        const Compiled c = compile_meta(row.source);
        ASSERT_TRUE(c.meta) << c.error;
        EXPECT_EQ(c.meta->title ? std::optional<std::string>(c.meta->title->to_string()) : std::nullopt, row.title);
        EXPECT_EQ(strs(c.meta->author), row.author);
        // No row sets a description or keywords, so these two must stay untouched whatever else a
        // rule names.
        EXPECT_FALSE(c.meta->description);
        EXPECT_TRUE(c.meta->keywords.empty());
        // Auto is tested first, because only a custom setting has an inner optional to look into.
        // No row expects "date", so that result would fail the comparison.
        EXPECT_EQ(c.meta->date.is_auto() ? "auto" : c.meta->date.get() ? "date" : "none", row.date);
        EXPECT_EQ(locale_text(c.meta->locale), row.locale);
    }
}

// The layout's own chain fixes the locale before any top-level rule.
TEST(DocumentMeta, LayoutChainComesFirst) {
    // A list holding just a text language, standing for the chain that the layout starts with.
    Styles outer;
    outer.push_back(StyleEntry(Style(Property{&TextElem::kElement, kTextLangField, PropertyValue::of(Lang{{'f', 'r', 0}, 2}),
                                              Span::detached()})));
    DocumentMeta meta;
    document_info_populate(meta, StyleChain(outer, nullptr));
    // This call finds the locale absent and stores "fr". The call for `later` then finds it
    // present and must leave it alone, although that list has a language entry too.
    document_info_populate_locale(meta, StyleChain(outer, nullptr));
    Styles later;
    later.push_back(StyleEntry(Style(Property{&TextElem::kElement, kTextLangField, PropertyValue::of(Lang{}),
                                              Span::detached()})));
    document_info_populate_locale(meta, StyleChain(later, nullptr));
    EXPECT_EQ(locale_text(meta.locale), "fr");
    // The outer list has no document entry, so populating from it must not create a title.
    EXPECT_FALSE(meta.title);
}

Arg named(std::string_view name, Value v) { return arg_named(name, std::move(v)); }

// Renders each entry as "element.field=value", with the value in its debug form, so that one
// comparison covers the order, the field ids and the stored types. It reads each entry as a
// property, so the list must hold no other kind of style.
std::vector<std::string> entries_of(const Styles& styles) {
    std::vector<std::string> out;
    for (const StyleEntry& e : styles) {
        const Property& p = e.style.property();
        DebugFormatter f;
        p.value.box().debug(f);
        out.push_back(std::string(p.element->name) + "." + std::string(element_field_name(*p.element, p.field_id)) +
                      "=" + f.text());
    }
    return out;
}

// The arguments come as keywords, title, format, author, but the entries must come out in field
// order. Title none is still an entry, since it has to override an outer title, while description
// and date were not given and so produce nothing.
TEST(DocumentElement, SetRuleEntriesInFieldOrderWithNoneRecorded) {
    testing::TestEngine t;
    Args args;
    args.items.push_back(named("keywords", Value(std::string_view("k"))));
    args.items.push_back(named("title", Value::none()));
    args.items.push_back(named("format", Value(std::string_view("html"))));
    args.items.push_back(named("author", Value(std::string_view("X"))));
    const SourceResult<Styles> styles = document_set(t.engine, args);
    ASSERT_TRUE(styles);
    EXPECT_EQ(entries_of(styles.value()),
              (std::vector<std::string>{"document.format=Custom(Html)", "document.title=None",
                                        "document.author=OneOrMultiple([\"X\"])",
                                        "document.keywords=OneOrMultiple([\"k\"])"}));
    // The set rule must take every argument it understands out of the list.
    EXPECT_TRUE(args.items.empty());
}

TEST(DocumentElement, ShowSetListsOnlyTheElementsOwnFields) {
    // Only the required body is given here, so every settable field starts out unset.
    DocumentElem::Fields f{.body = content_empty_static()};
    // An explicit none is a custom setting around an empty optional. It is therefore listed as
    // Custom(None), unlike the unset title, which has no entry at all.
    f.date = DocumentDate::custom(std::nullopt);
    f.author = OneOrMultiple<Str>{CowVec<Str>{Str("a"), Str("b")}};
    f.format = DocumentFormatSetting::custom(DocumentFormat::paged(PagedFormat::Pdf));
    const Content elem = content_new<DocumentElem>(std::move(f));
    EXPECT_EQ(entries_of(document_show_set(elem, StyleChain())),
              (std::vector<std::string>{"document.format=Custom(Paged(Pdf))",
                                        "document.author=OneOrMultiple([\"a\", \"b\"])", "document.date=Custom(None)"}));
}

// The trailing comma in the expected text is what makes it an array of one and not a string in
// parentheses.
TEST(DocumentElement, OneStringReadsBackAsAnArrayOfOne) {
    const Value v = one_or_multiple_into_value(OneOrMultiple<Str>{CowVec<Str>{Str("X")}});
    EXPECT_EQ(repr_value(v), "(\"X\",)");
}

// Reads an entry's value back as exactly the type it was stored with; another type trips the
// assertion. The reference points into `list`, which must outlive it.
template <class T>
const T& value_at(const Styles& list, std::size_t i) {
    const T* typed = list[i].style.property().value.get_if<T>();
    GLV_ASSERT(typed, "show-set entry of another type");
    return *typed;
}

// Gives the names without the values, for lists whose values are then compared by type through
// `value_at`.
std::vector<std::string> keys_of(const Styles& styles) {
    std::vector<std::string> out;
    for (const StyleEntry& e : styles) {
        const Property& p = e.style.property();
        out.push_back(std::string(p.element->name) + "." + std::string(element_field_name(*p.element, p.field_id)));
    }
    return out;
}

// Builds a spacing with no ratio and no absolute part, so it scales with the font size alone.
Smart<Spacing> em_spacing(double em) {
    return Smart<Spacing>::custom(Spacing::of_rel(Rel{Ratio::zero(), Length{Abs::zero(), Em::of(em)}}));
}

TEST(TitleAndDivider, ShowSetListsInOrder) {
    // The keys are asserted before any value is read, so that the indexes used afterwards are in
    // range and point at the expected entries.
    const Styles title = title_show_set(content_new<TitleElem>({}), StyleChain());
    ASSERT_EQ(keys_of(title), (std::vector<std::string>{"text.size", "text.weight", "block.above", "block.below",
                                                        "block.sticky"}));
    EXPECT_TRUE(value_at<TextSize>(title, 0) == (TextSize{Length{Abs::zero(), Em::of(1.7)}}));
    EXPECT_EQ(value_at<FontWeight>(title, 1).value, 700);
    EXPECT_TRUE(value_at<Smart<Spacing>>(title, 2) == em_spacing(1.125));
    EXPECT_TRUE(value_at<Smart<Spacing>>(title, 3) == em_spacing(0.75));
    EXPECT_TRUE(value_at<bool>(title, 4));

    const Styles divider = divider_show_set(content_new<DividerElem>({}), StyleChain());
    ASSERT_EQ(keys_of(divider), (std::vector<std::string>{"block.above", "block.below", "line.length", "line.stroke"}));
    EXPECT_TRUE(value_at<Smart<Spacing>>(divider, 0) == em_spacing(2.0));
    EXPECT_TRUE(value_at<Smart<Spacing>>(divider, 1) == em_spacing(2.0));
    // A ratio of one with a zero length makes the line as wide as the space it is measured
    // against.
    EXPECT_TRUE(value_at<Rel>(divider, 2) == (Rel{Ratio::one(), Length{}}));
    // Only the thickness is filled in. Comparing the whole stroke thus also checks that the
    // divider leaves its other parts, such as the paint, at their defaults.
    Stroke expected;
    expected.thickness = Length{Abs::zero(), Em::of(0.05)};
    EXPECT_TRUE(value_at<Stroke>(divider, 3) == expected);
}

// Folds success and failure into one string: the content's repr, or the error's strings in order,
// joined by " / ".
std::string title_outcome(const Content& title, StyleChain styles) {
    HintedResult<Content> r = document_title_or_error(title, styles);
    if (r) return content_repr(r.value()).to_string();
    std::string out;
    for (const Str& s : r.error()) out += (out.empty() ? "" : " / ") + s.to_string();
    return out;
}

TEST(TitleAndDivider, TitleContentPrecedence) {
    const Content own = content_new<TitleElem>({TitleBody::custom(text_content_new(Str("own")))});
    // Unset and explicit auto are different inputs: an unset body lets a set rule supply the
    // value, while an explicit auto hides that rule.
    const Content unset = content_new<TitleElem>({});
    const Content explicit_auto = content_new<TitleElem>({TitleBody::auto_()});
    Styles rules;
    rules.push_back(StyleEntry(Style(Property{&DocumentElem::kElement, kDocumentTitleField,
                                              PropertyValue::of(OptionalContent(text_content_new(Str("doc")))),
                                              Span::detached()})));
    // Starts from a copy of the document rule, so this chain offers both a document title and a
    // set body, and the results show which one wins.
    Styles set_body = rules;
    set_body.push_back(StyleEntry(Style(Property{&TitleElem::kElement, 0,
                                                 PropertyValue::of(TitleBody::custom(text_content_new(Str("set")))),
                                                 Span::detached()})));
    const StyleChain with_doc(rules, nullptr);
    const StyleChain with_set(set_body, nullptr);
    // The element's own body beats the set rule, and the set rule fills an unset body. Explicit
    // auto skips the set body and falls through to the document title, as does an unset body with
    // no set rule. With neither source the outcome is the error followed by its two hints.
    EXPECT_EQ(title_outcome(own, with_set), "[own]");
    EXPECT_EQ(title_outcome(unset, with_set), "[set]");
    EXPECT_EQ(title_outcome(explicit_auto, with_set), "[doc]");
    EXPECT_EQ(title_outcome(unset, with_doc), "[doc]");
    EXPECT_EQ(title_outcome(unset, StyleChain()),
              "document title was not set / set the title with `set document(title: [...])` / "
              "or provide an explicit body with `title[..]`");
}

TEST(TermList, DefaultSeparatorIsSharedAndUnsetReadsDefaults) {
    const Content a = content_new<TermsElem>({});
    const Content b = content_new<TermsElem>({});
    // Goes through the element's field table, the generic way to read a field, and not through a
    // typed getter.
    const ElementField& separator = TermsElem::kElement.fields[kTermsSeparatorField];
    const std::optional<Value> first = separator.get_with_styles(a, StyleChain());
    const std::optional<Value> second = separator.get_with_styles(b, StyleChain());
    ASSERT_TRUE(first && second);
    // Compares the addresses of the content blocks, not their contents: two separate lists must
    // get the very same separator object, which is also the one `terms_default_separator` returns.
    EXPECT_EQ(first->content().block_for_element(), second->content().block_for_element());
    EXPECT_EQ(first->content().block_for_element(), terms_default_separator().block_for_element());
}

} // namespace
} // namespace glyve
