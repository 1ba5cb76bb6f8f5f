/*
 * Pins down when two values are equal under value_eq, what hash_value128 writes for them, and
 * where the two deliberately disagree. Simple pairs go through one table; values that must be
 * built in steps, or whose cached digest matters, have their own tests. Checks of cast_info_eq and
 * of the colour conversions stand between the equality and the hashing tests. The hashing tests
 * either spell out the expected stream through by_hand or compare digests of values built
 * separately, so that agreement cannot come from a shared object.
 */
#include "glyve-library/src/foundations/equality.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/dir.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/test_values.hpp"

namespace glyve {
namespace {

using namespace glyve::test;

// Functions made from the same descriptor are equal and functions made from these two are not.
// Namespace scope keeps both alive for all the tests below.
const NativeFunc kNativeA{.name = "a"};
const NativeFunc kNativeB{.name = "b"};

// The body is passed in, not created here, so that a caller decides whether two modules share it.
Value module_value(std::optional<std::string_view> name, const IntrusivePtr<ModuleBody>& body) {
    std::optional<Str> n;
    if (name) n = Str(*name);
    return Value(Module(std::move(n), body));
}

// Each call allocates a new body with the same single binding, which gives the table two modules
// with equal contents but separate bodies.
IntrusivePtr<ModuleBody> module_body() {
    Scope scope;
    (void)scope.map_mut().insert(Str("x"), Binding(i(1), Span::detached()));
    return make_counted<ModuleBody>(std::move(scope), content_empty_static(), std::nullopt);
}

TEST(ValueEq, Table) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Kept in a variable because the module rows need one body shared by both sides; the row with
    // a separate body calls module_body again.
    const auto body = module_body();
    // Reaches the integer type through a value, where the rows use the kind. Equality of types is
    // by address, so both ways must lead to the same descriptor.
    const Value type_elsewhere(value_type(i(7)));
    // One comparison: two operands, the expected answer, and a text that names the row when it
    // fails.
    struct Row {
        Value a, b;
        bool equal;
        const char* what;
    };
    // The colour rows rest on 8-bit steps: luma 0.5 is 127.5 and rounds to 128, 0.5015 is about
    // 127.9 and gives 128 too, while 0.51 gives 130. For RGB, 0.501 is about 127.8 and so also
    // shares step 128 with 0.5. Several pairs are chosen to be equal but built differently, such
    // as decimals of another scale or dictionaries in another order.
    const Row rows[] = {
        {i(1), f(1.0), true, "int and float"},
        {f(1.0), i(1), true, "float and int"},
        {i(1), dec(1, 0), true, "int and decimal"},
        {dec(100, 2), i(1), true, "decimal 1.00 and int"},
        {dec(10, 1), dec(100, 2), true, "1.0 and 1.00"},
        {f(1.0), dec(1, 0), false, "a float never equals a decimal"},
        {i(2), f(2.5), false, "int and another float"},
        {f(nan), f(nan), false, "NaN"},
        {f(0.0), f(-0.0), true, "signed zeros"},
        {pt(0), rel(0, 0), true, "0pt and 0% + 0pt"},
        {pt(10), rel(0, 10), true, "10pt and 0% + 10pt"},
        {pt(10), rel(0.01, 10), false, "10pt and 1% + 10pt"},
        {ratio(0.5), rel(0.5, 0), true, "50% and 50% + 0pt"},
        {rel(0.5, 1), ratio(0.5), false, "50% + 1pt and 50%"},
        {rel(0, 0, 1), em(1), true, "0% + 1em and 1em"},
        {pt(1), em(1), false, "points and ems"},
        {ver({1, 2}), ver({1, 2, 0}), true, "trailing zero"},
        {ver({1, 2}), ver({1, 2, 1}), false, "another patch"},
        {dict({{"a", i(1)}, {"b", i(2)}}), dict({{"b", i(2)}, {"a", i(1)}}), true, "dictionary order"},
        {dict({{"a", i(1)}, {"b", i(2)}}), dict({{"a", i(1)}, {"c", i(2)}}), false, "a missing key"},
        {arr({i(1), s("x")}), arr({f(1.0), s("x")}), true, "items by value_eq"},
        {arr({i(1), i(2)}), arr({i(2), i(1)}), false, "item order"},
        {color(ProcessColor::luma(0.5f)), color(ProcessColor::luma(0.5f, 0.5f)), true, "luma ignores alpha"},
        {color(ProcessColor::luma(0.5f)), color(ProcessColor::luma(0.5015f)), true, "same 8-bit luma step"},
        {color(ProcessColor::luma(0.5f)), color(ProcessColor::luma(0.51f)), false, "another luma step"},
        {color(ProcessColor::luma(0.5f)), color(ProcessColor::rgb(0.5f, 0.5f, 0.5f)), false, "luma and rgb"},
        {color(ProcessColor::rgb(0.5f, 0, 0)), color(ProcessColor::rgb(0.501f, 0, 0)), true, "same 8-bit rgb"},
        {color(ProcessColor::rgb(1, 0, 0, 0.5f)), color(ProcessColor::rgb(1, 0, 0)), false, "rgb alpha"},
        {color(ProcessColor::of(ProcessSpace::Hsl, 370, 0.5f, 0.5f, 1)),
         color(ProcessColor::of(ProcessSpace::Hsl, 10, 0.5f, 0.5f, 1)), true, "hue 370 and 10"},
        {color(ProcessColor::of(ProcessSpace::Oklch, 0.5f, 0.1f, -90, 1)),
         color(ProcessColor::of(ProcessSpace::Oklch, 0.5f, 0.1f, 270, 1)), true, "oklch hue -90 and 270"},
        {color(ProcessColor::of(ProcessSpace::Oklab, 0.5f, nan, 0, 1)),
         color(ProcessColor::of(ProcessSpace::Oklab, 0.5f, nan, 0, 1)), false, "a NaN component"},
        {args({{"", i(1)}, {"a", i(2)}}), args({{"a", i(2)}, {"", i(1)}}), true, "named items as a dictionary"},
        {args({{"", i(1)}, {"", i(2)}}), args({{"", i(2)}, {"", i(1)}}), false, "positional order"},
        {args({{"a", i(1)}, {"a", i(2)}}), args({{"a", i(2)}}), true, "the later of two names counts"},
        {args({{"a", i(1)}, {"a", i(2)}}), args({{"a", i(1)}}), false, "not the earlier"},
        {Value(value_kind_type(ValueKind::Int)), type_elsewhere, true, "a type found elsewhere"},
        {Value(value_kind_type(ValueKind::Int)), Value(value_kind_type(ValueKind::Float)), false, "another type"},
        {module_value("m", body), module_value("m", body), true, "a module's shared body"},
        {module_value("m", body), module_value(std::nullopt, body), false, "named and unnamed"},
        {module_value("m", body), module_value("m", module_body()), false, "an equal but separate body"},
        {Value(text("a")), Value(text("a")), true, "equal content"},
        {Value(text("a")), Value(text("b")), false, "other text"},
        {Value(Func::native(kNativeA)), Value(Func::native(kNativeA, span_from_range(*FileId::from_raw(1), 0, 1))), true,
         "spans take no part"},
        {Value(Func::native(kNativeA)), Value(Func::native(kNativeB)), false, "another native"},
        {Value(with(Func::native(kNativeA), args({{"", i(1)}}))), Value(with(Func::native(kNativeA), args({{"", f(1)}}))),
         true, "partial applications"},
        {Value(with(Func::native(kNativeA), args({{"", i(1)}}))), Value(with(Func::native(kNativeB), args({{"", i(1)}}))),
         false, "another inner function"},
        {dir_value(Dir::Ttb), dir_value(Dir::Ttb), true, "dynamic values"},
        {dir_value(Dir::Ttb), dir_value(Dir::Btt), false, "other directions"},
        {Value::none(), Value::auto_(), false, "none and auto"},
        {i(1), s("1"), false, "int and string"},
        {Value(Duration::from_seconds(5)), Value(Duration::from_seconds(5)), true, "durations"},
        {Value(*Datetime::date(2024, 1, 2)), Value(*Datetime::datetime(2024, 1, 2, 0, 0, 0)), false, "datetime kinds"},
        {Value(Bytes::from_vector({1, 2})), Value(Bytes::from_span(std::vector<uint8_t>{1, 2})), true, "bytes"},
        {Value(Label::intern("x")), Value(Label::intern("x")), true, "labels"},
    };
    // Operands are compared in the written order only, so a pair whose symmetry matters needs a
    // row for each direction, as integer and float have.
    for (const Row& r : rows) EXPECT_EQ(value_eq(r.a, r.b), r.equal) << r.what;
}

TEST(ValueEq, ContentIgnoresLabelsAndStyledIgnoresStyles) {
    Content a = text("a");
    // The label is set on one side only, so the comparison below fails if labels ever start to
    // count.
    content_set_label(a, Label::intern("one"));
    EXPECT_TRUE(value_eq(Value(a), Value(text("a"))));

    Styles one, two;
    // The two style maps hold different entries and are unequal as style lists; wrapped around the
    // same text they must make no difference.
    one.push_back(StyleEntry(Revocation{1}));
    two.push_back(StyleEntry(Revocation{2}));
    EXPECT_TRUE(value_eq(Value(content_styled_with_map(text("a"), one)), Value(content_styled_with_map(text("a"), two))));
}

TEST(ValueEq, ClosureEqualsItsCopyWithoutHashing) {
    const Func f = closure("f");
    // A copy keeps the identity of the original, so func_eq answers before it reaches the digests.
    const Func copy = f;
    EXPECT_TRUE(value_eq(Value(f), Value(copy)));
    // The empty cache is the evidence that no digest was computed. This has to be checked before
    // the next comparison, which fills it.
    EXPECT_FALSE(func_as_closure(f).hash.get().has_value());

    // Two closures from the same definition and captures: equal by digest.
    const Func again = closure("f");
    // Built separately, the second closure has another identity, and the comparison falls through
    // to closure_hash128.
    EXPECT_TRUE(value_eq(Value(f), Value(again)));
    // The digest now stays in the closure as a side effect of comparing it.
    EXPECT_TRUE(func_as_closure(f).hash.get().has_value());
    EXPECT_FALSE(value_eq(Value(f), Value(closure("f", "y"))));
    EXPECT_FALSE(value_eq(Value(f), Value(closure("g"))));

    // The extra binding is added before the body is wrapped into a function. Everything else
    // matches f, so the inequality shows that captured variables are part of the digest.
    auto captured = closure_body("f");
    (void)captured->captured.map_mut().insert(Str("y"), Binding(i(1), Span::detached()));
    EXPECT_FALSE(value_eq(Value(f), Value(func_closure(std::move(captured), Span::detached()))));
}

TEST(ValueEq, PluginFunctionsByModuleBytesAndName) {
    // Every call makes a new plugin body, so two results never share a plugin pointer and equality
    // has to come from the hash of the module bytes.
    auto plugin = [](std::string_view bytes, std::string_view name) {
        auto p = make_counted<PluginBody>(Bytes::from_str(Str(bytes)));
        return Value(func_plugin(make_counted<PluginFuncBody>(std::move(p), Str(name)), Span::detached()));
    };
    EXPECT_TRUE(value_eq(plugin("module", "run"), plugin("module", "run")));
    EXPECT_FALSE(value_eq(plugin("module", "run"), plugin("module", "stop")));
    // The function name is the same on both sides; the module bytes alone make the difference.
    EXPECT_FALSE(value_eq(plugin("module", "run"), plugin("other", "run")));
}

TEST(ValueEq, SymbolsByTheirVariants) {
    static const StaticSymbolVariant kList[] = {{"", "a"}, {"x", "b", "old"}};
    // A separate array with the same contents, so that equality has to come from comparing the
    // variants one by one.
    static const StaticSymbolVariant kCopy[] = {{"", "a"}, {"x", "b", "old"}};
    // Differs from the first list in one place: its second variant carries no deprecation text.
    static const StaticSymbolVariant kOther[] = {{"", "a"}, {"x", "b"}};
    // Builds a fresh record each time with the same two variants. Two results therefore never
    // share a record, and the applied modifiers are all that can differ.
    auto owned = [](std::string_view modifiers) {
        auto record = make_counted<SymbolRecord>();
        record->owned = true;
        record->owned_list.push_back(SymbolVariant{Str(""), Str("a"), std::nullopt});
        record->owned_list.push_back(SymbolVariant{Str("x"), Str("b"), Str("old")});
        record->modifiers = Str(modifiers);
        return Value(Symbol::modified(std::move(record)));
    };
    EXPECT_TRUE(value_eq(Value(Symbol::single("a")), Value(Symbol::single("a"))));
    EXPECT_TRUE(value_eq(Value(Symbol::complex(kList)), Value(Symbol::complex(kCopy))));
    EXPECT_FALSE(value_eq(Value(Symbol::complex(kList)), Value(Symbol::complex(kOther)))) << "deprecation differs";
    EXPECT_TRUE(value_eq(owned("x"), owned("x")));
    // The variant lists agree here, so the applied modifiers alone decide.
    EXPECT_FALSE(value_eq(owned("x"), owned("")));
    // The list also begins with the text "a", but a single symbol and one with variants have
    // different forms.
    EXPECT_FALSE(value_eq(Value(Symbol::single("a")), Value(Symbol::complex(kList))));
}

TEST(ValueEq, SpotColoursByColorantAndTint) {
    const auto a = ink("ink");
    EXPECT_TRUE(value_eq(Value(Color::spot(a, Scalar(0.4))), Value(Color::spot(a, Scalar(0.4)))));
    // The second colorant is made by another call with the same name, so the match comes from its
    // name and fallback.
    EXPECT_TRUE(value_eq(Value(Color::spot(a, Scalar(0.4))), Value(Color::spot(ink("ink"), Scalar(0.4)))));
    EXPECT_FALSE(value_eq(Value(Color::spot(a, Scalar(0.4))), Value(Color::spot(a, Scalar(0.5)))));
    EXPECT_FALSE(value_eq(Value(Color::spot(a, Scalar(0.4))), Value(Color::spot(ink("other"), Scalar(0.4)))));
    // Here the colorants themselves are the values, held as dynamic objects, so the result comes
    // from the object's own comparison and not from color_value_eq.
    EXPECT_TRUE(value_eq(Value(IntrusivePtr<DynObj>(a)), Value(IntrusivePtr<DynObj>(ink("ink")))));
}

// Gradients, tilings and style lists compare structurally: a copy, a value
// built separately, and one field changed.
TEST(ValueEq, GradientsStructurally) {
    const Value g(linear(90));
    // Copying the value exercises the shared-body shortcut; the next line uses a separately built
    // gradient and goes through the fields.
    EXPECT_TRUE(value_eq(g, Value(g)));
    EXPECT_TRUE(value_eq(g, Value(linear(90))));
    EXPECT_FALSE(value_eq(g, Value(linear(45))));
    // Same angle and stops, but the colours are mixed in another space.
    EXPECT_FALSE(value_eq(g, Value(linear(90, ColorSpace::Srgb))));

    // The body is copied and then altered in one field, so a failure points at that field.
    auto other_stop = make_counted<GradientBody>(linear(90).body());
    // make_mut gives this copy its own stops before the write. The second stop moves to 0.9 while
    // the number of stops stays the same, so the difference must be found by comparing stops.
    other_stop->stops.make_mut()[1].offset = Ratio::of(0.9);
    EXPECT_FALSE(value_eq(g, Value(Gradient(GradientKind::Linear, std::move(other_stop)))));
    // Anti-aliasing changes neither geometry nor colours, yet it counts for equality.
    auto no_aa = make_counted<GradientBody>(linear(90).body());
    no_aa->anti_alias = false;
    EXPECT_FALSE(value_eq(g, Value(Gradient(GradientKind::Linear, std::move(no_aa)))));
    // The same body seen as another kind is another gradient.
    EXPECT_FALSE(value_eq(g, Value(Gradient(GradientKind::Conic, make_counted<GradientBody>(linear(90).body())))));
}

TEST(ValueEq, TilingsStructurally) {
    const Value t(tiling(10, 10, 2, 0));
    EXPECT_TRUE(value_eq(t, Value(t)));
    // The second tiling is built separately, so its frame has to match by digest.
    EXPECT_TRUE(value_eq(t, Value(tiling(10, 10, 2, 0))));
    EXPECT_FALSE(value_eq(t, Value(tiling(10, 10, 3, 0))));
    auto hard = make_counted<TilingBody>(tiling(10, 10, 2, 0).body());
    // Size, spacing and offset stay as they were; the kind of the frame must reach the digest for
    // the two to differ.
    hard->frame.kind = FrameKind::Hard;
    EXPECT_FALSE(value_eq(t, Value(Tiling(std::move(hard)))));
}

TEST(ValueEq, StyleListsByEntryHashes) {
    // Each number becomes one revocation entry, so lists differ exactly where their numbers do.
    auto list = [](std::initializer_list<uint64_t> indices) {
        Styles out;
        for (uint64_t n : indices) out.push_back(StyleEntry(Revocation{n}));
        return Value::from_styles(std::move(out));
    };
    const Value a = list({1, 2});
    EXPECT_TRUE(value_eq(a, Value(a)));
    EXPECT_TRUE(value_eq(a, list({1, 2})));
    EXPECT_FALSE(value_eq(a, list({1, 3})));
    // A list is not equal to its prefix: the sizes are compared before the entries.
    EXPECT_FALSE(value_eq(a, list({1})));
}

TEST(CastInfoEq, KindsAndMembers) {
    const CastInfo len = CastInfo::of_type(value_kind_type(ValueKind::Length));
    const CastInfo alt = CastInfo::of_value(i(1), "one");
    EXPECT_TRUE(cast_info_eq(CastInfo::any(), CastInfo::any()));
    // One side holds an integer and the other a float. They match because the value inside is
    // compared with value_eq and the docs are the same.
    EXPECT_TRUE(cast_info_eq(alt, CastInfo::of_value(f(1), "one")));
    // The value is unchanged; the documentation text is what differs.
    EXPECT_FALSE(cast_info_eq(alt, CastInfo::of_value(i(1), "uno")));
    EXPECT_FALSE(cast_info_eq(len, CastInfo::of_type(value_kind_type(ValueKind::Ratio))));
    EXPECT_TRUE(cast_info_eq(CastInfo::of_union({len, alt}), CastInfo::of_union({len, alt})));
    // The same two members in the other order make a different union.
    EXPECT_FALSE(cast_info_eq(CastInfo::of_union({len, alt}), CastInfo::of_union({alt, len})));
    EXPECT_FALSE(cast_info_eq(len, CastInfo::any()));
}

TEST(ColorToComponents, LumaSpreadsAndHuesNormalise) {
    // Lightness fills the first three places and the alpha moves to the fourth.
    EXPECT_EQ(color_to_components(ProcessColor::luma(0.25f, 0.5f)), (std::array<float, 4>{0.25f, 0.25f, 0.25f, 0.5f}));
    // HSV keeps its hue in the first place, Oklch in the third, which is why the next check reads
    // index 2.
    EXPECT_EQ(color_to_components(ProcessColor::of(ProcessSpace::Hsv, 370, 1, 1, 1))[0], 10.0f);
    EXPECT_EQ(color_to_components(ProcessColor::of(ProcessSpace::Oklch, 0.5f, 0.1f, -90, 1))[2], 270.0f);
    // A full turn becomes 0, not 360, so one hue has one representation.
    EXPECT_EQ(color_to_components(ProcessColor::of(ProcessSpace::Hsl, 360, 1, 1, 1))[0], 0.0f);
    // RGB has no hue to normalise, so the component must come back bit for bit.
    EXPECT_EQ(color_to_components(ProcessColor::rgb(0.1f, 0.2f, 0.3f))[2], 0.3f);
}

TEST(ColorToRgba8, RoundsHalvesUpAndClampsEveryComponent) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    using Bytes4 = std::array<uint8_t, 4>;
    // Worked results: 0.5 gives 127.5 and rounds to 128, 0.25 gives 63.75 and rounds to 64, -0.2
    // and 1.7 are clamped to 0 and 255. NaN becomes 0 and the infinities go to the two ends. The
    // CMYK row shows that components are scaled in their own space: 25.5 rounds to 26 and 76.5 to
    // 77.
    const std::pair<ProcessColor, Bytes4> rows[] = {
        {ProcessColor::rgb(0.5f, 0, 1, 1), {128, 0, 255, 255}},
        {ProcessColor::rgb(-0.2f, 1.7f, 0.25f, 1), {0, 255, 64, 255}},
        {ProcessColor::rgb(kNan, kInf, -kInf, 1), {0, 255, 0, 255}},
        {ProcessColor::luma(0.5f), {128, 128, 128, 255}},
        {ProcessColor::of(ProcessSpace::Cmyk, 0.1f, 0.2f, 0.3f, 0.4f), {26, 51, 77, 102}},
    };
    // The colour is wrapped into the general type first, so the path that picks between a process
    // colour and a spot fallback runs as well.
    for (const auto& [color, bytes] : rows) EXPECT_EQ(color_to_rgba8(Color(color)), bytes);
}

