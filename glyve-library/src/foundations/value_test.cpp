/*
 * Checks that a `Value` reports the right type, frees what it holds exactly once and shares
 * storage until someone writes to it. The early tests compare type records and read scalars back;
 * the copy-on-write tests write to a value with one holder, copy it, write again and compare both
 * sides. `AllocationCount` is opened after the setup, so a count of zero speaks only of the
 * operations that follow it in its block. `random_tree` and `random_leaf` feed one test that keeps
 * clones in a pool, which makes later trees share storage with earlier ones. The last tests cover
 * scopes built once, very deep drops and the abort on reference count overflow.
 */
#include "glyve-library/src/foundations/value.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/closure.hpp"
#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/dir.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/gradient.hpp"
#include "glyve-library/src/foundations/module.hpp"
#include "glyve-library/src/foundations/plugin.hpp"
#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"
#include "glyve-utils/src/test_threads.hpp"

namespace glyve {
namespace {

using testing::AllocationCount;

TEST(ValueType, NamesOfTheVariants) {
    struct Row {
        ValueKind kind;
        std::string_view short_name, long_name, title;
    };
    // The rows stand in the order of the variant numbers, because the loop below uses the row
    // index as the expected number.
    const Row rows[] = {
        {ValueKind::None, "none", "none", "None"},
        {ValueKind::Auto, "auto", "auto", "Auto"},
        {ValueKind::Bool, "bool", "boolean", "Boolean"},
        {ValueKind::Int, "int", "integer", "Integer"},
        {ValueKind::Float, "float", "float", "Float"},
        {ValueKind::Length, "length", "length", "Length"},
        {ValueKind::Angle, "angle", "angle", "Angle"},
        {ValueKind::Ratio, "ratio", "ratio", "Ratio"},
        {ValueKind::Relative, "relative", "relative length", "Relative Length"},
        {ValueKind::Fraction, "fraction", "fraction", "Fraction"},
        {ValueKind::Color, "color", "color", "Color"},
        {ValueKind::Gradient, "gradient", "gradient", "Gradient"},
        {ValueKind::Tiling, "tiling", "tiling", "Tiling"},
        {ValueKind::Symbol, "symbol", "symbol", "Symbol"},
        {ValueKind::Version, "version", "version", "Version"},
        {ValueKind::Str, "str", "string", "String"},
        {ValueKind::Bytes, "bytes", "bytes", "Bytes"},
        {ValueKind::Label, "label", "label", "Label"},
        {ValueKind::Datetime, "datetime", "datetime", "Datetime"},
        {ValueKind::Decimal, "decimal", "decimal", "Decimal"},
        {ValueKind::Duration, "duration", "duration", "Duration"},
        {ValueKind::Content, "content", "content", "Content"},
        {ValueKind::Styles, "styles", "styles", "Styles"},
        {ValueKind::Array, "array", "array", "Array"},
        {ValueKind::Dict, "dictionary", "dictionary", "Dictionary"},
        {ValueKind::Func, "function", "function", "Function"},
        {ValueKind::Args, "arguments", "arguments", "Arguments"},
        {ValueKind::Type, "type", "type", "Type"},
        {ValueKind::Module, "module", "module", "Module"},
    };
    // One less than `kValueKindCount`: `Dynamic` has no row, since such a value reports the type
    // of the object it holds rather than one of its variant.
    static_assert(std::size(rows) == 29);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        // Ties the numbering to the table: `None` must be 0 and `Module` 28. Renumbering a variant
        // fails here even if its names still match.
        EXPECT_EQ(static_cast<std::size_t>(r.kind), i);
        const Type& t = value_kind_type(r.kind);
        EXPECT_EQ(t.short_name, r.short_name);
        EXPECT_EQ(t.long_name, r.long_name);
        EXPECT_EQ(t.title, r.title);
    }
}

TEST(ValueType, NamesOfTheDynamicTypes) {
    struct Row {
        const Type* type;
        std::string_view short_name, long_name, title;
    };
    // These types have no `ValueKind` of their own, so their records are reached by address and
    // not through `value_kind_type`.
    const Row rows[] = {
        {&kAlignmentType, "alignment", "alignment", "Alignment"},
        {&kCounterType, "counter", "counter", "Counter"},
        {&kDirectionType, "direction", "direction", "Direction"},
        {&kLocationType, "location", "location", "Location"},
        {&kPathType, "path", "path", "Path"},
        {&kRegexType, "regex", "regex", "Regex"},
        {&kSelectorType, "selector", "selector", "Selector"},
        {&kSpotColorantType, "spot", "spot colorant", "Spot Colorant"},
        {&kStateType, "state", "state", "State"},
        {&kStrokeType, "stroke", "stroke", "Stroke"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.type->short_name, r.short_name);
        EXPECT_EQ(r.type->long_name, r.long_name);
        EXPECT_EQ(r.type->title, r.title);
    }
}

TEST(ValueType, OfValues) {
    Args args;
    args.items.push_back(Arg{std::nullopt, Value::integer(1), Span::detached(), Span::detached()});
    const std::pair<Value, std::string_view> rows[] = {
        {Value::none(), "none"},
        {Value::auto_(), "auto"},
        {Value(Dict()), "dictionary"},
        {Value(Func::element(SequenceElem::kElement)), "function"},
        {Value::from_args(args), "arguments"},
        {Value(Str("a long string, on the heap")), "str"},
        {dir_value(Dir::Rtl), "direction"},
        {Value(IntrusivePtr<DynObj>(make_counted<SpotColorant>(SpotNameKind::All, Str(), ProcessColor::luma(0)))),
         "spot"},
        {Value(Module(std::nullopt, make_counted<ModuleBody>(Scope(), content_empty_static(), std::nullopt))),
         "module"},
        {Value(Module(Str("m"), make_counted<ModuleBody>(Scope(), content_empty_static(), std::nullopt))), "module"},
    };
    for (const auto& [value, name] : rows) EXPECT_EQ(value_type(value).short_name, name);
    // Index 7 is the spot colorant, counting `Value::none()` as 0; a row inserted before it shifts
    // this index. It is a row whose short and long names differ, so the two fields can't be
    // confused unnoticed.
    EXPECT_EQ(value_type(rows[7].first).long_name, "spot colorant");
    // A type is its record: the same address wherever it is reached.
    EXPECT_EQ(&value_type(Value::integer(3)), &value_kind_type(ValueKind::Int));
}

// The unit types turn NaN into zero, which `EXPECT_EQ` can prove because NaN compares unequal to
// everything. A length is checked in both its parts, and a relative length in its ratio and its
// absolute part.
TEST(Value, ScalarsNeverHoldNan) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Value(Length{Abs::from_raw(nan), Em::of(nan)}).length().abs.to_raw(), 0.0);
    EXPECT_EQ(Value(Length{Abs::from_raw(nan), Em::of(nan)}).length().em.get(), 0.0);
    EXPECT_EQ(Value(Angle::from_rad(nan)).angle().to_rad(), 0.0);
    EXPECT_EQ(Value(Ratio::of(nan)).ratio().get(), 0.0);
    const Rel rel{Ratio::of(nan), Length{Abs::from_raw(nan), Em::of(nan)}};
    EXPECT_EQ(Value(rel).relative().rel.get(), 0.0);
    EXPECT_EQ(Value(rel).relative().abs.abs.to_raw(), 0.0);
    EXPECT_EQ(Value(Fraction::of(nan)).fraction().get(), 0.0);
    // Plain floats are the exception: `float64` copies the bits of the double into the payload, so
    // NaN and infinity survive.
    EXPECT_TRUE(std::isnan(Value::float64(nan).as_float()));
    EXPECT_TRUE(std::isinf(Value::float64(1.0 / 0.0).as_float()));
}

