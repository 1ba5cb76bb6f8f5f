// Realization of whole documents against the standard library: the pairs
// of the last pass, printed one per line.

#include "glyve-realize/src/realize.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "glyve-layout/src/flow/testing/test_lines.hpp"
#include "glyve-layout/src/pages/layout_document.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/selector_matches.hpp"
#include "glyve-library/src/introspection/tag_elem.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/hide.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/introspection/context_elem.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/foundations/target.hpp"
#include "glyve-library/src/layout/placeholders.hpp"
#include "glyve-library/src/text/markup_elems.hpp"
#include "glyve/src/compile.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve::realize_test {

// A compact form: texts in brackets, sequences joined with " + ", styled
// content marked, the grouped elements with their children.
std::string describe(const Content& c) {
    if (content_is<TextElem>(c)) return "[" + content_fields<TextElem>(c).text.to_string() + "]";
    if (content_is<SpaceElem>(c)) return "[ ]";
    if (content_is<SequenceElem>(c)) {
        std::string out;
        for (const Content& child : content_fields<SequenceElem>(c).children) {
            // The separator depends on the text built so far, not on an index. An empty nested
            // sequence prints as "[]" and not as nothing, so a sequence of an empty sequence and
            // the text a gives "[] + [a]".
            if (!out.empty()) out += " + ";
            out += describe(child);
        }
        return out.empty() ? "[]" : out;
    }
    // The styles are left out of the string. An expected line can therefore show that a wrapper is
    // there, but a check on the styles themselves has to read the pair.
    if (content_is<StyledElem>(c)) return "styled(" + describe(content_fields<StyledElem>(c).child) + ")";
    if (content_is<ParElem>(c)) return "par(" + describe(content_fields<ParElem>(c).body) + ")";
    if (content_is<ListElem>(c)) {
        const auto& list = content_fields<ListElem>(c);
        // A list whose tight field is unset prints as wide. The children are read as list items
        // without a type check, so a list built for these tests must hold nothing else.
        std::string out = list.tight.value_or(false) ? "list(tight" : "list(wide";
        for (const Content& item : list.children) out += ", " + describe(content_fields<ListItem>(item).body);
        return out + ")";
    }
    if (content_is<HElem>(c)) return content_fields<HElem>(c).weak.value_or(false) ? "h(weak)" : "h";
    if (content_is<VElem>(c)) return content_fields<VElem>(c).attach.value_or(false) ? "v(attached)" : "v";
    // A block shows its body, or what its layout callback captured.
    if (content_is<BlockElem>(c)) {
        // A body can be missing in two ways: the optional field is unset, which gives a null
        // pointer here, or it is set to a value that tests false. Both print as plain "block", and
        // the pointer has to be tested first because the second test dereferences it.
        const BlockBody* body = content_fields<BlockElem>(c).body ? &*content_fields<BlockElem>(c).body : nullptr;
        return body && *body ? "block(" + describe((*body)->content) + ")" : "block";
    }
    // Tags inside a paragraph end here and print as the bare word "tag", because the start and end
    // forms come from line_of, which looks at the outermost content of a pair.
    return std::string(c.elem().name);
}

// Prints one pair of the flat list. The pair's style chain is not shown, so two pairs that differ
// just in styles give the same line.
std::string line_of(const Pair& p) {
    if (content_is<TagElem>(*p.content)) {
        const Tag& tag = content_fields<TagElem>(*p.content).tag;
        // The end case must return before the line below: an end tag is made from a location and a
        // key, while the element read next belongs to a start tag.
        if (tag.kind == Tag::Kind::End) return "tag end";
        return "tag start " + std::string(tag.element->elem().name);
    }
    return describe(*p.content);
}

// What one compilation leaves behind: the pairs of its last pass, and the diagnostics of the
// compilation as a whole. The lists are empty, not absent, when there is nothing to report.
struct Outcome {
    std::vector<std::string> lines;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    FragmentKind fragment = FragmentKind::Block;
};

// Joins a message and its hints into one string, in order, so a single comparison pins both. A
// message with two hints gives "message | hint | hint".
std::string rendered(const SourceDiagnostic& d) {
    std::string line = d.message.to_string();
    for (const Hint& h : d.hints) line += " | " + h.text.to_string();
    return line;
}