// ---------------------------------------------------------------------------
// Hashing

Hash128 by_hand(const std::function<void(Sip13Hasher128&)>& feed) {
    // Hashes a stream written out call by call. A test using it fails if the order or the type of
    // the writes changes, not only if different values start to collide.
    Sip13Hasher128 h;
    feed(h);
    return h.finish128();
}

TEST(HashValue, FollowsTheWritingTable) {
    // A value starts with the number of its kind, here 3, followed by its payload. Moving a kind
    // within the enumeration would therefore change digests.
    EXPECT_EQ(hash_value128(i(5)), by_hand([](Sip13Hasher128& h) {
                  h.write_u64(3);
                  h.write_u64(5);
              }));
    EXPECT_EQ(hash_value128(s("ab")), by_hand([](Sip13Hasher128& h) {
                  h.write_u64(15);
                  h.write_str("ab");
              }));
    // An outermost array writes its length and then each item in full, with that item's own kind
    // number in front.
    EXPECT_EQ(hash_value128(arr({i(1), s("a")})), by_hand([](Sip13Hasher128& h) {
                  h.write_u64(23);
                  h.write_len(2);
                  h.write_u64(3);
                  h.write_u64(1);
                  h.write_u64(15);
                  h.write_str("a");
              }));
    // Keys are written as bare strings, without the kind number 15 that a string value gets.
    EXPECT_EQ(hash_value128(dict({{"a", i(1)}})), by_hand([](Sip13Hasher128& h) {
                  h.write_u64(24);
                  h.write_len(1);
                  h.write_str("a");
                  h.write_u64(3);
                  h.write_u64(1);
              }));
    EXPECT_EQ(hash_value128(Value(text("x"))), by_hand([](Sip13Hasher128& h) {
                  h.write_u64(21);
                  // The names go through a hasher of their own and enter the stream as one digest.
                  Sip13Hasher128 names; // the element by its names, never its address
                  names.write_str("text");
                  names.write_str("TextElem");
                  h.write_hash128(names.finish128());
                  h.write_u64(0); // no label
                  h.write_u64(0); // no location
                  h.write_u64(0); // lifecycle: low word, no high words
                  h.write_len(0);
                  // The element's fields are digested separately in the same way, and the span
                  // follows them as the last write.
                  Sip13Hasher128 data;
                  data.write_str("x");
                  h.write_hash128(data.finish128());
                  h.write_u64(Span::detached().raw());
              }));
    const Span call = span_from_range(*FileId::from_raw(1), 3, 9);
    // Each argument is written as a span, 0 or 1 for whether it is named, the name if there is
    // one, the value, and a second span. Equality ignores these spans, so equal argument lists
    // from different places in a document can hash differently.
    EXPECT_EQ(hash_value128(args({{"", i(1)}, {"k", s("v")}}, call)), by_hand([&](Sip13Hasher128& h) {
                  h.write_u64(26);
                  h.write_u64(call.raw());
                  h.write_len(2);
                  h.write_u64(Span::detached().raw());
                  h.write_u64(0);
                  h.write_u64(3);
                  h.write_u64(1);
                  h.write_u64(Span::detached().raw());
                  h.write_u64(Span::detached().raw());
                  h.write_u64(1);
                  h.write_str("k");
                  h.write_u64(15);
                  h.write_str("v");
                  h.write_u64(Span::detached().raw());
              }));
}