TEST(Value, PlainValuesOwnNothing) {
    // Each entry has a sub-kind below the ownership threshold of its variant. "short" fits inline
    // and so gets sub-kind 0, where a string on the heap gets 1.
    const Value plain[] = {Value::integer(1), Value(Length{Abs::pt(1), Em::of(2)}),
                           Value(Color(ProcessColor::rgb(1, 0, 0))), Value(Str("short")), Value::boolean(true)};
    for (const Value& v : plain) EXPECT_FALSE(v.owns_counted());
    // At 33 bytes this text lives on the heap, so the same variant now counts as owning.
    EXPECT_TRUE(Value(Str("a text of more than fifteen bytes")).owns_counted());
    // Opened after the table is built, so that only the copies in the loop are counted.
    AllocationCount count;
    for (int i = 0; i < 100; ++i) {
        // The 5 must match the length of `plain`; 100 rounds then copy each entry 20 times.
        Value copy = plain[i % 5];
        (void)copy;
    }
    EXPECT_EQ(count.since(), 0u);
}

TEST(Value, MovingLeavesNone) {
    Value a(Str("a text of more than fifteen bytes"));
    Value b = std::move(a);
    // Reading `a` after the move is well defined here: the move constructor copies the 32 bytes
    // and resets the source to none, so only `b` releases the text.
    EXPECT_TRUE(a.is(ValueKind::None));
    EXPECT_EQ(b.str().view(), "a text of more than fifteen bytes");
}

