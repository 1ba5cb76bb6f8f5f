#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "glyve-library/src/foundations/accent.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/symbol_elem.hpp"
#include "glyve-library/src/foundations/target.hpp"
#include "glyve-html/src/placeholders.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/math/attach.hpp"
#include "glyve-library/src/math/ir/dump.hpp"
#include "glyve-library/src/math/ir/multiline/process.hpp"
#include "glyve-library/src/math/ir/resolve/accent.hpp"
#include "glyve-library/src/math/ir/resolve/decoration.hpp"
#include "glyve-library/src/math/ir/resolve/fraction.hpp"
#include "glyve-library/src/math/ir/resolve/matrix.hpp"
#include "glyve-library/src/math/ir/resolve/modifiers.hpp"
#include "glyve-library/src/math/ir/resolve/resolver.hpp"
#include "glyve-library/src/math/ir/resolve/styles.hpp"
#include "glyve-library/src/math/ir/testing/math_markup.hpp"
#include "glyve-library/src/math/lr.hpp"
#include "glyve-library/src/math/op_class.hpp"
#include "glyve-library/src/text/text_style.hpp"
#include "glyve/src/routines.hpp"

namespace glyve {
namespace {

using C = MathClass;

MathItem atom(std::optional<MathClass> cls, MathSize size = MathSize::Text, bool spaced = false) {
    MathHeader h;
    h.math_class = math_class_byte(cls);
    h.size = size;
    h.spaced = spaced;
    return math_component(h, GlyphPayload{Str("x"), {}, {}, {}, cls.value_or(C::Normal)}, StyleChain());
}

// A `Delimited` without a class of its own, with the delimiters asked for.
MathItem delimited(bool open, bool close) {
    DelimitedPayload d;
    if (open) d.open = math_item_box(atom(C::Opening));
    if (close) d.close = math_item_box(atom(C::Closing));
    d.body = math_item_box(atom(C::Normal));
    return math_component(MathHeader{}, std::move(d), StyleChain());
}

MathItem spacing(Length amount, Abs font_size, bool weak) { return MathItem(MathSpacing{amount, font_size, weak}); }

const MathHeader& header(const MathItem& item) { return item.component()->header; }
const MathHeader& header(const MathPiece& piece) { return header(std::get<MathItem>(piece)); }

TEST(AtomSpacing, TheRulesInOrder) {
    const MathSize S = MathSize::Script, T = MathSize::Text;
    struct Row {
        int rule;
        std::optional<MathClass> left;
        MathSize left_size;
        std::optional<MathClass> right;
        MathSize right_size;
        std::optional<double> rspace, lspace;
    } rows[] = {
        {1, C::Relation, T, C::Punctuation, T, {}, {}},
        {2, C::Opening, T, C::Binary, T, {}, {}},
        {3, C::Punctuation, T, C::Normal, T, kThinSpace, {}},
        {3, C::Punctuation, S, C::Normal, T, {}, {}},
        {4, C::Binary, S, C::Closing, T, {}, {}},
        {5, C::Relation, T, C::Relation, T, {}, {}},
        {6, C::Relation, T, C::Normal, T, kThickSpace, {}},
        {6, C::Relation, S, C::Normal, T, {}, {}},
        {7, C::Normal, T, C::Relation, T, {}, kThickSpace},
        {7, C::Normal, T, C::Relation, S, {}, {}},
        {8, C::Binary, T, C::Normal, T, kMediumSpace, {}},
        {8, C::Binary, S, C::Normal, T, {}, {}},
        {9, C::Normal, T, C::Binary, T, {}, kMediumSpace},
        {9, C::Normal, T, C::Binary, S, {}, {}},
        {10, C::Large, T, C::Opening, T, {}, {}},
        {10, C::Large, T, C::Fence, T, {}, {}},
        {11, C::Large, S, C::Normal, T, kThinSpace, {}},
        {12, C::Normal, S, C::Large, T, {}, kThinSpace},
        {14, C::Normal, T, std::nullopt, T, {}, {}},
    };
    for (const Row& row : rows) {
        MathItem left = atom(row.left, row.left_size);
        MathItem right = atom(row.right, row.right_size);
        const std::optional<MathItem> back = atom_spacing(left, MathItem(MathSpace{}), right);
        EXPECT_FALSE(back) << "rule " << row.rule;
        EXPECT_EQ(header(left).rspace, row.rspace) << "rule " << row.rule;
        EXPECT_EQ(header(right).lspace, row.lspace) << "rule " << row.rule;
    }
}

TEST(AtomSpacing, WrittenSpaceKeptNextToFencesAndSpacedAtoms) {
    for (bool fence_left : {true, false}) {
        MathItem left = fence_left ? atom(C::Fence) : atom(C::Normal);
        MathItem right = fence_left ? atom(C::Normal) : atom(C::Alphabetic, MathSize::Text, true);
        EXPECT_TRUE(atom_spacing(left, MathItem(MathSpace{}), right));
    }
    MathItem a = atom(C::Normal), b = atom(C::Alphabetic);
    EXPECT_FALSE(atom_spacing(a, MathItem(MathSpace{}), b));
}

TEST(AtomSpacing, DelimitedWithoutClassOpensOnTheRightOnly) {
    // Large then opening: nothing; large then anything else: thin.
    MathItem large = atom(C::Large);
    MathItem opens = delimited(true, false);
    (void)atom_spacing(large, std::nullopt, opens);
    EXPECT_FALSE(header(large).rspace);
    MathItem large2 = atom(C::Large);
    MathItem closes = delimited(false, true);
    (void)atom_spacing(large2, std::nullopt, closes);
    EXPECT_EQ(header(large2).rspace, kThinSpace);
    // On the left a closing delimiter does not count as opening: a binary
    // to its right is spaced.
    MathItem left = delimited(true, true);
    MathItem bin = atom(C::Binary);
    (void)atom_spacing(left, std::nullopt, bin);
    EXPECT_EQ(header(bin).lspace, kMediumSpace);
}

TEST(ProcessItems, WeakSpacingCollapsesToTheWiderByItsFontSize) {
    // 10pt against 0.5em at 30pt (15pt): the later is wider.
    std::vector<MathPiece> in;
    in.emplace_back(atom(C::Normal));
    in.emplace_back(spacing(Length{Abs::pt(10), Em::zero()}, Abs::pt(10), true));
    in.emplace_back(spacing(Length{Abs::zero(), Em::of(0.5)}, Abs::pt(30), true));
    in.emplace_back(atom(C::Normal));
    ProcessedItems out = process_items(std::move(in), Breaks::Allowed);
    ASSERT_EQ(out.items.size(), 3u);
    const MathSpacing& kept = std::get<MathSpacing>(std::get<MathItem>(out.items[1]).value);
    EXPECT_EQ(kept.amount.em.get(), 0.5);
    EXPECT_EQ(kept.font_size, Abs::pt(30));
    // 1em at 10pt against 5pt: the earlier stays.
    in.clear();
    in.emplace_back(atom(C::Normal));
    in.emplace_back(spacing(Length{Abs::zero(), Em::of(1)}, Abs::pt(10), true));
    in.emplace_back(spacing(Length{Abs::pt(5), Em::zero()}, Abs::pt(100), true));
    in.emplace_back(atom(C::Normal));
    out = process_items(std::move(in), Breaks::Allowed);
    ASSERT_EQ(out.items.size(), 3u);
    EXPECT_EQ(std::get<MathSpacing>(std::get<MathItem>(out.items[1]).value).font_size, Abs::pt(10));
}

TEST(ProcessItems, ForbiddenBreaksAreDroppedAndOnlyReported) {
    std::vector<MathPiece> in;
    in.emplace_back(atom(C::Normal));
    in.emplace_back(MathLinebreak{});
    in.emplace_back(atom(C::Vary));
    const ProcessedItems out = process_items(std::move(in), Breaks::Forbidden);
    EXPECT_EQ(out.items.size(), 2u);
    EXPECT_EQ(out.breaks, 0u);
    EXPECT_TRUE(out.saw_break);
    // The previous atom survived the dropped break: vary became binary.
    EXPECT_TRUE(header(out.items[1]).has_class(C::Binary));
}

TEST(ProcessItems, AlignmentPointKeepsThePreviousAtomAndWeakSpacing) {
    std::vector<MathPiece> in;
    in.emplace_back(atom(C::Normal));
    in.emplace_back(MathAlignPoint{});
    in.emplace_back(atom(C::Vary));
    in.emplace_back(MathAlignPoint{});
    in.emplace_back(spacing(Length{Abs::pt(1), Em::zero()}, Abs::pt(10), true));
    in.emplace_back(atom(C::Normal));
    const ProcessedItems out = process_items(std::move(in), Breaks::Allowed);
    ASSERT_EQ(out.items.size(), 6u);
    EXPECT_TRUE(out.has_align);
    EXPECT_TRUE(header(out.items[2]).has_class(C::Binary));
    EXPECT_EQ(header(out.items[2]).lspace, kMediumSpace);
    EXPECT_TRUE(std::get<MathItem>(out.items[4]).is_spacing());
}

TEST(ProcessItems, TrailingWeakSpacingAndLineBreakGo) {
    std::vector<MathPiece> in;
    in.emplace_back(atom(C::Normal));
    in.emplace_back(MathLinebreak{});
    in.emplace_back(spacing(Length{Abs::pt(1), Em::zero()}, Abs::pt(10), true));
    const ProcessedItems out = process_items(std::move(in), Breaks::Allowed);
    EXPECT_EQ(out.items.size(), 1u);
    EXPECT_EQ(out.breaks, 0u);
    EXPECT_TRUE(out.saw_break);
}

MathItem tag_item() { return MathItem(MathTag{Tag::end(Location{1, 2}, Hash128{})}); }
MathItem ignorant(MathClass cls) {
    MathItem item = atom(cls);
    item.component()->header.ignorant = true;
    return item;
}

TEST(SplitSegments, OnlyTheFirstOperatorOfEvenSegmentsIsMarked) {
    struct Case {
        const char* name;
        std::function<std::vector<MathPiece>()> row;
        std::size_t segment;
        bool marked;
    } cases[] = {
        {"tag and ignorant skipped",
         [] {
             std::vector<MathPiece> r;
             r.emplace_back(atom(C::Normal));
             r.emplace_back(MathAlignPoint{});
             r.emplace_back(tag_item());
             r.emplace_back(ignorant(C::Normal));
             r.emplace_back(atom(C::Relation));
             return r;
         },
         1, true},
        {"spacing ends the search",
         [] {
             std::vector<MathPiece> r;
             r.emplace_back(atom(C::Normal));
             r.emplace_back(MathAlignPoint{});
             r.emplace_back(spacing(Length{Abs::pt(1), Em::zero()}, Abs::pt(10), false));
             r.emplace_back(atom(C::Relation));
             return r;
         },
         1, false},
        {"first segment never",
         [] {
             std::vector<MathPiece> r;
             r.emplace_back(atom(C::Relation));
             r.emplace_back(MathAlignPoint{});
             r.emplace_back(atom(C::Normal));
             return r;
         },
         0, false},
        {"odd segment not",
         [] {
             std::vector<MathPiece> r;
             r.emplace_back(MathAlignPoint{});
             r.emplace_back(MathAlignPoint{});
             r.emplace_back(atom(C::Binary));
             return r;
         },
         2, false},
    };
    for (Case& c : cases) {
        MathItemList segments = split_segments(c.row(), StyleChain());
        ASSERT_GT(segments.size(), c.segment) << c.name;
        const MathItem& seg = segments[c.segment];
        const MathItem* op = &seg;
        if (const GroupPayload* g = seg.component()->get<GroupPayload>()) op = &g->items.back();
        EXPECT_EQ(header(*op).after_align, c.marked) << c.name;
    }
}

// Runs the resolver over the first equation of `markup`.
struct Resolving {
    MathMarkupSession session;
    MathResolver resolver;
    explicit Resolving(std::string_view markup)
        : session(markup), resolver(session.engine(), Locator{}, session.arenas()) {}
    const Content& body() const { return content_fields<EquationElem>(session.equations().at(0).first).body; }
    StyleChain chain() const { return session.equations().at(0).second; }
};

// A rule that matches its own output fails the realization of a root.
constexpr std::string_view kFailingRoot = "#show math.root: it => math.sqrt(it.radicand)\n";

TEST(ResolveItem, LeavesTheWorkingListAsItFoundIt) {
    for (const char* markup : {"$a + b \\ c$", "$a sqrt(x) b$"}) {
        Resolving t(std::string(kFailingRoot) + markup);
        t.resolver.working.emplace_back(MathItem(MathSpace{}));
        const SourceResult<MathItem> item = resolve_item(t.resolver, t.body(), t.chain());
        EXPECT_EQ(bool(item), std::string_view(markup).find("sqrt") == std::string_view::npos) << markup;
        EXPECT_EQ(t.resolver.working.size(), 1u) << markup;
        EXPECT_TRUE(std::get<MathItem>(t.resolver.working[0]).is_space());
    }
}

TEST(ResolveItem, RowsArePaddedToOneLength) {
    Resolving t("$a & b & c \\ d \\ e & f$");
    const SourceResult<MathItem> item = resolve_item(t.resolver, t.body(), t.chain());
    ASSERT_TRUE(item);
    const RowsPayload* rows = item.value().component()->get<RowsPayload>();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rows.size(), 3u);
    for (const MathItemList& row : rows->rows) EXPECT_EQ(row.size(), 3u);
    const GroupPayload* pad = rows->rows[1][2].component()->get<GroupPayload>();
    ASSERT_TRUE(pad);
    EXPECT_TRUE(pad->items.empty());
    EXPECT_EQ(rows->rows[1][2].component()->header.math_class, kMathClassNone);
}

TEST(ResolveItem, BoxesWithEqualSpansGetDistinctStableLocators) {
    std::vector<Hash128> runs[2];
    for (std::vector<Hash128>& run : runs) {
        Resolving t("$#box[x]$");
        const MathItem first = resolve_item(t.resolver, t.body(), t.chain()).value();
        const Content box = first.component()->get<BoxPayload>()->content;
        ContentList twice;
        twice.push_back(box);
        twice.push_back(box);
        const Content& both = t.session.arenas().content.emplace_back(content_sequence_from_vec(std::move(twice)));
        MathResolver fresh(t.session.engine(), Locator{}, t.session.arenas());
        const MathItem item = resolve_item(fresh, both, t.chain()).value();
        for (const MathItem& part : item.component()->get<GroupPayload>()->items)
            if (const BoxPayload* b = part.component()->get<BoxPayload>()) run.push_back(b->locator.local);
    }
    ASSERT_EQ(runs[0].size(), 2u);
    EXPECT_NE(runs[0][0], runs[0][1]);
    EXPECT_EQ(runs[0], runs[1]);
}

TEST(AttachmentChain, TakeAndInsertOverThreeLevels) {
    auto sym = [](const char* s) { return symbol_content_new(Str(s)); };
    auto text_of = [](const std::optional<Content>& c) {
        return c ? content_fields<SymbolElem>(*c).text.to_string() : std::string("-");
    };
    AttachmentChain chain(3);
    chain[0].slots[0] = sym("X"); // outermost t
    chain[0].slots[1] = sym("Y"); // outermost b
    chain[1].slots[1] = sym("Z"); // middle b
    // The innermost level takes the nearest pending attachment of each
    // position, which is then gone from the level that held it.
    EXPECT_EQ(text_of(attachment_chain_take(chain, 2, AttachPos::T)), "X");
    EXPECT_EQ(text_of(attachment_chain_take(chain, 2, AttachPos::B)), "Z");
    EXPECT_FALSE(chain[0].slots[0]);
    EXPECT_EQ(text_of(chain[0].slots[1]), "Y");
    EXPECT_FALSE(attachment_chain_take(chain, 1, AttachPos::T)); // X lands once
    EXPECT_FALSE(attachment_chain_take(chain, 2, AttachPos::Tr));
    // Put back, it goes to the innermost free level and can be taken again.
    EXPECT_TRUE(attachment_chain_insert(chain, 2, AttachPos::T, sym("X")));
    EXPECT_EQ(text_of(chain[1].slots[0]), "X");
    EXPECT_TRUE(attachment_chain_insert(chain, 2, AttachPos::T, sym("W")));
    EXPECT_EQ(text_of(chain[0].slots[0]), "W");
    EXPECT_FALSE(attachment_chain_insert(chain, 2, AttachPos::T, sym("V")));
    EXPECT_EQ(text_of(attachment_chain_take(chain, 2, AttachPos::T)), "X");
    // A chain of one level has nothing to hand down.
    AttachmentChain one(1);
    one[0].slots[0] = sym("X");
    EXPECT_FALSE(attachment_chain_take(one, 0, AttachPos::T));
    EXPECT_TRUE(one[0].slots[0]);
}

TEST(SizeStyles, OneLevelSmallerAndScriptSize) {
    using S = MathSize;
    struct Row {
        std::optional<MathSize> in_effect;
        MathSize smaller, script;
    } rows[] = {
        {S::Display, S::Text, S::Script},
        {S::Text, S::Script, S::Script},
        {std::nullopt, S::Script, S::Script},
        {S::Script, S::ScriptScript, S::ScriptScript},
        {S::ScriptScript, S::ScriptScript, S::ScriptScript},
    };
    auto level = [](const StyleEntry& e) {
        const Property& p = e.style.property();
        EXPECT_EQ(p.element, &EquationElem::kElement);
        EXPECT_EQ(p.field_id, kEquationSizeField);
        EXPECT_TRUE(p.span.is_detached());
        return *p.value.get_if<MathSize>();
    };
    for (const Row& row : rows) {
        Styles list;
        if (row.in_effect) list.push_back(StyleEntry(equation_style_property(kEquationSizeField, *row.in_effect)));
        const StyleChain chain(list, nullptr);
        EXPECT_EQ(level(math_size_smaller_style(chain)), row.smaller) << int(row.smaller);
        EXPECT_EQ(level(math_size_script_style(chain)), row.script) << int(row.script);
    }
}

TEST(StackedFraction, DenominatorsJoinedByCommasOfTheElementsSpan) {
    const Span span = Span::from_raw(0x1234'0000'0002);
    const Content a = symbol_content_new(Str("a")), b = symbol_content_new(Str("b"));
    EXPECT_TRUE(math_join_denominators({}, span).shares_block_with(content_empty_static()));
    const Content one[] = {a};
    EXPECT_TRUE(math_join_denominators(one, span).shares_block_with(a));
    const Content two[] = {a, b};
    const Content joined = math_join_denominators(two, span);
    ASSERT_TRUE(content_is<SequenceElem>(joined));
    const ContentList& parts = content_fields<SequenceElem>(joined).children;
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_TRUE(parts[0].shares_block_with(a));
    EXPECT_EQ(content_fields<SymbolElem>(parts[1]).text.view(), ",");
    EXPECT_EQ(parts[1].span(), span);
    EXPECT_TRUE(parts[2].shares_block_with(b));
}

TEST(StackedFraction, AnErrorInTheDenominatorPushesNothing) {
    for (bool binom : {false, true}) {
        // A rule that matches its own output fails the realization.
        Resolving t("#show math.root: it => math.sqrt(it.radicand)\n$a$ $sqrt(b)$");
        const Content& num = t.body();
        const Content& denom = content_fields<EquationElem>(t.session.equations().at(1).first).body;
        t.resolver.working.emplace_back(MathItem(MathSpace{}));
        const SourceResult<std::monostate> done = resolve_stacked_fraction(
            t.resolver, t.chain(), num, std::span<const Content>(&denom, 1), binom, Span::detached());
        ASSERT_FALSE(done) << binom;
        EXPECT_NE(done.error()[0].message.view().find("show rule depth"), std::string_view::npos)
            << done.error()[0].message.view();
        EXPECT_EQ(t.resolver.working.size(), 1u) << binom;
    }
}

TEST(Tables, AnErrorInACellPushesNothing) {
    using Resolve = SourceResult<std::monostate> (*)(MathResolver&, const Content&, StyleChain);
    const struct {
        const char* markup;
        Resolve resolve;
    } cases[] = {{"$mat(a, sqrt(x))$", resolve_matrix},
                 {"$vec(a, sqrt(x))$", resolve_vector},
                 {"$cases(a, sqrt(x))$", resolve_cases}};
    for (const auto& c : cases) {
        Resolving t(std::string(kFailingRoot) + c.markup);
        ASSERT_TRUE(std::string_view(c.markup).substr(1).starts_with(t.body().elem().name)) << c.markup;
        t.resolver.working.emplace_back(MathItem(MathSpace{}));
        const SourceResult<std::monostate> done = c.resolve(t.resolver, t.body(), t.chain());
        ASSERT_FALSE(done) << c.markup;
        EXPECT_NE(done.error()[0].message.view().find("show rule depth"), std::string_view::npos) << c.markup;
        ASSERT_EQ(t.resolver.working.size(), 1u) << c.markup;
        EXPECT_TRUE(std::get<MathItem>(t.resolver.working[0]).is_space()) << c.markup;
    }
}

TEST(LeftRight, RowsShareOneRecordOfEverySegment) {
    Resolving t("$(a & b \\ c)$");
    const SourceResult<MathItem> item = resolve_item(t.resolver, t.body(), t.chain());
    ASSERT_TRUE(item);
    const RowsPayload* rows = item.value().component()->get<RowsPayload>();
    ASSERT_TRUE(rows);
    std::vector<const DelimitedPayload*> parts;
    for (const MathItemList& row : rows->rows)
        for (const MathItem& cell : row)
            if (const DelimitedPayload* d = cell.component()->get<DelimitedPayload>()) parts.push_back(d);
    ASSERT_EQ(parts.size(), 3u);
    const LrBody* shared = std::get<LrShare>(parts[0]->body).body.get();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->segments.size(), 3u);
    EXPECT_FALSE(shared->extent);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const LrShare& share = std::get<LrShare>(parts[i]->body);
        EXPECT_EQ(share.body.get(), shared);
        EXPECT_EQ(share.segment, i);
        EXPECT_EQ(bool(parts[i]->open), i == 0);
        EXPECT_EQ(bool(parts[i]->close), i == 2);
        EXPECT_TRUE(parts[i]->from_lr);
    }
}