TEST(HashValue, EqualBuildsHashEqualSomeEqualValuesDoNot) {
    EXPECT_EQ(hash_value128(arr({arr({i(1), i(2)}), dict({{"a", s("x")}})})),
              hash_value128(arr({arr({i(1), i(2)}), dict({{"a", s("x")}})})));
    // Item order must reach the digest, as it also decides equality.
    EXPECT_NE(hash_value128(arr({i(1), i(2)})), hash_value128(arr({i(2), i(1)})));
    // Equal, hashed differently: only a memo miss.
    EXPECT_NE(hash_value128(i(1)), hash_value128(f(1)));
    // Versions compare with trailing zeros ignored, but their digests keep them apart.
    EXPECT_NE(hash_value128(ver({1, 2})), hash_value128(ver({1, 2, 0})));
    // Dictionaries are written in insertion order, whereas equality looks keys up and ignores it.
    EXPECT_NE(hash_value128(dict({{"a", i(1)}, {"b", i(2)}})), hash_value128(dict({{"b", i(2)}, {"a", i(1)}})));
    // A nested array is written by its body's digest, cached in the body.
    const Value nested = arr({i(1), i(2)});
    (void)hash_value128(arr({nested}));
    // Hashing the outer array has left the inner array's digest in its slot, where a later hash
    // can pick it up.
    EXPECT_TRUE(nested.array().hash_slot()->get().has_value());
}