// Copy on write: a write to one copy leaves the other alone, and a write to
// the only copy allocates nothing.
TEST(ValueCopyOnWrite, Str) {
    Value a(Str("a text of more than fifteen bytes"));
    a.str_mut().append("!");
    // The copy shares the heap text, which the equal data pointers on the next line show.
    const Value b = a;
    EXPECT_EQ(a.str().data(), b.str().data());
    // With two holders the append has to copy the text first. `b` therefore keeps the single "!"
    // while `a` ends in "!?".
    a.str_mut().append("?");
    EXPECT_EQ(b.str().view(), "a text of more than fifteen bytes!");
    EXPECT_EQ(a.str().view(), "a text of more than fifteen bytes!?");
}

TEST(ValueCopyOnWrite, Array) {
    Array items;
    // Room for four items, of which two are filled here. The later `push_back` of a third then
    // needs no new storage, which the zero allocation count depends on.
    items.reserve(4);
    items.push_back(Value::integer(1));
    items.push_back(Value::integer(2));
    Value a = Value::from_array(std::move(items));
    {
        AllocationCount count;
        a.array_mut().mut_at(0) = Value::integer(10);
        a.array_mut().push_back(Value::integer(3));
        EXPECT_EQ(count.since(), 0u);
    }
    const Value b = a;
    // The storage now has two holders, so `mut_at` copies it before writing: `a` reads 20 at index
    // 1 and `b` still reads 2.
    a.array_mut().mut_at(1) = Value::integer(20);
    EXPECT_EQ(b.array()[1].as_int(), 2);
    EXPECT_EQ(a.array()[1].as_int(), 20);
    EXPECT_EQ(b.array().size(), 3u);
}

TEST(ValueCopyOnWrite, Dict) {
    Dict d;
    // `make_mut` gives the dictionary's map for writing. The key must exist before the
    // `get_mut("a")` calls below, whose result is dereferenced without a check.
    d.make_mut().insert(Str("a"), Value::integer(1));
    Value a(std::move(d));
    {
        AllocationCount count;
        *a.dict_mut().make_mut().get_mut("a") = Value::integer(5);
        EXPECT_EQ(count.since(), 0u);
    }
    const Value b = a;
    // Confirms that the two really share one body; without this the next write would prove nothing
    // about copying on write.
    EXPECT_TRUE(a.dict().shares_body_with(b.dict()));
    *a.dict_mut().make_mut().get_mut("a") = Value::integer(6);
    EXPECT_EQ(b.dict().get("a")->as_int(), 5);
    EXPECT_EQ(a.dict().get("a")->as_int(), 6);
}

TEST(ValueCopyOnWrite, Version) {
    Version v{1, 2};
    v.push(3); // room for one more
    Value a(std::move(v));
    {
        AllocationCount count;
        // Fills the spare room left by the earlier push, so the only holder grows from three
        // components to four without allocating.
        a.version_mut().push(4);
        EXPECT_EQ(count.since(), 0u);
    }
    const Value b = a;
    // The shared components are copied before the fifth is added, so `b` stays at four.
    a.version_mut().push(5);
    EXPECT_EQ(b.version().size(), 4u);
    EXPECT_EQ(a.version().size(), 5u);
}

