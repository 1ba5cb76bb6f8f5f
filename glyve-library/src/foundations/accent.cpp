/*
 * Resolves accent texts to combining characters and builds the accent element from them. One
 * constant table, kAccents, is the source: accent_combining_char searches it for texts, and a
 * callable function is made for each of its rows. Both the element's constructor and those
 * functions end in content_new<AccentElem>, the first after casting a user's value, the others
 * with the character of their row. The derived arrays and AccentTable share the row index of
 * kAccents, so its order ties them together.
 */
#include "glyve-library/src/foundations/accent.hpp"

#include <array>
#include <mutex>
#include <string>
#include <utility>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/symbol_elem.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

namespace {

// encode_utf8 returns the number of bytes written, at most 4, and the buffer has no terminator, so
// the view needs that length. U+0301 takes 2 bytes.
Str accent_char_text(char32_t c) {
    char buf[4];
    return Str(std::string_view(buf, encode_utf8(c, buf)));
}

// One accent: the character it resolves to and up to four other spellings. Unused slots are empty
// views, which is_form must skip.
struct AccentRow {
    char32_t combining;
    std::array<std::string_view, 4> forms; // empty entries unused
};

// The size must match the number of rows: an extra row fails to compile, while a missing one would
// leave a zeroed entry at the end. Searches return the first match, so a form should stand in one
// row only. Rows without forms are reached only by their own character.
constexpr std::array<AccentRow, 19> kAccents = {{
    {0x0300, {"`"}},
    {0x0301, {"\u00B4"}},
    {0x0302, {"^", "\u02C6"}},
    {0x0303, {"~", "\u223C", "\u02DC"}},
    {0x0304, {"\u00AF"}},
    {0x0305, {"-", "\u2013", "\u203E", "\u2212"}},
    {0x0306, {"\u02D8"}},
    {0x0307, {".", "\u02D9", "\u22C5"}},
    {0x0308, {"\u00A8"}},
    {0x20DB, {}},
    {0x20DC, {}},
    {0x030A, {"\u2218", "\u25CB"}},
    {0x030B, {"\u02DD"}},
    {0x030C, {"\u02C7"}},
    {0x20D6, {"\u2190"}},
    {0x20D7, {"\u2192", "\u27F6"}},
    {0x20E1, {"\u2194", "\u2194\uFE0E", "\u27F7"}},
    {0x20D0, {"\u21BC"}},
    {0x20D1, {"\u21C0"}},
}};

// Copies the first column into an array of its own at compile time, so accent_table_chars can hand
// out a contiguous span.
constexpr std::array<char32_t, kAccents.size()> combining_chars() {
    std::array<char32_t, kAccents.size()> out{};
    for (std::size_t i = 0; i < kAccents.size(); ++i) out[i] = kAccents[i].combining;
    return out;
}
constexpr std::array<char32_t, kAccents.size()> kAccentChars = combining_chars();

bool is_form(const AccentRow& row, std::string_view text) {
    for (std::string_view form : row.forms) {
        // Without the test for empty, an empty text would match the first row with a free slot.
        if (!form.empty() && form == text) return true;
    }
    return false;
}

} // namespace

std::optional<char32_t> accent_combining_char(std::string_view text) noexcept {
    std::optional<char32_t> single;
    if (!text.empty()) {
        std::size_t pos = 0;
        const char32_t c = decode_utf8(text, pos);
        // Set only when the first character uses up the whole text. U+2194 followed by U+FE0E is 6
        // bytes and decoding stops at 3, so single stays unset, yet the text still matches as a
        // form of U+20E1.
        if (pos == text.size()) single = c;
    }
    for (const AccentRow& row : kAccents) {
        // Both "^" and U+0302 itself give U+0302.
        if ((single && *single == row.combining) || is_form(row, text)) return row.combining;
    }
    return std::nullopt;
}

// The array has static storage, so the span stays valid for the whole run.
std::span<const char32_t> accent_table_chars() noexcept { return kAccentChars; }

// ---------------------------------------------------------------------------
// The element

inline void field_hash(Sip13Hasher128& h, Accent v) { h.write_u32(static_cast<uint32_t>(v.c)); }
inline bool field_eq(Accent a, Accent b) { return a == b; }
// Reads back as the resolved character, not the spelling that was given: an accent set with "^"
// comes back as U+0302.
inline Value field_into_value(Accent v) { return Value(accent_char_text(v.c)); }
// Lists the kinds named as expected; accent_cast uses the same list for its error on other kinds.
template <>
struct FieldInput<Accent> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::Content)});
    }
};