TEST(HashValue, ArrayDigestIsClearedByAWrite) {
    Value nested = arr({i(1)});
    // This fills the digest slot of the inner array. The temporary outer array is gone at the end
    // of the statement, which leaves nested as the only holder for the write that follows.
    const Hash128 before = hash_value128(arr({nested}));
    nested.array_mut().push_back(i(2)); // the only holder: written in place
    // A digest that survived the write would describe the old contents, and the outer hash would
    // then not change.
    EXPECT_FALSE(nested.array().hash_slot()->get().has_value());
    EXPECT_NE(hash_value128(arr({nested})), before);
    // Compares with an array built from scratch, which proves that the new digest depends on the
    // contents and not on how they came about.
    EXPECT_EQ(hash_value128(arr({nested})), hash_value128(arr({arr({i(1), i(2)})})));
}

TEST(HashValue, SharedSubArraysCostEachBodyOnce) {
    // 2^60 paths through 60 shared bodies.
    Value v = i(0);
    // Both items of each new array share one body, so the number of paths doubles per level while
    // the number of bodies grows by one.
    for (int level = 0; level < 60; ++level) v = arr({v, v});
    const auto start = std::chrono::steady_clock::now();
    const Hash128 a = hash_value128(v);
    EXPECT_EQ(a, hash_value128(v));
    // The limit is generous because it only has to tell one visit per body from a walk along every
    // path, which could not finish in that time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(HashValue, ClosuresFunctionsAndRecipes) {
    const Func f = closure("f");
    // Besides returning the digest, this call stores it in the closure, which the next line
    // checks.
    const Hash128 digest = closure_hash128(func_as_closure(f));
    EXPECT_EQ(func_as_closure(f).hash.get(), digest);
    EXPECT_EQ(digest, closure_hash128(func_as_closure(closure("f"))));
    EXPECT_NE(digest, closure_hash128(func_as_closure(closure("f", "y"))));

    // The function's span takes part in the value's hash, not in func_hash.
    const Span span = span_from_range(*FileId::from_raw(1), 0, 4);
    // The spans differ and so do the hashes, although value_eq treats these two functions as
    // equal.
    EXPECT_NE(hash_value128(Value(Func::native(kNativeA))), hash_value128(Value(Func::native(kNativeA, span))));
    // Two separate hashers are needed, as each one accumulates everything written to it.
    Sip13Hasher128 x, y;
    func_hash(Func::native(kNativeA), x);
    func_hash(Func::native(kNativeA, span), y);
    EXPECT_EQ(x.finish128(), y.finish128());

    // All parts of the recipe except the function are fixed, so a difference between two results
    // comes from the function.
    auto recipe = [](Func fn) {
        return style_hash(Style(Recipe{std::nullopt, Transformation(std::move(fn)), Span::detached()}));
    };
    EXPECT_EQ(recipe(Func::native(kNativeA)), recipe(Func::native(kNativeA)));
    EXPECT_NE(recipe(Func::native(kNativeA)), recipe(Func::native(kNativeB)));
    // Within a recipe the function's span counts, as it does in a value's hash.
    EXPECT_NE(recipe(Func::native(kNativeA)), recipe(Func::native(kNativeA, span)));
    EXPECT_EQ(recipe(closure("f")), recipe(closure("f")));
    // The inner function is the same, so the bound arguments have to reach the digest.
    EXPECT_NE(recipe(with(Func::native(kNativeA), args({{"", i(1)}}))),
              recipe(with(Func::native(kNativeA), args({{"", i(2)}}))));
}