TEST(ValueCopyOnWrite, Args) {
    Args args;
    args.items.push_back(Arg{Str("x"), Value::integer(1), Span::detached(), Span::detached()});
    Value a = Value::from_args(std::move(args));
    {
        AllocationCount count;
        // The write goes through two layers, the `Args` in the payload and its `items` vector;
        // with one holder neither needs a copy.
        a.args_mut().items.mut_at(0).value = Value::integer(2);
        EXPECT_EQ(count.since(), 0u);
    }
    const Value b = a;
    // Copying the value copied the `Args` object, but its items stayed shared until this write
    // separates them.
    a.args_mut().items.mut_at(0).value = Value::integer(3);
    EXPECT_EQ(b.args().items[0].value.as_int(), 2);
    EXPECT_EQ(a.args().items[0].value.as_int(), 3);
}

TEST(Value, NamedModuleClonesBySharing) {
    // The long name puts its text on the heap, so a clone has two pieces of counted storage to
    // share: the name and the body.
    Module m(Str("a module name longer than fifteen bytes"),
             make_counted<ModuleBody>(Scope(), content_empty_static(), std::nullopt));
    const Value a(std::move(m));
    AllocationCount count;
    const Value b = a;
    EXPECT_EQ(count.since(), 0u);
    EXPECT_EQ(a.module().name()->data(), b.module().name()->data());
    EXPECT_TRUE(a.module().shares_body_with(b.module()));
    const Value unnamed(Module(std::nullopt, make_counted<ModuleBody>(Scope(), content_empty_static(), std::nullopt)));
    // A module without a name gives a null pointer, so callers must test it before they read the
    // text.
    EXPECT_EQ(unnamed.module().name(), nullptr);
}

TEST(ArrayIntoIter, MovesFromTheOnlyHolderAndClonesShared) {
    Array items;
    // Content handles serve as items because `is_unique` reveals whether the iterator moved an
    // item out or cloned it.
    items.push_back(Value(text_elem_packed(Str("a"))));
    items.push_back(Value(text_elem_packed(Str("b"))));

    ArrayIntoIter cloning(items); // the storage is shared with `items`
    std::optional<Value> v = cloning.next();
    ASSERT_TRUE(v);
    // The array still holds the first item, so the iterator had to hand out a second handle to it.
    EXPECT_FALSE(v->content().is_unique());

    // Both this reset and the next assignment are needed: one drops the extra handle to "a", the
    // other the iterator's hold on the storage. Only then is `items` the sole holder, and its
    // elements can be moved out.
    v.reset();
    cloning = ArrayIntoIter(Array());
    ArrayIntoIter moving(std::move(items));
    std::optional<Value> w = moving.next();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->content().is_unique());
    EXPECT_EQ(moving.remaining(), 1u); // released with the iterator
}

// Random value trees: every variant that owns storage, shared and nested,
// cloned and dropped in random order. The sanitizer build checks for leaks
// and double frees.
const StaticSymbolVariant kArrows[] = {{"", "\u2192"}, {"long", "\u27f6"}, {"double", "\u21d2", "old"}};

// The shared payloads that hold no further values.
Value random_leaf(std::mt19937& rng) {
    // Cases 0 to 4 and the default, which takes 5, are equally likely apart from a negligible
    // remainder.
    switch (rng() % 6) {
    case 0: {
        auto record = make_counted<SymbolRecord>();
        record->owned = true;
        record->owned_list.push_back(SymbolVariant{Str("l"), Str("x"), Str("deprecated")});
        record->modifiers = Str("l");
        return Value(Symbol::modified(std::move(record)));
    }
    case 1: return Value(Symbol::complex(kArrows));
    case 2: {
        auto body = make_counted<GradientBody>();
        body->stops.push_back(GradientStop{Color(ProcessColor::rgb(1, 0, 0)), Ratio::of(0)});
        // The same ink is held by a stop and by the mixing space, so one gradient body has to
        // release it twice.
        auto ink = make_counted<SpotColorant>(SpotNameKind::None, Str(), ProcessColor::luma(0.5f));
        body->stops.push_back(GradientStop{Color::spot(ink, Scalar(1.0)), Ratio::of(1)});
        body->space = MixingSpace{ColorSpace::Oklab, ink};
        return Value(Gradient(GradientKind::Radial, std::move(body)));
    }
    case 3: return Value(Tiling(make_counted<TilingBody>()));
    case 4: {
        CowVec<Selector> list;
        // Counted storage nests here: the object holds a selector, which holds a list, which holds
        // a compiled regex.
        list.push_back(Selector::label(Label::intern("intro")));
        list.push_back(Selector::regex(Regex::compile("a+").value()));
        Selector s = Selector::before(Selector::or_(std::move(list)), Selector::elem(SequenceElem::kElement), false);
        return Value(IntrusivePtr<DynObj>(make_counted<SelectorObj>(std::move(s))));
    }
    default: {
        // A chain of owners: the function holds its body, which holds the plugin, which holds the
        // bytes.
        auto plugin = make_counted<PluginBody>(Bytes::from_str(Str("wasm module bytes")));
        return Value(func_plugin(make_counted<PluginFuncBody>(std::move(plugin), Str("run")), Span::detached()));
    }
    }
}