// Realizes the main source's content in each pass (Document kind unless a
// fragment is asked for) and keeps the last pass's pairs.
Outcome realize_main(std::string_view main, bool fragment = false) {
    const testing::MemoryWorld world(main);
    // The pass's document is laid out for real, with lines no font decides.
    const testing::TestLinesScope test_lines;
    Outcome out;
    // The callback runs once per pass and writes into the captured outcome, so whatever it stores
    // must be reset at its start. Otherwise a document that needs two passes would list its pairs
    // twice.
    Warned warned = detail::compile_with(world, [&](Engine& engine, const Content& content, StyleChain styles) {
        out.lines.clear();
        // The pairs borrow from these arenas, which end with the pass. That is why they are turned
        // into owned strings inside the callback and not handed out of it.
        Arenas arenas;
        DocumentMeta meta;
        // A fragment kind refers to this variable and realization writes its finding there.
        // Setting it back to Block keeps an Inline answer of an earlier pass from being taken for
        // the last pass's.
        out.fragment = FragmentKind::Block;
        RealizeKind kind = fragment ? RealizeKind::of_fragment(out.fragment) : RealizeKind::of_document(meta);
        SplitLocator locator(locator_root());
        // This goes through the routines table, as callers in other libraries do, whereas the unit
        // tests further down call the function directly.
        SourceResult<std::vector<Pair>> pairs = engine.routines().realize(kind, engine, locator, arenas, content, styles);
        // A failed realization ends the pass with its errors. The lines were cleared above, so the
        // outcome then holds errors and no pairs.
        if (!pairs) return SourceResult<PagedDocumentRef>(err(std::move(pairs).error()));
        for (const Pair& p : pairs.value()) out.lines.push_back(line_of(p));
        // Layout starts again from the content and does not use the pairs collected above. Its
        // result lets the compilation go on to a further pass or finish.
        return layout_document(engine, content, styles);
    });
    if (!warned.ok()) {
        for (const SourceDiagnostic& d : warned.errors()) out.errors.push_back(rendered(d));
    }
    // Warnings are copied whether or not the compilation succeeded, unlike the errors, which are
    // read in the failing case alone.
    for (const SourceDiagnostic& d : warned.warnings) out.warnings.push_back(rendered(d));
    return out;
}

using Lines = std::vector<std::string>;

TEST(Realize, GroupsAndSpaces) {
    struct Case {
        const char* name;
        const char* main;
        Lines lines;
    };
    // Each expected list has one string per pair. The first case has three: the paragraph is
    // itself a tagged element, so its start and end tags stand around it at the top level. A
    // heading shows as a block between its tags and never enters a paragraph, which is why text
    // before and after it forms two.
    const std::vector<Case> cases = {
        {"one paragraph", "a  b", {"tag start par", "par([a] + [ ] + [b])", "tag end"}},
        {"outer and doubled spaces go", " #[a]  #[b] ", {"tag start par", "par([a] + [ ] + [b])", "tag end"}},
        // Lists and their items are tagged: the first item's start tag
        // stands before the group, the tags inside it move after it.
        {"a wide list", "- a\n\n- b", {"tag start item", "tag start list", "block(list(wide, [a], [b]))", "tag end", "tag end", "tag start item", "tag end"}},
        // A tight list after text: its attached spacing stays with it.
        {"a tight list after text", "a\n- b", {"tag start par", "par([a])", "tag end", "tag start item", "tag start list", "v(attached)", "block(list(tight, [b]))", "tag end", "tag end"}},
        {"a tight list", "- a\n- b", {"tag start item", "tag start list", "block(list(tight, [a], [b]))", "tag end", "tag end", "tag start item", "tag end"}},
        {"two paragraphs", "a\n\nb", {"tag start par", "par([a])", "tag end", "tag start par", "par([b])", "tag end"}},
        // Converted Markdown: emphasis and strong text stay in their paragraphs.
        {"emphasis stays inline", "x #emph[a]\n\ny #strong[b]",
         {"tag start par", "par([x] + [ ] + tag + styled([a]) + tag)", "tag end", "tag start par",
          "par([y] + [ ] + tag + styled([b]) + tag)", "tag end"}},
        {"a heading ends the paragraph", "a\n= B\nc", {"tag start par", "par([a])", "tag end", "tag start heading", "block([B])", "tag end", "tag start par", "par([c])", "tag end"}},
    };
    // Cases are checked with expectations that do not stop the test, so one wrong case still lets
    // the others run, and its name tells which it was.
    for (const Case& c : cases) {
        const Outcome out = realize_main(c.main);
        EXPECT_TRUE(out.errors.empty()) << c.name << ": " << (out.errors.empty() ? "" : out.errors[0]);
        EXPECT_EQ(out.lines, c.lines) << c.name;
    }
}