// Descriptors are hashed by their names, which do not move between runs as
// their addresses do; two of one markup name (a table's cell and a grid's)
// stay apart by their types, and two natives of one name by their paths.
TEST(HashValue, DescriptorsByNamesNotAddresses) {
    // Hashes the identity of an element alone, without any content around it.
    auto of_element = [](const Element& e) {
        Sip13Hasher128 h;
        element_identity_hash(e, h);
        return h.finish128();
    };
    const Element table_cell{.name = "cell", .type_name = "TableCell"};
    const Element grid_cell{.name = "cell", .type_name = "GridCell"};
    // The same names at another address: the digest must equal that of the first descriptor.
    const Element table_cell_again{.name = "cell", .type_name = "TableCell"};
    EXPECT_NE(of_element(table_cell), of_element(grid_cell));
    EXPECT_EQ(of_element(table_cell), of_element(table_cell_again));

    // func_hash leaves the span out, so the names and the path of the descriptor are what is
    // compared here.
    auto of_native = [](const NativeFunc& f) {
        Sip13Hasher128 h;
        func_hash(Func::native(f), h);
        return h.finish128();
    };
    const NativeFunc abs_calc{.name = "abs", .qualified_name = "abs", .definition_path = "calc.cpp"};
    // Both names match the first descriptor; the definition path is the one difference.
    const NativeFunc abs_other{.name = "abs", .qualified_name = "abs", .definition_path = "other.cpp"};
    const NativeFunc abs_calc_again{.name = "abs", .qualified_name = "abs", .definition_path = "calc.cpp"};
    EXPECT_NE(of_native(abs_calc), of_native(abs_other));
    EXPECT_EQ(of_native(abs_calc), of_native(abs_calc_again));
}