namespace {

// An accent text: a table form or the character itself, else one character.
HintedResult<Accent> accent_from_text(std::string_view text, std::string_view failure) {
    // The table comes first, so that known spellings are normalised and a form of two code points
    // is accepted. After that any single character stands for itself, so "x" gives U+0078, while
    // "xy" and an empty text fail with the caller's message.
    if (const std::optional<char32_t> c = accent_combining_char(text)) return Accent{*c};
    std::size_t pos = 0;
    if (!text.empty()) {
        const char32_t c = decode_utf8(text, pos);
        if (pos == text.size()) return Accent{c};
    }
    return err(hinted_from_message(failure));
}

// Strings and symbols go through their text, content only when it is a symbol element. The failure
// message depends on which way the value came in.
HintedResult<Accent> accent_cast(Value v) {
    if (v.is(ValueKind::Str) || v.is(ValueKind::Symbol)) {
        const Str text = TRY(str_from_value(std::move(v)));
        return accent_from_text(text.view(), "expected exactly one character");
    }
    if (v.is(ValueKind::None) || v.is(ValueKind::Content)) {
        constexpr std::string_view kFailure = "expected a single-codepoint symbol";
        // None must leave here, because the content read below exists only for the Content kind.
        if (v.is(ValueKind::None)) return err(hinted_from_message(kFailure));
        const Content& c = v.content();
        if (!content_is<SymbolElem>(c)) return err(hinted_from_message(kFailure));
        return accent_from_text(content_fields<SymbolElem>(c).text.view(), kFailure);
    }
    return err(cast_info_error(FieldInput<Accent>::input(), v));
}

// The positional arguments are taken in order, base before accent, so swapping the two reads would
// swap their meaning. Size and dotless stay empty when not given, which leaves them to the styles.
SourceResult<Content> accent_construct(Engine&, Args& args) {
    Content base = TRY(args_expect_content(args, "base"));
    std::optional<Spanned<Value>> given = TRY(args_eat_spanned<Value>(args));
    if (!given) return err(args_missing_error(args, "accent"));
    HintedResult<Accent> accent = accent_cast(std::move(given->value));
    // The cast knows no position, so its error is placed at the accent argument. Only the value
    // was moved out of given; the span is still there.
    if (!accent) return err(hinted_error_at(given->span, std::move(accent).error()));
    std::optional<Rel> size = TRY(args_named_rel_length(args, "size"));
    std::optional<bool> dotless = TRY(args_named_bool(args, "dotless"));
    return content_new<AccentElem>({std::move(base), accent.value(), size, dotless});
}

// Stores only the arguments that were given, so an omitted one doesn't override an earlier rule.
// The numbers 2 and 3 must equal the kId of size and dotless in FieldStyle below. Base and accent
// can't be set this way.
SourceResult<Styles> accent_set(Engine&, Args& args) {
    Styles styles;
    std::optional<Rel> size = TRY(args_named_rel_length(args, "size"));
    std::optional<bool> dotless = TRY(args_named_bool(args, "dotless"));
    if (size) styles.push_back(StyleEntry(Property{&AccentElem::kElement, 2, PropertyValue::of(*size), args.span}));
    if (dotless) {
        styles.push_back(StyleEntry(Property{&AccentElem::kElement, 3, PropertyValue::of(*dotless), args.span}));
    }
    return styles;
}

// A math element: met outside a formula, realization wraps it in one.
const void* accent_capability(CapabilityId id) {
    // A non-null pointer means that the element has the capability; every id but MathOnly gets
    // null.
    return id == capability_id<MathOnly>() ? &kCapabilityMarker : nullptr;
}

// "AccentElem { base: .., accent: Accent('̂'), size: None, dotless: Some(false) }".
void accent_debug(const Content& c, DebugFormatter& f) {
    const AccentElem::Fields& x = content_fields<AccentElem>(c);
    auto s = f.struct_("AccentElem");
    s.field("base", [&] { debug_content(x.base, f); });
    s.field("accent", [&] {
        f.write("Accent('");
        f.write(accent_char_text(x.accent.c).view());
        f.write("')");
    });
    s.field("size", [&] {
        if (!x.size) return f.write("None");
        f.tuple("Some").entry([&] { debug_relative(*x.size, f); }).finish();
    });
    s.field("dotless", [&] {
        if (!x.dotless) return f.write("None");
        f.tuple("Some").entry([&] { f.write(*x.dotless ? "true" : "false"); }).finish();
    });
    s.finish();
}

} // namespace

// Both settable fields read through set rules, for field access, show rules
// and materialisation alike.
template <>
struct FieldStyle<&AccentElem::Fields::size> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = 2;
    static constexpr bool kFolded = false;
    // Used when neither the call nor a rule gives a size: the full ratio, which relative to the
    // base means as wide as the base.
    static Rel default_value() { return Rel{Ratio::one(), {}}; }
};
template <>
struct FieldStyle<&AccentElem::Fields::dotless> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = 3;
    static constexpr bool kFolded = false;
    static bool default_value() { return true; }
};