TEST(Realize, ShowRules) {
    struct Case {
        const char* name;
        const char* main;
        Lines lines;
    };
    // In the last case the recipe written second runs first and gives B followed by the heading.
    // The first recipe then turns that heading into A followed by the heading, and with both used
    // up the built-in rule makes the block. B and A are inline and share a paragraph, which the
    // block ends, so the paragraph comes before "block([C])".
    const std::vector<Case> cases = {
        {"text rule", "#show \"x\": \"y\"\nxax", {"tag start par", "par(styled([y]) + [a] + styled([y]))", "tag end"}},
        {"a replacement holding its pattern ends", "#show \"x\": \"xx\"\nx", {"tag start par", "par([xx])", "tag end"}},
        {"a function rule applies once", "#show heading: it => [X#it]\n= A",
         {"tag start heading", "tag start par", "par([X])", "tag end", "block([A])", "tag end"}},
        {"show-set never blocks a later rule", "#show heading: set align(center)\n#show heading: it => [Y]\n= A",
         {"tag start heading", "tag start par", "par([Y])", "tag end", "tag end"}},
        {"an outer rule still applies to a guarded output",
         "#show heading: it => [Z]\n#show heading: it => it\n= A", {"tag start par", "par(tag + [Z] + tag)", "tag end"}},
        {"the later rule applies first", "#show heading: it => [A#it]\n#show heading: it => [B#it]\n= C",
         {"tag start heading", "tag start par", "par([B] + [A])", "tag end", "block([C])", "tag end"}},
    };
    // The same rules after sixteen set rules, in one list long enough to be
    // walked through its recipes, the way a converted document's preamble is.
    std::string preamble;
    // The sizes run from 10pt to 25pt, one rule per line, and the closing newline lets the case's
    // own markup start on a fresh line, which a heading needs. Sizes are not printed, so the
    // expected lines stay the same.
    for (int i = 0; i < 16; ++i) preamble += "#set text(size: " + std::to_string(10 + i) + "pt)\n";
    for (const Case& c : cases) {
        // Every case runs twice, bare and after the preamble. Both entries are strings, so the
        // comparison with the case's markup below compares characters and picks the right label
        // for a failure.
        for (const std::string& main : {std::string(c.main), preamble + c.main}) {
            const Outcome out = realize_main(main);
            EXPECT_TRUE(out.errors.empty()) << c.name << ": " << (out.errors.empty() ? "" : out.errors[0]);
            EXPECT_EQ(out.lines, c.lines) << c.name << (main == c.main ? "" : ", after the set rules");
        }
    }
}

// A rule whose output holds a fresh element it matches stops at the limit,
// also at the top level, where realization's route segment is the root's
// child.
TEST(Realize, ShowRuleDepthIsLimited) {
    // The rule builds a new heading from the body instead of returning the one it was given. The
    // new heading carries no record that the rule has been applied, so the rule matches again at
    // every level. Compare the function rule case above, which returns its own element and ends
    // after one round.
    const Outcome out = realize_main("#show heading: it => [= #it.body]\n= A");
    // The whole list is compared, so the test also fails if the error is reported a second time,
    // for example by layout, which realizes the same content again.
    EXPECT_EQ(out.errors, (std::vector<std::string>{"maximum show rule depth exceeded | maybe a show rule matches its "
                                                    "own output | maybe there are too deeply nested elements"}));
}