TEST(HashValue, ColoursByCanonicalComponents) {
    // Hue 370 is reduced to 10 before it is hashed, in line with equality, which treats the two as
    // the same hue.
    EXPECT_EQ(hash_value128(color(ProcessColor::of(ProcessSpace::Hsl, 370, 0.5f, 0.5f, 1))),
              hash_value128(color(ProcessColor::of(ProcessSpace::Hsl, 10, 0.5f, 0.5f, 1))));
    // These two colours are equal under value_eq, which skips the alpha of luma, but a memo key
    // has to keep them apart.
    EXPECT_NE(hash_value128(color(ProcessColor::luma(0.5f))), hash_value128(color(ProcessColor::luma(0.5f, 0.5f))));
    // Each side makes its own ink, so the digest cannot depend on the colorant's address.
    EXPECT_EQ(hash_value128(Value(Color::spot(ink("a"), Scalar(0.5)))),
              hash_value128(Value(Color::spot(ink("a"), Scalar(0.5)))));
    EXPECT_EQ(hash_value128(Value(linear(90))), hash_value128(Value(linear(90))));
    EXPECT_NE(hash_value128(Value(linear(90))), hash_value128(Value(linear(91))));
    EXPECT_EQ(hash_value128(Value(tiling(1, 2, 3, 4))), hash_value128(Value(tiling(1, 2, 3, 4))));
    // The last two arguments are swapped, which would go unnoticed if the fields were combined
    // without regard to order.
    EXPECT_NE(hash_value128(Value(tiling(1, 2, 3, 4))), hash_value128(Value(tiling(1, 2, 4, 3))));
}