TEST(Symbols, DefaultIgnorableAgreesWithTheUnicodeData) {
    std::ifstream in("/usr/share/unicode/DerivedCoreProperties.txt");
    if (!in) GTEST_SKIP() << "no DerivedCoreProperties.txt";
    std::vector<bool> expected(0x110000, false);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("; Default_Ignorable_Code_Point") == std::string::npos || line[0] == '#') continue;
        const std::size_t dots = line.find("..");
        const uint32_t lo = std::stoul(line.substr(0, line.find_first_of(". ;")), nullptr, 16);
        const uint32_t hi = dots != std::string::npos && dots < line.find(';')
                                ? std::stoul(line.substr(dots + 2), nullptr, 16)
                                : lo;
        for (uint32_t c = lo; c <= hi; ++c) expected[c] = true;
    }
    ASSERT_TRUE(expected[0x200B] && expected[0xE0FFF] && !expected['a']);
    std::size_t mismatches = 0;
    for (uint32_t c = 0; c < 0x110000; ++c) {
        if (math_is_default_ignorable(c) != expected[c] && ++mismatches <= 5) ADD_FAILURE() << std::hex << c;
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(Accents, BelowRuleAgreesWithTheUnicodeData) {
    std::ifstream in("/usr/share/unicode/UnicodeData.txt");
    if (!in) GTEST_SKIP() << "no UnicodeData.txt";
    std::vector<char32_t> marks(accent_table_chars().begin(), accent_table_chars().end());
    marks.push_back(0x0323);
    marks.push_back(0x0332);
    std::map<char32_t, int> classes;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t a = line.find(';'), b = line.find(';', a + 1), c = line.find(';', b + 1);
        const char32_t code = static_cast<char32_t>(std::stoul(line.substr(0, a), nullptr, 16));
        if (std::find(marks.begin(), marks.end(), code) != marks.end())
            classes[code] = std::stoi(line.substr(c + 1, line.find(';', c + 1) - c - 1));
    }
    ASSERT_EQ(classes.size(), marks.size());
    for (const auto& [code, cls] : classes)
        EXPECT_EQ(math_accent_is_below(code), cls == 220) << std::hex << uint32_t(code) << " " << std::dec << cls;
    EXPECT_TRUE(math_accent_is_below(0x0332));
    // The bottom brackets have class 0 but go below all the same; the top
    // ones do not.
    for (char32_t c : {0x23B5, 0x23DD, 0x23DF, 0x23E1}) EXPECT_TRUE(math_accent_is_below(c)) << std::hex << uint32_t(c);
    for (char32_t c : {0x23B4, 0x23DC, 0x23DE, 0x23E0}) EXPECT_FALSE(math_accent_is_below(c)) << std::hex << uint32_t(c);
}