// C++ requires a specialisation to be declared before anything instantiates it, so FieldInput and
// FieldStyle have to stay above this point.
GLYVE_ELEMENT_IMPL(AccentElem, GLYVE_ACCENT_FIELDS)

constinit const Element AccentElem::kElement = element_descriptor<AccentElem>({
    .name = "accent",
    .title = "Accent",
    .docs = "Attaches an accent to a base.",
    .definition_path = __FILE__,
    .type_name = "AccentElem",
    .construct = &accent_construct,
    .set = &accent_set,
    .capability = &accent_capability,
    .debug = &accent_debug,
});

// ---------------------------------------------------------------------------
// The accent functions

namespace {

// Describes the arguments that apply_accent reads, so names must be changed in both. There is no
// accent parameter, since each function has its character fixed.
std::vector<ParamInfo> accent_params() {
    std::vector<ParamInfo> params;
    params.push_back(param_positional("base", "The base to which the accent is applied.", Cast<Content>::info()));
    params.push_back(param_named("size", "The size of the accent, relative to the width of the base.",
                                 Cast<Rel>::info()));
    params.push_back(param_named("dotless", "Whether to remove the dot on top of lowercase i and j.",
                                 Cast<bool>::info()));
    return params;
}
CastInfo accent_content_returns() { return Cast<Content>::info(); }

// The counterpart of accent_construct for a fixed accent: the character comes from the table, so
// no cast is needed, and errors can come only from reading the arguments.
SourceResult<Value> apply_accent(Args& args, char32_t accent) {
    Content base = TRY(args_expect_content(args, "base"));
    std::optional<Rel> size = TRY(args_named_rel_length(args, "size"));
    std::optional<bool> dotless = TRY(args_named_bool(args, "dotless"));
    return Value(content_new<AccentElem>({std::move(base), Accent{accent}, size, dotless}));
}

// A native wrapper has no slot for data, so each row gets its own
// instantiation, which reads its character from the table.
template <std::size_t I>
SourceResult<Value> accent_wrapper(Engine&, Tracked<Context>, Args& args) {
    return apply_accent(args, kAccents[I].combining);
}

// Expands the index sequence 0 to 18 into one function pointer per row, in table order, so entry 5
// applies U+0305.
template <std::size_t... I>
constexpr std::array<NativeWrapper, sizeof...(I)> accent_wrappers(std::index_sequence<I...>) {
    return {&accent_wrapper<I>...};
}

constexpr std::array<NativeWrapper, kAccents.size()> kAccentWrappers =
    accent_wrappers(std::make_index_sequence<kAccents.size()>());

struct AccentTable {
    // Descriptions hold views into `texts`; both live for the run.
    std::array<NativeFunc, kAccents.size()> funcs;
    // Two strings per row, the title at 2 * i and the docs at 2 * i + 1; row 3 owns 6 and 7.
    std::array<std::string, 2 * kAccents.size()> texts;
};

// Builds the table on the first call; concurrent callers wait in call_once until it is done. The
// table is never freed, so pointers to its functions stay valid for the run.
const AccentTable& accent_table() {
    static std::once_flag once;
    static const AccentTable* table = nullptr;
    std::call_once(once, [] {
        // Filled in place on the heap, because moving the strings afterwards could leave the views
        // in title and docs dangling. Each text is stored before a view of it is taken.
        auto* t = new AccentTable();
        for (std::size_t i = 0; i < kAccents.size(); ++i) {
            const std::string c = accent_char_text(kAccents[i].combining).to_string();
            t->texts[2 * i] = "Accent (" + c + ")";
            t->texts[2 * i + 1] = "Adds the accent " + c + " on an expression.";
            NativeFunc& f = t->funcs[i];
            f.name = "(..) => ..";
            f.title = t->texts[2 * i];
            f.docs = t->texts[2 * i + 1];
            f.wrapper = kAccentWrappers[i];
            f.build_params = &accent_params;
            f.build_returns = &accent_content_returns;
        }
        table = t;
    });
    return *table;
}

} // namespace

// Matches the combining character only, not its spellings: U+0302 finds a function, "^" gives
// null. The table is built on the first match, so failed lookups never allocate it.
const NativeFunc* accent_table_function(char32_t combining) {
    for (std::size_t i = 0; i < kAccents.size(); ++i) {
        if (kAccents[i].combining == combining) return &accent_table().funcs[i];
    }
    return nullptr;
}

} // namespace glyve