TEST(HashValue, MemoKeysTellTheseApart) {
    // The two zeros compare equal as floats, so this difference has to come from hashing more than
    // the numeric value.
    EXPECT_NE(hash_value128(f(0.0)), hash_value128(f(-0.0)));
    // Scale 1 makes the first number 1.5 and scale 2 makes the second 1.50. They are equal as
    // numbers, yet the stored scale stays visible in the hash.
    EXPECT_NE(hash_value128(Value(*Decimal::from_parts(15, 0, 0, false, 1))),
              hash_value128(Value(*Decimal::from_parts(150, 0, 0, false, 2))));
    EXPECT_EQ(hash_value128(color(ProcessColor::of(ProcessSpace::Oklch, 0.5f, 0.1f, 370, 1))),
              hash_value128(color(ProcessColor::of(ProcessSpace::Oklch, 0.5f, 0.1f, 10, 1))));
    // A module's file closes its stream as 2 bytes.
    const FileId file = *FileId::from_raw(0x0102);
    const Value m(Module(std::nullopt, make_counted<ModuleBody>(Scope(), content_empty_static(), file)));
    EXPECT_EQ(hash_value128(m), by_hand([&](Sip13Hasher128& h) {
                  // The kind is written through the enumeration here, so this expectation follows
                  // the module kind if its number moves.
                  h.write_u64(static_cast<uint64_t>(ValueKind::Module));
                  h.write_u64(0); // no name
                  h.write_u64(0); // no bindings
                  h.write_bool(false);
                  h.write_u64(0); // no category
                  // The module's content goes straight into the same stream and not in as a
                  // separate digest.
                  content_hash(content_empty_static(), h);
                  // Marks that a file is present, as the zeros above mark an absent name and
                  // category.
                  h.write_u64(1);
                  // The low byte comes first: 0x0102 is written as 02 and then 01, as two raw
                  // bytes and not widened to 64 bits like the other numbers.
                  const unsigned char raw[2] = {0x02, 0x01};
                  h.write(raw, 2);
              }));
}

} // namespace
} // namespace glyve