// The "dtls" feature in effect where the base was resolved.
bool base_has_dtls(const MathItem& accent) {
    const MathItem& base = *accent.component()->get<AccentPayload>()->base;
    bool found = false;
    style_for_each_font_feature(base.component()->styles, [&](const FontFeature& f) {
        if (f.tag.view() == "dtls" && f.value == 1) found = true;
    });
    return found;
}

TEST(Accents, TopAccentBaseIsCrampedAndDotlessByDefault) {
    const struct {
        const char* markup;
        bool cramped;
        bool dtls;
    } cases[] = {
        {"$hat(i)$", true, true},
        {"$accent(i, \"^\", dotless: #true)$", true, true},
        {"$accent(i, \"^\", dotless: #false)$", true, false},
        {"#set math.accent(dotless: false)\n$hat(i)$", true, false},
        {"#set math.accent(dotless: false)\n$hat(i, dotless: #true)$", true, true},
        {"$accent(i, \"\\u{332}\")$", false, false},
        {"$accent(i, \"\\u{23DF}\")$", false, false},
    };
    for (const auto& c : cases) {
        Resolving t(c.markup);
        const SourceResult<MathItem> item = resolve_item(t.resolver, t.body(), t.chain());
        ASSERT_TRUE(item) << c.markup;
        const AccentPayload* accent = item.value().component()->get<AccentPayload>();
        ASSERT_TRUE(accent) << c.markup;
        EXPECT_EQ(accent->below, !c.cramped) << c.markup;
        EXPECT_EQ(accent->base->component()->header.cramped, c.cramped) << c.markup;
        EXPECT_EQ(base_has_dtls(item.value()), c.dtls) << c.markup;
        // The mark itself is resolved under the element's own chain.
        EXPECT_FALSE(accent->accent->component()->header.cramped) << c.markup;
    }
    // Both base lists are built once.
    EXPECT_EQ(&math_top_accent_base_styles(true), &math_top_accent_base_styles(true));
    EXPECT_EQ(math_top_accent_base_styles(false).size(), 1u);
    EXPECT_EQ(math_top_accent_base_styles(true).size(), 2u);
}