Value random_tree(std::mt19937& rng, int depth, std::vector<Value>& pool) {
    // At depth 0 only picks 0 to 5 are possible, and none of them recurses. The picks from 6 up
    // recurse with `depth - 1`, so the recursion ends.
    const int pick = static_cast<int>(rng() % (depth > 0 ? 11 : 6));
    switch (pick) {
    case 5: return random_leaf(rng);
    case 0: return Value::integer(static_cast<int64_t>(rng()));
    // Lengths run from 0 to 39, which covers both inline strings and strings on the heap.
    case 1: return Value(Str(std::string(rng() % 40, 'x')));
    case 2: return Value(Color::spot(make_counted<SpotColorant>(SpotNameKind::Custom, Str("ink"), ProcessColor::luma(0)),
                                     Scalar(0.5)));
    // Copying from the pool makes the new tree share storage with older ones. The empty check also
    // keeps the remainder from dividing by zero.
    case 3: return pool.empty() ? Value::none() : pool[rng() % pool.size()];
    case 4: return Value(text_elem_packed(Str("text")));
    case 6: {
        Array items;
        // The length is drawn once, from 0 to 3, so empty arrays occur too.
        for (int i = 0, n = static_cast<int>(rng() % 4); i < n; ++i) items.push_back(random_tree(rng, depth - 1, pool));
        return Value::from_array(std::move(items));
    }
    case 10: {
        Dict d;
        for (int i = 0, n = static_cast<int>(rng() % 3); i < n; ++i)
            d.make_mut().insert(Str(std::to_string(i)), random_tree(rng, depth - 1, pool));
        return Value(std::move(d));
    }
    case 7: {
        Args args;
        args.items.push_back(Arg{Str("k"), random_tree(rng, depth - 1, pool), Span::detached(), Span::detached()});
        auto body = make_counted<WithBody>(Func::element(SequenceElem::kElement), std::move(args));
        return Value(func_with(std::move(body), Span::detached()));
    }
    case 9: {
        auto closure = make_counted<Closure>();
        // A closure keeps values in two places, its defaults and its captured scope, so each gets
        // its own subtree.
        closure->defaults.push_back(random_tree(rng, depth - 1, pool));
        closure->captured.map_mut().insert(Str("y"), Binding(random_tree(rng, depth - 1, pool), Span::detached()));
        return Value(func_closure(std::move(closure), Span::detached()));
    }
    // Reached only for pick 8, the one number without a case of its own.
    default: {
        Scope scope;
        scope.map_mut().insert(Str("x"), Binding(random_tree(rng, depth - 1, pool), Span::detached()));
        // The binding owns this note through a `unique_ptr`, a separate allocation that must go
        // when the scope is dropped. The insert has to come first, since `get_mut` looks the key
        // up.
        scope.map_mut().get_mut("x")->deprecation = std::make_unique<Deprecation>(Deprecation{Str("old"), Str("1.0")});
        return Value(Module(Str("m"), make_counted<ModuleBody>(std::move(scope), content_empty_static(), std::nullopt)));
    }
    }
}

