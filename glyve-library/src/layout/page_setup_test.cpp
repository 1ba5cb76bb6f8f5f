// Page setup: the paper catalogue against rules that regenerate it, margin
// and bleed casts with their folding and read-back, and the page breaks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/layout/margin.hpp"
#include "glyve-library/src/layout/page.hpp"
#include "glyve-library/src/layout/pagebreak.hpp"
#include "glyve-library/src/layout/paper.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::page_setup_test {
namespace {

using test::dict;

// Uses a non-fatal check because a function that returns a value cannot use the ASSERT macros. An
// unknown name yields a value-initialised Paper with zero sizes, so the caller's own comparisons
// fail instead of an empty optional being read.
Paper paper(std::string_view name) {
    const std::optional<Paper> p = paper_by_name(name);
    EXPECT_TRUE(p) << name;
    return p.value_or(Paper{});
}

// A series halves the long side (rounded down) from one size to the next,
// the old short side becoming the long one. `w` × `h` is size `start`.
void expect_series(std::string_view prefix, int start, double w, double h, int first, int last) {
    // The seed size only starts the computation and is not compared with the catalogue. From a0 at
    // 841 × 1189, the first pass gives floor(594.5) = 594 as the new width and 841 as the new
    // height, which is a1.
    for (int i = start + 1; i <= last; ++i) {
        // Must be taken before `h` is overwritten by the next line.
        const double half = std::floor(h / 2);
        h = w;
        w = half;
        // Sizes below `first` still have to be computed, since each one derives from the one
        // before. For iso-c the steps are 648 × 917, then 458 × 648, and only the third, 324 ×
        // 458, is looked up as iso-c3.
        if (i < first) continue;
        const Paper p = paper(std::string(prefix) + std::to_string(i));
        // Exact comparison is sound here because both sides are whole millimetres, which doubles
        // hold exactly.
        EXPECT_EQ(p.width, w) << prefix << i;
        EXPECT_EQ(p.height, h) << prefix << i;
    }
}

TEST(Paper, SeriesFollowTheirHalvingRule) {
    expect_series("a", 0, 841, 1189, 1, 11);
    expect_series("iso-b", 0, 1000, 1414, 1, 8);
    expect_series("iso-c", 0, 917, 1297, 3, 8);
    // The din-d series is seeded at size 2, so the first step already lands on d3: floor(545 / 2)
    // = 272 by 385.
    expect_series("din-d", 2, 385, 545, 3, 8);
    expect_series("jis-b", 0, 1030, 1456, 1, 11);
}

TEST(Paper, InchSizesAndRawUnits) {
    const struct {
        const char* name;
        double w, h;
    } inches[] = {{"us-letter", 8.5, 11},     {"us-legal", 8.5, 14},         {"us-tabloid", 11, 17},
                  {"us-ledger", 17, 11},      {"us-executive", 7.25, 10.5},  {"us-statement", 5.5, 8.5},
                  {"us-digest", 5.5, 8.5},    {"us-oficio", 8.5, 13.4},      {"us-gov-letter", 8, 10.5},
                  {"us-gov-legal", 8.5, 13},  {"us-foolscap-folio", 8.5, 13.5}, {"us-business-card", 3.5, 2},
                  {"us-trade", 6, 9},         {"uk-brief", 16, 13.5},        {"uk-draft", 10, 16},
                  {"uk-foolscap", 8, 13},     {"uk-quarto", 8, 10},          {"uk-crown", 20, 15}};
    for (const auto& row : inches) {
        const Paper p = paper(row.name);
        // The product with 25.4 is rounded in binary and need not equal the decimal literal in the
        // catalogue, hence a tolerance: 7.25 × 25.4 should be 184.15 for us-executive.
        EXPECT_NEAR(p.width, row.w * 25.4, 1e-9) << row.name;
        EXPECT_NEAR(p.height, row.h * 25.4, 1e-9) << row.name;
    }
    // 297 × 9 / 16 is 167.0625, which a double holds exactly, so equality can be asked for.
    EXPECT_EQ(paper("presentation-16-9").height, 167.0625);
    // Raw lengths keep fractions: 167.0625 × 360 = 60142.5 would fail here if the conversion
    // rounded to whole units. The a4 values below are 210 × 360 and 297 × 360.
    EXPECT_EQ(paper("presentation-16-9").height_abs().raw.get(), 60142.5);
    EXPECT_EQ(paper("a4").width_abs().raw.get(), 75600);
    EXPECT_EQ(paper("a4").height_abs().raw.get(), 106920);
    EXPECT_EQ(paper_catalogue().size(), 107u);
}

TEST(Paper, NamesMatchByteForByteWithoutAllocating) {
    // Each entry misses a real name by one kind of difference: letter case, a leading or trailing
    // blank, a dropped prefix, an underscore for a hyphen, or a missing accent.
    for (const char* bad : {"A4", " a4", "a4 ", "letter", "us_letter", "fr-jesus"}) {
        EXPECT_FALSE(paper_by_name(bad)) << bad;
    }
    // Taken after the failing lookups so that the count covers just the two below. One of those
    // has a multi-byte letter, and the other is the last entry, which makes the lookup walk the
    // whole table.
    const testing::AllocationCount count;
    EXPECT_TRUE(paper_by_name("fr-jésus"));
    EXPECT_TRUE(paper_by_name("presentation-4-3"));
    EXPECT_EQ(count.since(), 0u);
}

TEST(Paper, CastInfoListsEveryEntryWithItsSize) {
    const CastInfo& info = paper_cast_info();
    ASSERT_EQ(info.members().size(), 107u);
    // The alternatives must keep the catalogue's order, so the first, the last and the last but
    // one are pinned by index.
    EXPECT_EQ(info.members()[0].value().str().view(), "a0");
    EXPECT_EQ(info.members()[106].value().str().view(), "presentation-4-3");
    EXPECT_EQ(info.members()[0].docs(), "A paper that is\n841.0\n×\n1189.0\nmillimeters in size.");
    EXPECT_EQ(info.members()[105].docs(), "A paper that is\n297.0\n×\n167.0625\nmillimeters in size.");
    // us-statement and us-digest share one text.
    const auto index = [](std::string_view name) {
        // Finds an entry's position, which is also its position among the cast alternatives. An
        // unknown name gives 0, the position of a0.
        for (std::size_t i = 0; i < paper_catalogue().size(); ++i)
            if (paper_catalogue()[i].name == name) return i;
        return std::size_t{0};
    };
    // Compares addresses, not characters: equal text in two separate buffers would fail.
    EXPECT_EQ(info.members()[index("us-statement")].docs().data(), info.members()[index("us-digest")].docs().data());

    // A string outside the catalogue and a value of another kind end in the same cast error. The
    // first 20 characters checked below reach just past the comma after "a1", which shows that the
    // list starts in catalogue order.
    const HintedResult<Paper> bad = paper_from_value(Value(Str("letter")));
    ASSERT_FALSE(bad);
    const std::string message = bad.error()[0].to_string();
    EXPECT_EQ(message.substr(0, 20), "expected \"a0\", \"a1\",");
    EXPECT_NE(message.find("or \"presentation-4-3\""), std::string::npos);
    const HintedResult<Paper> number = paper_from_value(Value::integer(4));
    ASSERT_FALSE(number);
    EXPECT_NE(number.error()[0].to_string().find("found integer"), std::string::npos);
}

// An inch is 2.54 cm or 72 pt, so cm(2.54) is 72 pt. The em part is zero, leaving a purely
// absolute length.
Value cm(double v) { return Value(Length{Abs::pt(v * 72 / 2.54), Em::zero()}); }
Value mm(double v) { return cm(v / 10); }

// Puts each margin in a style list of its own, chains the lists from outermost to innermost, and
// returns the folded result as text. FlushElem declares no fields, so its field id 0 serves here
// merely as a key that the write and the read agree on.
std::string margin_read(std::initializer_list<Value> outer_to_inner) {
    std::vector<Styles> lists;
    for (const Value& v : outer_to_inner) {
        Styles list;
        list.push_back(StyleEntry(Style(
            Property{&FlushElem::kElement, 0, PropertyValue::of(cast_margin(v).value()), Span::detached()})));
        lists.push_back(std::move(list));
    }
    // Sized up front because each link stores the address of the one before it. Growing the vector
    // during the loop could move the links and leave those pointers dangling.
    std::vector<StyleChain> links(lists.size());
    // The first list is the outermost and has no parent; the last becomes the innermost link,
    // where the read below starts.
    for (std::size_t i = 0; i < lists.size(); ++i) links[i] = StyleChain(lists[i], i ? &links[i - 1] : nullptr);
    const Smart<PageMargin> got =
        style_get_folded(links.back(), FlushElem::kElement, 0, Smart<PageMargin>::auto_());
    return repr_value(margin_into_value(got)).to_string();
}

std::string repr(Value v) { return repr_value(v).to_string(); }
// The form in which a plain length reads back: a relative length with a zero ratio.
Value rel_cm(double v) { return Value(Rel{Ratio::zero(), Length{Abs::pt(v * 72 / 2.54), Em::zero()}}); }

TEST(Margin, CastsAndReadsBack) {
    // One value for all sides reads back as one value, while a dictionary reads back with just the
    // sides that ended up set. A specific key beats a general one: `rest` 1 cm with `top` 2 cm
    // leaves top at 2 cm and the other three at 1 cm, and `x` beside `inside` fills only the
    // outside. An empty dictionary stays empty.
    const struct {
        Value given;
        Value expected;
    } rows[] = {
        {cm(2), rel_cm(2)},
        {test::ratio(0.1), test::rel(0.1, 0)},
        {Value::auto_(), Value::auto_()},
        {dict({{"x", cm(1)}, {"y", cm(2)}}),
         dict({{"top", rel_cm(2)}, {"bottom", rel_cm(2)}, {"left", rel_cm(1)}, {"right", rel_cm(1)}})},
        {dict({{"rest", cm(1)}, {"top", cm(2)}}),
         dict({{"top", rel_cm(2)}, {"bottom", rel_cm(1)}, {"left", rel_cm(1)}, {"right", rel_cm(1)}})},
        {dict({{"inside", cm(2)}, {"outside", cm(1)}}), dict({{"inside", rel_cm(2)}, {"outside", rel_cm(1)}})},
        {dict({{"inside", cm(2)}, {"x", cm(1)}}), dict({{"inside", rel_cm(2)}, {"outside", rel_cm(1)}})},
        {dict({{"top", Value::auto_()}}), dict({{"top", Value::auto_()}})},
        {dict({}), dict({})},
    };
    for (const auto& row : rows) {
        const HintedResult<Smart<PageMargin>> m = cast_margin(row.given);
        // Fatal, because the next line dereferences the result.
        ASSERT_TRUE(m) << repr(row.given);
        EXPECT_EQ(repr(margin_into_value(*m)), repr(row.expected)) << repr(row.given);
    }
    // The rows compare printed text only, so the kind is checked separately: a plain length comes
    // back as Relative, not as a length.
    EXPECT_TRUE(margin_into_value(*cast_margin(cm(2))).is(ValueKind::Relative));
}

TEST(Margin, FailuresInTheirOrder) {
    const char* const exclusive = "`inside` and `outside` are mutually exclusive with `left` and `right`";
    // The third row has two faults and expects the one about mixed sides, so that check has to win
    // over the unknown key `foo`. The fourth row, without the mix, gets the unknown key reported
    // along with the valid ones.
    const struct {
        Value given;
        std::string error;
    } rows[] = {
        {dict({{"left", cm(1)}, {"inside", cm(2)}}), exclusive},
        {dict({{"right", cm(1)}, {"outside", cm(1)}}), exclusive},
        {dict({{"left", cm(1)}, {"inside", cm(2)}, {"foo", test::pt(1)}}), exclusive},
        {dict({{"inside", cm(1)}, {"foo", test::pt(2)}}),
         "unexpected key \"foo\", valid keys are \"left\", \"top\", \"right\", \"bottom\", \"outside\", \"inside\", "
         "\"x\", \"y\", and \"rest\""},
        {dict({{"top", Value::none()}}), "expected relative length or auto, found none"},
        {Value(Str("x")), "expected relative length, auto, or dictionary, found string"},
    };
    for (const auto& row : rows) {
        const HintedResult<Smart<PageMargin>> m = cast_margin(row.given);
        ASSERT_FALSE(m) << repr(row.given);
        EXPECT_EQ(m.error()[0].to_string(), row.error) << repr(row.given);
    }
    // Unlike a margin, a bleed accepts auto neither as a whole nor for a single side, and the two
    // messages differ in whether a dictionary is offered.
    EXPECT_EQ(cast_bleed(Value::auto_()).error()[0].to_string(),
              "expected relative length or dictionary, found auto");
    EXPECT_EQ(cast_bleed(dict({{"top", Value::auto_()}})).error()[0].to_string(),
              "expected relative length, found auto");
}

TEST(Margin, FoldsSideBySidePastAnOuterAuto) {
    // Arguments run from outer to inner. Sides set at different levels combine, so the inner `top`
    // joins the left and right that came from the outer `x`.
    EXPECT_EQ(margin_read({dict({{"x", cm(1)}}), dict({{"top", cm(2)}})}),
              repr(dict({{"top", rel_cm(2)}, {"left", rel_cm(1)}, {"right", rel_cm(1)}})));
    // An auto between two dictionaries does not erase the left side set further out; it decides
    // the result only when it is innermost, as in the next check.
    EXPECT_EQ(margin_read({dict({{"left", cm(1)}}), Value::auto_(), dict({{"top", cm(1)}})}),
              repr(dict({{"top", rel_cm(1)}, {"left", rel_cm(1)}})));
    EXPECT_EQ(margin_read({dict({{"left", cm(1)}}), Value::auto_()}), "auto");
    // The innermost flag wins even unset: inside and outside become left and right.
    EXPECT_EQ(margin_read({dict({{"inside", cm(2)}, {"outside", cm(1)}}), dict({{"top", cm(3)}})}),
              repr(dict({{"top", rel_cm(3)}, {"left", rel_cm(2)}, {"right", rel_cm(1)}})));
}

TEST(Bleed, CastsAndReadsBackWhole) {
    // A single length comes back as one relative length and is not spread into four sides, whereas
    // a bleed with nothing set reads back as the empty dictionary.
    EXPECT_EQ(repr(bleed_into_value(*cast_bleed(mm(5)))), repr(Value(Rel{Ratio::zero(), Length{Abs::pt(5 * 72 / 25.4), Em::zero()}})));
    EXPECT_EQ(repr(bleed_into_value(PageBleed{})), "(:)");
}

// Returns the result unopened so that tests can look at a failed construction as well; the helper
// below it unwraps and is for arguments known to be valid.
SourceResult<Content> pagebreak_made(std::initializer_list<std::pair<std::string_view, Value>> named) {
    testing::TestEngine t;
    Args args;
    for (const auto& [name, value] : named) args.items.push_back(arg_named(name, value));
    return PagebreakElem::kElement.construct(t.engine, args);
}
Content pagebreak(std::initializer_list<std::pair<std::string_view, Value>> named) {
    return pagebreak_made(named).value();
}

TEST(Pagebreak, FieldsDebugAndSharedInstances) {
    const Content plain = pagebreak({});
    const ElementField& weak = PagebreakElem::kElement.fields[0];
    const ElementField& to = PagebreakElem::kElement.fields[1];
    // A field that was not given counts as absent, yet reading it through an empty style chain
    // still yields the default: false for `weak`, none for `to`.
    EXPECT_FALSE(weak.has(plain));
    EXPECT_EQ(repr(*weak.get_with_styles(plain, StyleChain())), "false");
    EXPECT_EQ(repr(*to.get_with_styles(plain, StyleChain())), "none");
    // `boundary` is a member of the element's data but not a declared field, so lookup by name
    // finds nothing and the field count stays at two.
    EXPECT_FALSE(PagebreakElem::kElement.field_id("boundary"));
    EXPECT_EQ(PagebreakElem::kElement.fields.size(), 2u);

    // Giving `to: none` differs from leaving it out: the outer optional is filled and the inner
    // one is empty, so the field counts as set.
    const Content explicit_none = pagebreak({{"to", Value::none()}});
    EXPECT_TRUE(to.has(explicit_none));
    EXPECT_EQ(repr(*to.get(explicit_none)), "none");

    DebugFormatter d;
    // The nested Some shows both optional layers of `to`. The debug text also prints `boundary`,
    // which markup cannot reach.
    debug_content(pagebreak({{"weak", Value::boolean(true)}, {"to", Value(Str("odd"))}}), d);
    EXPECT_EQ(d.text(), "PagebreakElem { weak: Some(true), to: Some(Some(Odd)), boundary: None }");

    const SourceResult<Content> bad = pagebreak_made({{"to", Value(Str("Odd"))}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().front().message.to_string(), "expected \"even\", \"odd\", or none");

    // Repeated calls must return the very same object, not an equal copy.
    EXPECT_EQ(&pagebreak_shared_weak(), &pagebreak_shared_weak());
    EXPECT_TRUE(content_fields<PagebreakElem>(pagebreak_shared_boundary()).boundary.value_or(false));
    EXPECT_FALSE(content_fields<PagebreakElem>(pagebreak_shared_weak()).boundary);
}

TEST(Pagebreak, SetRulesAndFlush) {
    testing::TestEngine t;
    Args weak;
    weak.items.push_back(arg_named("weak", Value::boolean(true)));
    // A set rule holds one entry per argument given, and with no arguments it succeeds with an
    // empty list.
    EXPECT_EQ(PagebreakElem::kElement.set(t.engine, weak)->size(), 1u);
    Args none;
    EXPECT_TRUE(PagebreakElem::kElement.set(t.engine, none)->empty());

    Args extra;
    extra.items.push_back(arg_positional(Value::integer(1)));
    const SourceResult<Content> flush = FlushElem::kElement.construct(t.engine, extra);
    ASSERT_TRUE(flush);
    // The positional integer is still there after construction: flush consumes nothing and does
    // not report it. The hash below equals that of a flush built without arguments.
    EXPECT_EQ(extra.items.size(), 1u);
    EXPECT_EQ(content_data_hash(*flush), content_data_hash(FlushElem::kElement.construct(t.engine, none).value()));
}

Args page_args(std::initializer_list<Value> positional, std::initializer_list<std::pair<std::string_view, Value>> named) {
    Args args;
    for (const Value& v : positional) args.items.push_back(arg_positional(v));
    for (const auto& [name, value] : named) args.items.push_back(arg_named(name, value));
    return args;
}

// Lists the field names in the order of the style entries, so the tests can check that order as
// well as the set.
std::vector<std::string> page_fields_of(const Styles& styles) {
    std::vector<std::string> out;
    for (const StyleEntry& e : styles) out.emplace_back(element_field_name(PageElem::kElement, e.style.property().field_id));
    return out;
}

TEST(PageSet, PaperByNameOrPositionAndTheFieldOrder) {
    testing::TestEngine t;
    // `args` is a copy for each round because the set rule removes what it reads; the last check
    // in the loop relies on that.
    for (Args args : {page_args({Value(Str("a4"))}, {}), page_args({}, {{"paper", Value(Str("a4"))}})}) {
        const Styles styles = PageElem::kElement.set(t.engine, args).value();
        EXPECT_EQ(page_fields_of(styles), (std::vector<std::string>{"width", "height"}));
        // Field 1 holds the width: a4 is 210 mm, and 210 × 360 = 75600 raw units.
        EXPECT_EQ(repr(*PageElem::kElement.fields[1].get_from_styles(StyleChain(styles, nullptr))),
                  repr(Value(Length{Abs::from_raw(75600), Em::zero()})));
        EXPECT_TRUE(args.items.empty());
    }
    // The named arguments are deliberately out of order: footer, header, margin go in, and margin,
    // header, footer come out after the width and height from the paper.
    Args preamble = page_args({Value(Str("us-letter"))}, {{"footer", Value::none()},
                                                           {"header", Value(test::text("x"))},
                                                           {"margin", mm(22)}});
    const Styles styles = PageElem::kElement.set(t.engine, preamble).value();
    EXPECT_EQ(page_fields_of(styles), (std::vector<std::string>{"width", "height", "margin", "header", "footer"}));
    // `paper` is a shorthand that turns into width and height, so it has no field id, and neither
    // does `body`.
    EXPECT_FALSE(PageElem::kElement.field_id("paper"));
    EXPECT_FALSE(PageElem::kElement.field_id("body"));
    EXPECT_EQ(PageElem::kElement.field_id("number-align"), std::optional<uint8_t>(11));
    EXPECT_EQ(PageElem::kElement.fields.size(), 19u);
}

TEST(PageConstruct, BodyBetweenTheSharedBreaks) {
    testing::TestEngine t;
    // The second round shows that the shared breaks are reused and survive the destruction of the
    // first page content.
    for (int round = 0; round < 2; ++round) {
        Args args = page_args({Value(test::text("x"))}, {});
        const Content made = PageElem::kElement.construct(t.engine, args).value();
        ASSERT_TRUE(content_is<SequenceElem>(made));
        const ContentList& children = content_fields<SequenceElem>(made).children;
        ASSERT_EQ(children.size(), 4u);
        // Checks identity of the underlying block, which an equal but newly built break would not
        // pass. The body in the middle is compared by content instead.
        EXPECT_TRUE(children[0].shares_block_with(pagebreak_shared_weak()));
        EXPECT_TRUE(content_is<FlushElem>(children[1]));
        EXPECT_TRUE(content_eq(children[2], test::text("x")));
        EXPECT_TRUE(children[3].shares_block_with(pagebreak_shared_boundary()));
    }
    // A single page property makes the result a styled element carrying it, where the bare body
    // above gave a plain sequence.
    Args sized = page_args({Value(test::text("x"))}, {{"width", cm(5)}});
    const Content styled = PageElem::kElement.construct(t.engine, sized).value();
    ASSERT_TRUE(content_is<StyledElem>(styled));
    EXPECT_EQ(page_fields_of(content_fields<StyledElem>(styled).styles), (std::vector<std::string>{"width"}));

    // With two positional arguments, the string naming a paper is taken as the size and the text
    // after it as the body.
    Args a6 = page_args({Value(Str("a6")), Value(test::text("x"))}, {{"margin", cm(1)}});
    const Content paper_first = PageElem::kElement.construct(t.engine, a6).value();
    EXPECT_EQ(page_fields_of(content_fields<StyledElem>(paper_first).styles),
              (std::vector<std::string>{"width", "height", "margin"}));
    EXPECT_TRUE(a6.items.empty());

    Args empty;
    const SourceResult<Content> missing = PageElem::kElement.construct(t.engine, empty);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().front().message.view(), "missing argument: body");
}

} // namespace
} // namespace glyve::page_setup_test
