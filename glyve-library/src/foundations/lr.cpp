/*
 * Builds `lr` elements from three directions: the element's own constructor, `floor` and `ceil`,
 * and functions generated for a table of delimiter pairs. The delimiting functions all run through
 * lr_delimit_args, which reads the arguments and hands them to lr_delimited_content. A symbol's
 * text reaches its function through symbol_function, which tries accents, then the two fixed
 * functions, then the pair table. The pairs, their wrappers and their function descriptions are
 * parallel arrays that share one index, and the descriptions are filled in on first use and kept
 * for the run.
 */
#include "glyve-library/src/foundations/lr.hpp"

#include "glyve-library/src/foundations/accent.hpp"

#include <array>
#include <mutex>
#include <string>
#include <utility>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/symbol_elem.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

// A relative length stored in a style property.
void property_debug(DebugFormatter& f, const Rel& v) { debug_relative(v, f); }
void property_hash(Sip13Hasher128& h, const Rel& v) { v.hash(h); }

namespace {

Str lr_char_text(char32_t c) {
    // Four bytes hold the longest UTF-8 encoding of one character. The buffer gets no terminator,
    // so the length must go with it: ⌊ (U+230A) yields a view of three bytes.
    char buf[4];
    const std::size_t n = encode_utf8(c, buf);
    return Str(std::string_view(buf, n));
}

// The constructor: the named `size`, then every positional argument as
// content, joined with commas between them.
SourceResult<Content> lr_construct(Engine&, Args& args) {
    std::optional<Rel> size = TRY(args_named_rel_length(args, "size"));
    CowVec<Content> parts = TRY(args_all_content(args));
    Content body = content_empty_static();
    // The first part replaces the empty body, so no comma leads the result. Arguments a, b, c give
    // the body a , b , c; a single argument is used as it is, and no arguments leave the empty
    // content.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i == 0) {
            body = parts[0];
            continue;
        }
        body = content_add(std::move(body), symbol_elem_packed(Str(",")));
        body = content_add(std::move(body), parts[i]);
    }
    return content_new<LrElem>({size, std::move(body)});
}

SourceResult<Styles> lr_set(Engine&, Args& args) {
    Styles styles;
    std::optional<Rel> size = TRY(args_named_rel_length(args, "size"));
    // The 0 is the id of `size` and has to agree with kId in FieldStyle below. The property stores
    // a plain Rel, not an optional, and nothing is pushed when `size` was not given, so such a
    // rule leaves the value from outer rules alone.
    if (size) styles.push_back(StyleEntry(Property{&LrElem::kElement, 0, PropertyValue::of(*size), args.span}));
    return styles;
}

// A math element: met outside a formula, realization wraps it in one.
const void* lr_capability(CapabilityId id) {
    return id == capability_id<MathOnly>() ? &kCapabilityMarker : nullptr;
}

} // namespace

// `size` reads through set rules (100 % where none applies), for field
// access, show rules and materialisation alike.
template <>
struct FieldStyle<&LrElem::Fields::size> {
    static constexpr bool kEnabled = true;
    // Must match the id that lr_set stores the property under, or a set `size` would not be found.
    static constexpr uint8_t kId = 0;
    static constexpr bool kFolded = false;
    static Rel default_value() { return Rel{Ratio::one(), {}}; }
};

GLYVE_ELEMENT_IMPL(LrElem, GLYVE_LR_FIELDS)

constinit const Element LrElem::kElement = element_descriptor<LrElem>({
    .name = "lr",
    .title = "Left/Right",
    .docs = "Scales delimiters.",
    .definition_path = __FILE__,
    .type_name = "LrElem",
    .construct = &lr_construct,
    .set = &lr_set,
    .capability = &lr_capability,
});

Content lr_delimited_content(char32_t open, Content body, char32_t close, std::optional<Rel> size) {
    // Read the span before the body is moved into the children below; afterwards `body` is in a
    // moved-from state.
    const Span span = body.span();
    ContentList children;
    children.reserve(3);
    children.push_back(symbol_elem_packed(lr_char_text(open)));
    children.push_back(std::move(body));
    children.push_back(symbol_elem_packed(lr_char_text(close)));
    Content seq = content_new<SequenceElem>({std::move(children)});
    return content_new<LrElem>({size, std::move(seq)}, span);
}

// ---------------------------------------------------------------------------
// `floor`, `ceil` and the delimiter functions