TEST(Value, RandomTreesCloneAndDropClean) {
    // The fixed seed repeats the same sequence of trees and drops on each run, so a failure can be
    // reproduced.
    std::mt19937 rng(20240611);
    std::vector<Value> pool;
    for (int round = 0; round < 400; ++round) {
        Value v = random_tree(rng, 4, pool);
        Value copy = v;
        // About half the clones outlive the round in the pool, while `v` and the other clones are
        // dropped at its end. Storage thus loses its holders in varying order.
        if (rng() % 2) pool.push_back(std::move(copy));
        // Removes a random entry at 31, so the pool holds at most 30 values between rounds and old
        // trees die at unpredictable times.
        if (pool.size() > 30) pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(rng() % pool.size()));
    }
    pool.clear();
}

TEST(Value, CastInfoUnionsCloneAndDrop) {
    CowVec<CastInfo> members;
    members.push_back(CastInfo::of_value(Value(Str("a value alternative, on the heap")), "left"));
    members.push_back(CastInfo::of_type(value_kind_type(ValueKind::Length)));
    members.push_back(CastInfo::any());
    const CastInfo u = CastInfo::of_union(std::move(members));
    const CastInfo copy = u;
    ASSERT_EQ(copy.members().size(), 3u);
    // Equal data pointers show that copying the union shared the text of its first member.
    EXPECT_EQ(copy.members()[0].value().str().data(), u.members()[0].value().str().data());
    EXPECT_EQ(&copy.members()[1].type(), &value_kind_type(ValueKind::Length));
}

// Counts the runs of the builder below, which serves both the probe type and the native function,
// so the total adds up across the two.
int g_scope_builds = 0;
void build_probe_scope(Scope& scope) {
    ++g_scope_builds;
    scope.map_mut().insert(Str("answer"), Binding(Value::integer(42), Span::detached()));
}
const Type kProbeType{.short_name = "probe", .long_name = "probe", .title = "Probe", .build_scope = &build_probe_scope};

TEST(Value, TypeScopeAndNativePartsAreBuiltOnce) {
    const Scope& a = type_scope(kProbeType);
    const Scope& b = type_scope(kProbeType);
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(g_scope_builds, 1);
    EXPECT_EQ(a.get("answer")->value.as_int(), 42);
    EXPECT_EQ(type_scope(value_kind_type(ValueKind::Int)).size(), 11u); // max, min and nine methods
    // The probe record names no constructor, which is reported as null.
    EXPECT_EQ(type_constructor(kProbeType), nullptr);

    static const NativeFunc native{.name = "probe", .title = "Probe", .build_scope = &build_probe_scope};
    EXPECT_EQ(&native_func_data(native), &native_func_data(native));
    // One build for the type and one for the function make 2, although each was asked for its
    // scope data twice.
    EXPECT_EQ(g_scope_builds, 2);
    EXPECT_TRUE(native_func_data(native).params.empty());
}

TEST(Value, DeeplyNestedArrayDrops) {
    // The stack size matters: 8 MiB over 100,000 levels leaves about 84 bytes a level, too little
    // for ordinary recursion. The drop passes only because it can grow the stack.
    on_8mib_thread([] {
        Value v = Value::integer(0);
        for (int i = 0; i < 100000; ++i) {
            Array items;
            // Moving `v` leaves each level with a single holder, so the final drop has to go all
            // the way down.
            items.push_back(std::move(v));
            v = Value::from_array(std::move(items));
        }
        // The assignment moves the old nest into a temporary whose destructor runs here, still on
        // this thread.
        v = Value::none(); // the drop recurses 100,000 levels
    });
}

TEST(ValueDeathTest, ContentCountOverflowAborts) {
    // This style starts the test binary afresh for the child process, which avoids forking while
    // other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Content c = text_elem_packed(Str("x"));
    // The count is at its largest value, so the next copy can't be counted and must abort instead
    // of wrapping.
    c.set_count_for_testing(INT64_MAX);
    EXPECT_DEATH({ Content copy = c; }, "reference count overflow");
    // The copy ran in the child process, so here the count is still at the maximum. Setting it
    // back to 1 lets the destructor of `c` free the element.
    c.set_count_for_testing(1);
}

} // namespace
} // namespace glyve