TEST(Decorations, AnErrorInAnyPartPushesNothing) {
    using Resolve = SourceResult<std::monostate> (*)(MathResolver&, const Content&, StyleChain);
    const struct {
        const char* markup;
        Resolve resolve;
    } cases[] = {
        {"$underbrace(a, sqrt(b))$", resolve_annotation}, {"$overshell(sqrt(a), b)$", resolve_annotation},
        {"$hat(sqrt(a))$", resolve_accent},               {"$accent(sqrt(a), \"\\u{332}\")$", resolve_accent},
        {"$underline(sqrt(a))$", resolve_underline},      {"$cancel(sqrt(a))$", resolve_cancel},
    };
    for (const auto& c : cases) {
        Resolving t(std::string(kFailingRoot) + c.markup);
        t.resolver.working.emplace_back(MathItem(MathSpace{}));
        const SourceResult<std::monostate> done = c.resolve(t.resolver, t.body(), t.chain());
        ASSERT_FALSE(done) << c.markup;
        EXPECT_NE(done.error()[0].message.view().find("show rule depth"), std::string_view::npos) << c.markup;
        ASSERT_EQ(t.resolver.working.size(), 1u) << c.markup;
        EXPECT_TRUE(std::get<MathItem>(t.resolver.working[0]).is_space()) << c.markup;
    }
}