std::vector<ParamInfo> lr_delimited_params() {
    std::vector<ParamInfo> params;
    params.push_back(param_named("size",
                                 "The size of the brackets, relative to the height of the wrapped content.\n\n"
                                 "Defaults to the current value of `lr.size`.",
                                 Cast<Rel>::info()));
    params.push_back(param_positional("body", "The expression to wrap.", Cast<Content>::info()));
    return params;
}

// An absent `size` is passed on as none rather than filled in with 100 %, so the element can still
// take it from set rules. args_finish comes after both reads because it must see the arguments
// with `size` and the body already taken. The first step that fails returns its error, and no
// element is built.
SourceResult<Value> lr_delimit_args(Args& args, char32_t open, char32_t close) {
    std::optional<Rel> size = TRY(args_named_rel_length(args, "size"));
    Content body = TRY(args_expect_content(args, "body"));
    TRY(args_finish(args));
    return Value(lr_delimited_content(open, std::move(body), close, size));
}

namespace {

std::vector<ParamInfo> delimited_params() { return lr_delimited_params(); }
CastInfo lr_content_returns() { return Cast<Content>::info(); }

SourceResult<Value> delimit(Args& args, char32_t open, char32_t close) { return lr_delimit_args(args, open, close); }

SourceResult<Value> floor_wrapper(Engine&, Tracked<Context>, Args& args) { return delimit(args, U'⌊', U'⌋'); }
SourceResult<Value> ceil_wrapper(Engine&, Tracked<Context>, Args& args) { return delimit(args, U'⌈', U'⌉'); }

constinit const NativeFunc kFloor{
    .name = "floor",
    .title = "Floor",
    .docs = "Floors an expression.",
    .wrapper = &floor_wrapper,
    .build_params = &delimited_params,
    .build_returns = &lr_content_returns,
};

constinit const NativeFunc kCeil{
    .name = "ceil",
    .title = "Ceil",
    .docs = "Ceils an expression.",
    .wrapper = &ceil_wrapper,
    .build_params = &delimited_params,
    .build_returns = &lr_content_returns,
};

struct DelimiterPair {
    char32_t open;
    char32_t close;
};

// Opening character, closing character; ⎰ and ⎱ close each other.
constexpr std::array<DelimiterPair, 33> kDelimiterPairs = {{
    {0x0028, 0x0029}, // ( )
    {0x27EE, 0x27EF}, // ⟮ ⟯
    {0x2987, 0x2988}, // ⦇ ⦈
    {0x2985, 0x2986}, // ⦅ ⦆
    {0x2993, 0x2994}, // ⦓ ⦔
    {0x2995, 0x2996}, // ⦕ ⦖
    {0x007B, 0x007D}, // { }
    {0x2983, 0x2984}, // ⦃ ⦄
    {0x005B, 0x005D}, // [ ]
    {0x298D, 0x2990}, // ⦍ ⦐
    {0x298F, 0x298E}, // ⦏ ⦎
    {0x27E6, 0x27E7}, // ⟦ ⟧
    {0x298B, 0x298C}, // ⦋ ⦌
    {0x2772, 0x2773}, // ❲ ❳
    {0x27EC, 0x27ED}, // ⟬ ⟭
    {0x2997, 0x2998}, // ⦗ ⦘
    {0x27C5, 0x27C6}, // ⟅ ⟆
    {0x23B0, 0x23B1}, // ⎰ ⎱
    {0x23B1, 0x23B0}, // ⎱ ⎰
    {0x29D8, 0x29D9}, // ⧘ ⧙
    {0x29DA, 0x29DB}, // ⧚ ⧛
    {0x27E8, 0x27E9}, // ⟨ ⟩
    {0x29FC, 0x29FD}, // ⧼ ⧽
    {0x2991, 0x2992}, // ⦑ ⦒
    {0x2989, 0x298A}, // ⦉ ⦊
    {0x27EA, 0x27EB}, // ⟪ ⟫
    {0x231C, 0x231D}, // ⌜ ⌝
    {0x231E, 0x231F}, // ⌞ ⌟
    {0x007C, 0x007C}, // | |
    {0x2016, 0x2016}, // ‖ ‖
    {0x2980, 0x2980}, // ⦀ ⦀
    {0x2999, 0x2999}, // ⦙ ⦙
    {0x299A, 0x299A}, // ⦚ ⦚
}};

// A native wrapper has no slot for data, so each pair gets its own
// instantiation, which reads its pair from the table.
template <std::size_t I>
SourceResult<Value> delimiter_wrapper(Engine&, Tracked<Context>, Args& args) {
    return delimit(args, kDelimiterPairs[I].open, kDelimiterPairs[I].close);
}

template <std::size_t... I>
constexpr std::array<NativeWrapper, sizeof...(I)> delimiter_wrappers(std::index_sequence<I...>) {
    return {&delimiter_wrapper<I>...};
}

constexpr std::array<NativeWrapper, kDelimiterPairs.size()> kDelimiterWrappers =
    delimiter_wrappers(std::make_index_sequence<kDelimiterPairs.size()>());

struct DelimiterTable {
    // Descriptions hold views into `texts`; both live for the run.
    std::array<NativeFunc, kDelimiterPairs.size()> funcs;
    // Pair i keeps its title at 2i and its docs at 2i + 1. For [ ], at index 8, these are slots 16
    // and 17.
    std::array<std::string, 2 * kDelimiterPairs.size()> texts;
};

const DelimiterTable& delimiter_table() {
    static std::once_flag once;
    static const DelimiterTable* table = nullptr;
    // Threads that arrive during the first call wait here until the table is complete, so the
    // pointer read after this block is set.
    std::call_once(once, [] {
        // The table is filled in its final place and never freed. A short string may keep its
        // characters inside the string object, so moving or copying the table after the views are
        // taken could leave them pointing at the old storage. Callers may hold pointers to the
        // functions for the rest of the run.
        auto* t = new DelimiterTable();
        for (std::size_t i = 0; i < kDelimiterPairs.size(); ++i) {
            const std::string pair =
                lr_char_text(kDelimiterPairs[i].open).to_string() + lr_char_text(kDelimiterPairs[i].close).to_string();
            // For [ ] the title becomes "[] Left/Right" and the docs "Wraps an expression in [].";
            // both strings must be finished before the views below are taken.
            t->texts[2 * i] = pair + " Left/Right";
            t->texts[2 * i + 1] = "Wraps an expression in " + pair + ".";
            NativeFunc& f = t->funcs[i];
            f.name = "(..) => ..";
            f.title = t->texts[2 * i];
            f.docs = t->texts[2 * i + 1];
            f.wrapper = kDelimiterWrappers[i];
            f.build_params = &delimited_params;
            f.build_returns = &lr_content_returns;
        }
        table = t;
    });
    return *table;
}

} // namespace