TEST(Realize, TagsAtGroupBorders) {
    // A labelled strong inside a paragraph keeps its tags inside it.
    const Outcome par = realize_main("#show strong: it => it.body\na *b* <l> c");
    // This must stop the test on failure, because the next checks index the second line. The three
    // lines are the paragraph's start tag, the paragraph and its end tag.
    ASSERT_EQ(par.lines.size(), 3u);
    EXPECT_EQ(par.lines[1].rfind("par(", 0), 0u) << par.lines[1];
    // Neither the "par(" prefix nor the words of the text contain "tag", so a hit can come only
    // from a tag element inside the paragraph.
    EXPECT_NE(par.lines[1].find("tag"), std::string::npos) << par.lines[1];
    // Tags inside a list move after it.
    const Outcome list = realize_main("- a\n#context none\n- b");
    EXPECT_EQ(list.errors, Lines{});
    // The context element shows nothing, so its tags are all it leaves. They do not split the
    // list, which keeps both items and stays tight, and after the group they stand between the
    // first item's tags and the second's, in source order.
    EXPECT_EQ(list.lines, (Lines{"tag start item", "tag start list", "block(list(tight, [a], [b]))", "tag end", "tag end",
                                 "tag start context", "tag end", "tag start item", "tag end"}));
}

TEST(Realize, FragmentOfInlineMaterialOnly) {
    const Outcome out = realize_main("a b", true);
    // Block is the value set before realization, so Inline here proves that realization wrote it.
    // No paragraph is made in that case, and so no paragraph tags either; with a paragraph break
    // in the source, as below, the value stays Block.
    EXPECT_EQ(out.fragment, FragmentKind::Inline);
    EXPECT_EQ(out.lines, (Lines{"[a b]"}));
    const Outcome block = realize_main("a\n\nb", true);
    EXPECT_EQ(block.fragment, FragmentKind::Block);
    EXPECT_EQ(block.lines, (Lines{"tag start par", "par([a])", "tag end", "tag start par", "par([b])", "tag end"}));
}

TEST(SelectorMatches, CombinationsAndFilters) {
    const Content text = text_content_new(Str("a"));
    // The empty combinations fix the base cases: with no alternative to satisfy, "or" fails, and
    // with no condition to break, "and" holds.
    EXPECT_FALSE(selector_matches(Selector::or_({}), text));
    EXPECT_TRUE(selector_matches(Selector::and_({}), text));
    EXPECT_TRUE(selector_matches(Selector::or_({Selector::elem(SpaceElem::kElement), Selector::elem(TextElem::kElement)}),
                                 text));
    // A filter past the element's fields never matches.
    FieldFilters beyond;
    beyond.push_back(FieldFilter{9, Value::boolean(true)});
    EXPECT_FALSE(selector_matches(Selector::elem(TextElem::kElement, beyond), text));
}

TEST(TagElem, CannotBeConstructed) {
    testing::TestEngine t;
    Args args;
    SourceResult<Content> made = TagElem::kElement.construct(t.engine, args);
    EXPECT_EQ(testing::only_error(made), "cannot be constructed manually");
    // The struct behind this element does hold a tag, but the field table does not list it, so
    // generic code that walks the table will not find it.
    EXPECT_TRUE(TagElem::kElement.fields.empty());
}

TEST(TagElem, CloneHashAndDebug) {
    const Content body = text_content_new(Str("a"));
    const Content start = tag_elem_new(Tag::start(body, false));
    const Content copy = TagElem::kElement.clone(start);
    // The clone gets a block of its own, while the element inside the tag stays shared, as the
    // check two lines down shows. The hash follows the data and not the address, so it is equal
    // for both.
    EXPECT_FALSE(copy.shares_block_with(start));
    EXPECT_EQ(content_data_hash(copy), content_data_hash(start));
    EXPECT_TRUE(content_fields<TagElem>(copy).tag.element->shares_block_with(*content_fields<TagElem>(start).tag.element));

    const Location at{1, 2};
    // The two end tags have the same location and differ in the last number of the key, 2 against
    // 3. Different hashes show that the key takes part and not the location alone.
    const Content end = tag_elem_new(Tag::end(at, Hash128{1, 2}));
    const Content other_key = tag_elem_new(Tag::end(at, Hash128{1, 3}));
    EXPECT_NE(content_data_hash(end), content_data_hash(other_key));
    EXPECT_EQ(content_data_hash(TagElem::kElement.clone(end)), content_data_hash(end));

    DebugFormatter f;
    debug_content(end, f);
    EXPECT_TRUE(f.take().starts_with("TagElem { tag: End("));
}

} // namespace glyve::realize_test