// Lines and cancels carry the element's span; accents and annotations,
// whose items the element does not make alone, a detached one.
TEST(Decorations, HeaderSpans) {
    Resolving t("$underline(x) cancel(y) hat(z) overbrace(w, v) underbrace(u)$");
    const SourceResult<MathItem> item = resolve_item(t.resolver, t.body(), t.chain());
    ASSERT_TRUE(item);
    const MathItemList& items = item.value().component()->get<GroupPayload>()->items;
    ASSERT_EQ(items.size(), 5u);
    const MathKind kinds[] = {MathKind::Line, MathKind::Cancel, MathKind::Accent, MathKind::Scripts, MathKind::Accent};
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MathComponent& c = *items[i].component();
        EXPECT_EQ(c.kind(), kinds[i]) << i;
        EXPECT_EQ(c.header.span.is_detached(), i >= 2) << i;
    }
}

// The completed stroke: the fold made absolute at the text size, then the
// parts left from the text fill at 1pt with a miter limit of 4.
TEST(Decorations, CancelStrokeIsCompletedFromTheTextFill) {
    Resolving t("#set text(size: 10pt, fill: blue)\n"
                "#set math.cancel(stroke: (dash: (1pt, 0.5em), cap: \"round\"))\n$#math.cancel([x], stroke: (miter-limit: 2))$");
    const SourceResult<MathItem> item = resolve_item(t.resolver, t.body(), t.chain());
    ASSERT_TRUE(item);
    const CancelPayload* cancel = item.value().component()->get<CancelPayload>();
    ASSERT_TRUE(cancel);
    const FixedStroke& s = cancel->stroke;
    EXPECT_EQ(s.paint, style_get_fill(t.chain()));
    EXPECT_NEAR(s.thickness.to_pt(), 0.5, 1e-9);
    EXPECT_EQ(s.cap, LineCap::Round);
    EXPECT_EQ(s.join, LineJoin::Miter);
    EXPECT_EQ(s.miter_limit.get(), 2.0);
    ASSERT_TRUE(s.dash);
    ASSERT_EQ(s.dash->array.size(), 2u);
    EXPECT_NEAR(s.dash->array[0].length.to_pt(), 1.0, 1e-9);
    EXPECT_NEAR(s.dash->array[1].length.to_pt(), 5.0, 1e-9);
    EXPECT_NEAR(cancel->length.abs.to_pt(), 3.0, 1e-9);
}