const NativeFunc& floor_native() { return kFloor; }
const NativeFunc& ceil_native() { return kCeil; }

// Matches opening characters only: ) gives null, while | gives its function because it opens its
// own pair. The description table is built only once a character has matched, so a failed lookup
// does not trigger it.
const NativeFunc* delimiter_function(char32_t open) {
    for (std::size_t i = 0; i < kDelimiterPairs.size(); ++i) {
        if (kDelimiterPairs[i].open == open) return &delimiter_table().funcs[i];
    }
    return nullptr;
}

// Openers are searched first, then closers: ( gives ) in the first loop and ) gives ( in the
// second. A character that opens a pair, such as | or ⎱, is settled by the first loop. ⌊ and ⌈ are
// not in the table and give none.
std::optional<char32_t> lr_delimiter_partner(char32_t c) {
    for (const DelimiterPair& pair : kDelimiterPairs) {
        if (pair.open == c) return pair.close;
    }
    for (const DelimiterPair& pair : kDelimiterPairs) {
        if (pair.close == c) return pair.open;
    }
    return std::nullopt;
}

// Works in two steps: the text is reduced to its combining character, which is then the key into
// the accent table. Text that names no accent stops at the first step.
const NativeFunc* accent_function(std::string_view accent) {
    const std::optional<char32_t> combining = accent_combining_char(accent);
    if (!combining) return nullptr;
    return accent_table_function(*combining);
}

const NativeFunc* symbol_function(std::string_view text) {
    // Accents win over delimiters if a text could be read as both.
    if (const NativeFunc* accent = accent_function(text)) return accent;
    std::size_t pos = 0;
    if (text.empty()) return nullptr;
    const char32_t c = decode_utf8(text, pos);
    // Decoding moves `pos` past one character, so anything left over means the text is longer than
    // one. "((" stops at 1 of 2 bytes and gives null; "⟦" ends at 3 of 3 and goes on.
    if (pos != text.size()) return nullptr;
    // These two have to be matched here because the pair table has no entry for them.
    if (c == U'⌈') return &kCeil;
    if (c == U'⌊') return &kFloor;
    return delimiter_function(c);
}

} // namespace glyve