namespace glyve::realize_unit_test {

using realize_test::describe;
using realize_test::line_of;
using Lines = std::vector<std::string>;

Content seq(std::initializer_list<Content> items) {
    ContentList children;
    for (const Content& c : items) children.push_back(c);
    return content_new<SequenceElem>({std::move(children)});
}

Content styled(Content child, Styles styles) { return content_new<StyledElem>({std::move(child), std::move(styles)}); }

// Builds a style list with a single set property. The field is the element's numeric id from its
// field table, so 0 on the paragraph element means "leading". The element is stored by address and
// must outlive the list, as the static element objects passed here do.
Styles property_of(const Element& elem, uint8_t field, PropertyValue value, Span span = Span::detached()) {
    Styles list;
    list.push_back(StyleEntry(Property{&elem, field, std::move(value), span}));
    return list;
}

// Bundles what one realization needs and what its pairs borrow from, so it must live as long as
// the pairs are read. Nothing is reset between calls: the fragment kind and the sink's warnings
// would carry over, so the tests make a new one for each run.
struct Realization {
    testing::TestEngine t;
    Arenas arenas;
    DocumentMeta meta;
    FragmentKind fragment = FragmentKind::Block;

    SourceResult<std::vector<Pair>> go(const Content& content, bool in_fragment = false, StyleChain styles = {}) {
        RealizeKind kind = in_fragment ? RealizeKind::of_fragment(fragment) : RealizeKind::of_document(meta);
        SplitLocator locator(locator_root());
        return realize(kind, t.engine, locator, arenas, content, styles);
    }
};

Lines lines_of(const SourceResult<std::vector<Pair>>& pairs) {
    Lines out;
    // A failure becomes a single line with the message of the first error, so tests can compare it
    // like ordinary output. Further errors and hints are not shown.
    if (!pairs) return {"error: " + pairs.error()[0].message.to_string()};
    for (const Pair& p : pairs.value()) out.push_back(line_of(p));
    return out;
}

TEST(RealizeUnit, HorizontalSpacingAndSpaces) {
    const Content a = text_content_new(Str("a"));
    const Content b = text_content_new(Str("b"));
    Realization weak;
    // Weak spacing swallows the space before it, while the strong spacing in the next run keeps
    // it. The two inputs differ in that flag alone.
    EXPECT_EQ(lines_of(weak.go(seq({a, shared_space(), h_em(1.0, true), b}))), (Lines{"tag start par", "par([a] + h(weak) + [b])", "tag end"}));
    Realization strong;
    EXPECT_EQ(lines_of(strong.go(seq({a, shared_space(), h_em(1.0), b}))), (Lines{"tag start par", "par([a] + [ ] + h + [b])", "tag end"}));
    // A paragraph set rule between two words makes two paragraphs.
    Realization split;
    // The zero length has no visible effect on the printed lines; it is the presence of a
    // paragraph property that splits the text. The space before the split then ends a paragraph
    // and is dropped, leaving "par([a])".
    const Content par_set = styled(b, property_of(ParElem::kElement, 0, PropertyValue::of(Length{})));
    EXPECT_EQ(lines_of(split.go(seq({a, shared_space(), par_set}))), (Lines{"tag start par", "par([a])", "tag end", "tag start par", "par([b])", "tag end"}));
}

TEST(RealizeUnit, ParSetInAnInlineFragmentOnlyMarks) {
    Realization run;
    const Content par_set = styled(text_content_new(Str("a")), property_of(ParElem::kElement, 0, PropertyValue::of(Length{})));
    // The run has to come before the check of the fragment kind, since that is when the kind is
    // written. The same sort of set rule that splits paragraphs in a document yields neither a
    // paragraph nor an error here.
    const Lines lines = lines_of(run.go(par_set, true));
    EXPECT_EQ(run.fragment, FragmentKind::Inline);
    EXPECT_EQ(lines, (Lines{"[a]"}));
}

TEST(RealizeUnit, PageAndDocumentSetRules) {
    const Content body = text_content_new(Str("a"));
    // The same page rule is used for three runs: refused inside a fragment, turned into page
    // breaks in a paged document, and ignored with a warning for HTML.
    const Styles page = property_of(PageElem::kElement, 0, PropertyValue::of(true));
    {
        Realization run;
        EXPECT_EQ(lines_of(run.go(styled(body, page), true)),
                  (Lines{"error: page configuration is not allowed inside of containers"}));
    }
    {
        Realization run;
        const SourceResult<std::vector<Pair>> pairs = run.go(styled(body, page));
        ASSERT_TRUE(pairs);
        // The paragraph between its tags.
        ASSERT_EQ(pairs.value().size(), 5u);
        // The breaks are compared by address, because realization pushes the shared objects
        // themselves. The order is leading break, paragraph start tag, paragraph, end tag,
        // boundary break, which puts the paragraph at index 2.
        EXPECT_EQ(pairs.value()[0].content, &realize_leading_break());
        EXPECT_EQ(describe(*pairs.value()[2].content), "par([a])");
        EXPECT_EQ(pairs.value()[4].content, &realize_boundary_break());
        // The helper that built the property does not set this flag, so it is realization that
        // marks the page property as coming from outside the paragraph.
        EXPECT_TRUE(pairs.value()[2].styles.entries[0].style.property().outside);
    }
    {
        Realization run;
        const Styles html = property_of(TargetElem::kElement, 0, PropertyValue::of(Target::Html));
        const StyleChain outer(html, nullptr);
        // The target is read from the outer chain, not from the content. The page rule adds no
        // breaks here, and its body is still realized as usual.
        EXPECT_EQ(lines_of(run.go(styled(body, page), false, outer)), (Lines{"tag start par", "par([a])", "tag end"}));
        ASSERT_EQ(run.t.sink.warnings.size(), 1u);
        EXPECT_EQ(run.t.sink.warnings[0].message, "page set rule was ignored during HTML export");
    }
    {
        Realization run;
        const Styles document = property_of(DocumentElem::kElement, 0, PropertyValue::of(true));
        EXPECT_EQ(lines_of(run.go(styled(body, document), true)),
                  (Lines{"error: document set rules are not allowed inside of containers"}));
    }
}

SourceResult<Content> show_b(const Content&, Engine&, StyleChain) { return text_content_new(Str("B")); }
SourceResult<Content> show_h(const Content&, Engine&, StyleChain) { return text_content_new(Str("H")); }

TEST(RealizeUnit, BuiltInRulesPerTargetAndUserRulesFirst) {
    const Content x = content_new<StrongElem>({std::nullopt, text_content_new(Str("x"))});
    const Styles html = property_of(TargetElem::kElement, 0, PropertyValue::of(Target::Html));
    const auto with_rules = [](Realization& run) {
        // Rules for both targets are registered in every run, so the choice between them rests on
        // the style chain. A chain without a target property picks the paged one and prints B.
        run.t.library.rules.insert(StrongElem::kElement, Target::Paged, NativeShowRule{&StrongElem::kElement, &show_b});
        run.t.library.rules.insert(StrongElem::kElement, Target::Html, NativeShowRule{&StrongElem::kElement, &show_h});
    };
    Realization paged;
    with_rules(paged);
    EXPECT_EQ(lines_of(paged.go(x)), (Lines{"tag start par", "par(tag + [B] + tag)", "tag end"}));
    Realization in_html;
    with_rules(in_html);
    EXPECT_EQ(lines_of(in_html.go(x, false, StyleChain(html, nullptr))), (Lines{"tag start par", "par(tag + [H] + tag)", "tag end"}));
    Realization user;
    with_rules(user);
    Styles recipe;
    recipe.push_back(StyleEntry(Recipe{Selector::elem(StrongElem::kElement),
                                       Transformation(text_content_new(Str("U"))), Span::detached()}));
    // The built-in paged rule is registered here too and would give B. U shows that the user's
    // recipe was taken first and that the built-in rule was not applied on top.
    EXPECT_EQ(lines_of(user.go(x, false, StyleChain(recipe, nullptr))), (Lines{"tag start par", "par(tag + [U] + tag)", "tag end"}));
}

TEST(RealizeUnit, TaggedAloneAndLabelledElements) {
    // An element with only the tagged capability: tags whose first flag is clear.
    Realization tagged;
    const SourceResult<std::vector<Pair>> hide = tagged.go(content_new<HideElem>({text_content_new(Str("a"))}));
    ASSERT_TRUE(hide);
    ASSERT_EQ(hide.value().size(), 3u);
    const Tag& start = content_fields<TagElem>(*hide.value()[0].content).tag;
    EXPECT_FALSE(start.introspectable);
    EXPECT_TRUE(start.tagged);
    EXPECT_FALSE(start.element->header().lifecycle.contains(0));
    // The end tag names its element by location, so it has to equal the location stored in the
    // element between the two tags. That is how the pair of tags is matched up.
    EXPECT_EQ(content_fields<TagElem>(*hide.value()[2].content).tag.location, hide.value()[1].content->header().location);
    // A labelled element without a capability gets a location and tags.
    Realization labelled;
    Content strong = content_new<StrongElem>({std::nullopt, text_content_new(Str("b"))});
    content_set_label(strong, Label::intern("l"));
    // No built-in rule is registered in this run, so the element stays as it is and prints by its
    // name, and it is not gathered into a paragraph.
    EXPECT_EQ(lines_of(labelled.go(strong)), (Lines{"tag start strong", "strong", "tag end"}));
    // Plain text: no tags.
    Realization plain;
    EXPECT_EQ(lines_of(plain.go(text_content_new(Str("c")))), (Lines{"tag start par", "par([c])", "tag end"}));
    // The context element is locatable and has no markup fields.
    EXPECT_TRUE(ContextElem::kElement.fields.empty());
    EXPECT_TRUE(element_can(ContextElem::kElement, capability_id<Locatable>()));
}

// The grouped elements carry their whole field tables, at their ids, though
// realization fills only what it builds.
TEST(GroupedElements, FieldTablesAtTheirIds) {
    // In each element the last field listed holds the content, and its id is one less than the
    // count: "body" is 7 of 8, "children" 9 of 10. Set rules address fields by these ids, so
    // inserting a field in the middle would silently point existing properties at another one.
    const struct {
        const Element& elem;
        std::size_t count;
        const char* name;
        uint8_t id;
    } rows[] = {
        {ParElem::kElement, 8, "leading", 0},      {ParElem::kElement, 8, "hanging-indent", 6},
        {ParElem::kElement, 8, "body", 7},         {ListElem::kElement, 7, "tight", 0},
        {ListElem::kElement, 7, "marker-align", 5}, {ListElem::kElement, 7, "children", 6},
        {EnumElem::kElement, 10, "tight", 0},      {EnumElem::kElement, 10, "number-align", 8},
        {EnumElem::kElement, 10, "children", 9},   {TermsElem::kElement, 6, "separator", 1},
        {TermsElem::kElement, 6, "children", 5},   {CiteGroup::kElement, 1, "children", 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.elem.fields.size(), row.count) << row.elem.name;
        EXPECT_EQ(row.elem.field_id(row.name), std::optional<uint8_t>(row.id)) << row.elem.name << " " << row.name;
    }
    // The name used for lookup has a hyphen, "hanging-indent", while the qualified name has an
    // underscore, so the two cannot be swapped.
    EXPECT_EQ(ParElem::kElement.fields[6].qualified_name, "ParElem::hanging_indent");
}

} // namespace glyve::realize_unit_test