const PropertyValue* fake_mathml(const Content& content, StyleChain) {
    static const PropertyValue inner = PropertyValue::of<Content>(symbol_content_new(Str("y")));
    return content_is<HtmlElem>(content) ? &inner : nullptr;
}

TEST(MathMl, TheInnerContentIsResolvedForHtmlOnly) {
    Resolving t("$x$");
    Routines routines = t.session.engine().routines();
    routines.html_elem_tag_in_set = &fake_mathml;
    Library library = t.session.engine().library.get();
    library.routines = &routines;
    const HashSlot128 slot;
    Engine& e = t.session.engine();
    Engine engine{e.world, LibraryRef(library, slot), e.introspector, e.traced, e.sink, Route()};
    const Content elem = content_new<HtmlElem>({Str("mi")});
    EXPECT_FALSE(math_mathml_query(e, elem, t.chain()).is_mathml); // the landed routine knows no MathML yet
    MathMlQuery q = math_mathml_query(engine, elem, t.chain());
    ASSERT_TRUE(q.is_mathml);
    ASSERT_TRUE(q.inner);
    // Other HTML elements and other content are not MathML.
    EXPECT_FALSE(math_mathml_query(engine, content_new<HtmlElem>({Str("span")}), t.chain()).is_mathml);
    EXPECT_FALSE(math_mathml_query(engine, symbol_content_new(Str("x")), t.chain()).is_mathml);
    for (Target target : {Target::Paged, Target::Html}) {
        Styles& set = t.session.arenas().styles.emplace_back();
        set.push_back(StyleEntry(Property{&TargetElem::kElement, 0, PropertyValue::of(target), Span::detached()}));
        MathResolver r(engine, Locator{}, t.session.arenas());
        ASSERT_TRUE(resolve_mathml_element(r, elem, q.inner, r.extend(t.chain(), set)));
        ASSERT_EQ(r.working.size(), 1u);
        const MathComponent* c = std::get<MathItem>(r.working[0]).component();
        const MathMlElementPayload* p = c->get<MathMlElementPayload>();
        ASSERT_TRUE(p);
        EXPECT_EQ(bool(p->inner), target == Target::Html);
        if (p->inner) {
            EXPECT_EQ(math_item_dump(*p->inner), "Glyph \"𝑦\" class=alphabetic\n");
        }
    }
}