namespace glyve::realize_bump_test {

// The store starts small and grows its chunks: every object stays where it
// was made and keeps its value, one larger than any chunk gets a chunk of
// its own, and only the latest allocation is given back.
TEST(BumpStore, ObjectsStayAcrossGrowingChunks) {
    BumpStore store;
    std::vector<uint64_t*> made;
    // 5,000 numbers of 8 bytes come to 40,000 bytes. The values differ from each other, so an
    // object overwritten or moved by a later allocation would show in the loop below.
    for (uint64_t i = 0; i < 5'000; ++i) made.push_back(store.make<uint64_t>(i * 7));
    char* big = store.text(40'000);
    // Writing the full length matters: if the large piece overlapped a neighbour, the checks of
    // the earlier numbers would then fail.
    std::fill(big, big + 40'000, 'x');
    uint64_t* after = store.make<uint64_t>(99);
    for (uint64_t i = 0; i < made.size(); ++i) {
        ASSERT_EQ(*made[i], i * 7);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(made[i]) % alignof(uint64_t), 0u);
    }
    EXPECT_EQ(big[0], 'x');
    EXPECT_EQ(big[39'999], 'x');
    EXPECT_EQ(*after, 99u);
    // The last number of the loop is no longer the latest allocation, as the text and one more
    // number came after it, so the store refuses and must leave everything in place.
    EXPECT_FALSE(store.pop_last(made.back()));
    EXPECT_TRUE(store.pop_last(after));
    // Getting the same address again proves that the popped space was really given back. The
    // object there is now the new one, so the check for 99 has to stand before this.
    EXPECT_EQ(store.make<uint64_t>(5), after);
}

} // namespace glyve::realize_bump_test