// Sized groups, `mid` and attachments resolve their bodies without passing
// `resolve_item`; deep nesting of each still runs on an ordinary thread.
TEST(ResolveItem, DeepGroupsMidsAndAttachmentsResolve) {
    Resolving t("$x$");
    const std::optional<Rel> half = Rel{Ratio::of(0.5), {}};
    using Wrap = std::function<Content(Content)>;
    const Wrap wraps[] = {
        [&](Content c) { return content_new<LrElem>({half, std::move(c)}); },
        [](Content c) { return content_new<MidElem>({std::move(c)}); },
        [](Content c) {
            AttachElem::Fields f{std::move(c), {}, {}, {}, {}, {}, {}};
            f.t = std::optional<Content>(symbol_content_new(Str("1")));
            return content_new<AttachElem>(std::move(f));
        },
    };
    for (const Wrap& wrap : wraps) {
        Content body = symbol_content_new(Str("x"));
        for (int i = 0; i < 10000; ++i) body = wrap(std::move(body));
        const Content& kept = t.session.arenas().content.emplace_back(std::move(body));
        bool ok = false;
        std::thread worker([&] { ok = bool(resolve_item(t.resolver, kept, t.chain())); });
        worker.join();
        EXPECT_TRUE(ok);
    }
}

TEST(ResolveItem, DeepClassNestingResolvesAndDropsOnAnOrdinaryThread) {
    Resolving t("$x$");
    Content body = symbol_content_new(Str("x"));
    for (int i = 0; i < 10000; ++i) body = content_new<ClassElem>({MathClass::Normal, std::move(body)});
    const Content& kept = t.session.arenas().content.emplace_back(std::move(body));
    bool ok = false;
    std::thread worker([&] {
        SourceResult<MathItem> item = resolve_item(t.resolver, kept, t.chain());
        ok = bool(item);
    });
    worker.join();
    EXPECT_TRUE(ok);
    // A deep chain of nested items, built directly, drops without recursion.
    std::thread dropper([] {
        MathItem item = atom(C::Normal);
        for (int i = 0; i < 100000; ++i)
            item = math_component(MathHeader{}, LinePayload{math_item_box(std::move(item)), false}, StyleChain());
    });
    dropper.join();
}

} // namespace
} // namespace glyve
