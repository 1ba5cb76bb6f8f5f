/*
 * Defines the math elements vec, cases and mat: how their arguments are parsed, stored, styled and
 * read back. Script values pass through the casts for delimiters, alignment and augmentation, then
 * either into an element's own fields by a construct function or into style properties by a set
 * function. Later the reader functions combine both sources, taking the element's own value ahead
 * of the style chain. The property ids tie this together: the numbers passed by the set functions
 * must agree with those in the FieldStyle specialisations. Augmentation is the one property whose
 * two sources are merged instead of one replacing the other.
 */
#include "glyve-library/src/math/matrix.hpp"

#include <string>
#include <utility>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/limits.hpp"
#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/foundations/symbol.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/fold.hpp"
#include "glyve-library/src/math/frac.hpp"
#include "glyve-library/src/visualize/stroke_cast.hpp"
#include "glyve-syntax/src/math_class.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

namespace {

Str char_str(char32_t c) {
    // Four bytes is the longest UTF-8 encoding of one code point. The buffer has no terminating
    // zero, so the text is built from the returned length.
    char buf[4];
    const std::size_t n = encode_utf8(c, buf);
    return Str(std::string_view(buf, n));
}

// A character's Debug form: the character between single quotes.
std::string char_debug_text(char32_t c) {
    std::string out = "'";
    // Only the quote and the backslash are escaped. A quote comes out as '\'' and an opening
    // parenthesis as '('.
    if (c == U'\'' || c == U'\\') out += '\\';
    out += char_str(c).view();
    out += '\'';
    return out;
}

// Accepts Unicode scalar values: up to U+10FFFF, without the surrogates U+D800 to U+DFFF.
// infer_partner needs this because stepping by one can land outside the range, as U+D7FF + 1 does.
bool valid_scalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

CastInfo single_delimiter_info() {
    return cast_info_add(cast_info_add(CastInfo::of_kind(ValueKind::None), CastInfo::of_kind(ValueKind::Symbol)),
                         CastInfo::of_kind(ValueKind::Str));
}

// Adds arrays to what a single delimiter accepts. It serves both the error in
// delimiter_pair_from_value and the input description of DelimiterPair fields, so the two cannot
// drift apart.
CastInfo delimiter_pair_info() { return cast_info_add(CastInfo::of_kind(ValueKind::Array), single_delimiter_info()); }

// The partner of a single delimiter. Pairs with a table entry take it (in
// either direction): the neighbouring code point of ⦍ and ⦏ is the bracket
// with its tick in the wrong corner.
std::optional<char32_t> infer_partner(char32_t c) {
    // The table must be asked before the neighbour rule. Curly braces show why: U+007B and U+007D
    // are two apart, so adding one to the opening brace would give the vertical bar.
    if (std::optional<char32_t> known = lr_delimiter_partner(c)) return known;
    const std::optional<MathClass> cls = math_class(c);
    if (cls == MathClass::Opening) {
        // Without a table entry an opening character pairs with the next code point, for instance
        // U+27E8 with U+27E9. If that is not a scalar value, the pair simply gets no closing side.
        if (!valid_scalar(c + 1)) return std::nullopt;
        return c + 1;
    }
    if (cls == MathClass::Closing) {
        // The test for zero comes first because char32_t is unsigned and 0 - 1 would wrap to the
        // largest value.
        if (c == 0 || !valid_scalar(c - 1)) return std::nullopt;
        return c - 1;
    }
    // Reached by fences, which are their own partner: a vertical bar gives a vertical bar on both
    // sides. Callers must have checked the class already, since a letter would also come back
    // unchanged here.
    return c;
}

} // namespace

// ---------------------------------------------------------------------------
// Delimiter pairs

HintedResult<std::optional<char32_t>> delimiter_from_value(Value value) {
    char32_t c = 0;
    // None is a successful result holding an empty optional, meaning no delimiter on that side. It
    // must not be confused with the error results below.
    if (value.is(ValueKind::None)) return std::optional<char32_t>();
    if (value.is(ValueKind::Symbol)) {
        // The symbol is reduced to its selected variant's text and then takes the same
        // one-character cast as a string. The cast's own error is replaced by a message that
        // speaks of symbols.
        HintedResult<char32_t> one = char_from_value(Value(Str(symbol_select_variant(value.symbol()))));
        if (!one) return err(hinted_from_message(Str("expected a single-codepoint symbol")));
        c = *one;
    } else if (value.is(ValueKind::Str)) {
        HintedResult<char32_t> one = char_from_value(std::move(value));
        if (!one) return err(hinted_from_message(Str("expected exactly one character")));
        c = *one;
    } else {
        return err(cast_info_error(single_delimiter_info(), value));
    }
    // Only opening, closing and fence characters get through, so a pair built from this function
    // holds nothing else before a partner is inferred. A letter such as "a" fails with: invalid
    // delimiter: "a".
    const std::optional<MathClass> cls = math_class(c);
    if (cls != MathClass::Opening && cls != MathClass::Closing && cls != MathClass::Fence) {
        Str text("invalid delimiter: \"");
        text.append(char_str(c).view());
        text.append("\"");
        return err(hinted_from_message(std::move(text)));
    }
    return std::optional<char32_t>(c);
}

HintedResult<DelimiterPair> delimiter_pair_from_value(Value value) {
    if (value.is(ValueKind::Array)) {
        // In the array form both sides are taken as written and no partner is inferred. This is
        // how a one-sided pair is expressed: none followed by "]" leaves open empty and sets
        // close.
        const Array& items = value.array();
        if (items.size() != 2) {
            return err(hinted_from_message(Str("expected 2 delimiters, found " + std::to_string(items.size()))));
        }
        DelimiterPair pair;
        pair.open = TRY(delimiter_from_value(items[0]));
        pair.close = TRY(delimiter_from_value(items[1]));
        return pair;
    }
    if (value.is(ValueKind::None) || value.is(ValueKind::Symbol) || value.is(ValueKind::Str)) {
        // A single value goes into open even when it is a closing character. Thus ")" yields open
        // ")" and close "(", a reversed pair. For none, open stays empty, inference is skipped and
        // both sides are empty.
        DelimiterPair pair;
        pair.open = TRY(delimiter_from_value(std::move(value)));
        if (pair.open) pair.close = infer_partner(*pair.open);
        return pair;
    }
    return err(cast_info_error(delimiter_pair_info(), value));
}

// Writes two entries in every case, even for matching brackets. A shorter single-value form would
// lose information, because delimiter_pair_from_value would infer a partner for a side that is
// really empty.
Value delimiter_pair_into_value(const DelimiterPair& pair) {
    Array items;
    items.reserve(2);
    items.push_back(pair.open ? Value(char_str(*pair.open)) : Value::none());
    items.push_back(pair.close ? Value(char_str(*pair.close)) : Value::none());
    return Value::from_array(std::move(items));
}

SourceResult<std::optional<DelimiterPair>> args_named_delim(Args& args) {
    return args_named_with<DelimiterPair>(args, "delim", delimiter_pair_from_value);
}

namespace {

void debug_opt_char(DebugFormatter& f, const std::optional<char32_t>& c) {
    if (!c) {
        f.write("None");
        return;
    }
    f.tuple("Some").entry([&] { f.write(char_debug_text(*c)); }).finish();
}

} // namespace

void property_debug(DebugFormatter& f, const DelimiterPair& v) {
    auto s = f.struct_("DelimiterPair");
    s.field("open", [&] { debug_opt_char(f, v.open); });
    s.field("close", [&] { debug_opt_char(f, v.close); });
    s.finish();
}

void property_hash(Sip13Hasher128& h, const DelimiterPair& v) {
    for (const std::optional<char32_t>& c : {v.open, v.close}) {
        // The presence flag goes in before the character, so that a missing side leaves a trace.
        // An opening-only "(" feeds true, 0x28, false, while a closing-only "(" feeds false, true,
        // 0x28.
        h.write_bool(c.has_value());
        if (c) h.write_u32(*c);
    }
}

// ---------------------------------------------------------------------------
// Augmentation

bool operator==(const Augment& a, const Augment& b) {
    if (!(a.hline == b.hline) || !(a.vline == b.vline)) return false;
    // Settles every case where at least one stroke is auto: equal if both are, unequal otherwise.
    // The get() calls below therefore run only when both strokes hold a custom value.
    if (a.stroke.is_auto() || b.stroke.is_auto()) return a.stroke.is_auto() && b.stroke.is_auto();
    return a.stroke.get() == b.stroke.get();
}

namespace {

CastInfo augment_info() {
    return cast_info_add(cast_info_add(CastInfo::of_kind(ValueKind::Int), CastInfo::of_kind(ValueKind::Dict)),
                         CastInfo::of_kind(ValueKind::None));
}

void debug_offsets(DebugFormatter& f, const AugmentOffsets& offsets) {
    f.tuple("AugmentOffsets")
        .entry([&] {
            auto l = f.list();
            for (int64_t o : offsets) l.entry([&] { f.write(std::to_string(o)); });
            l.finish();
        })
        .finish();
}

void hash_offsets(Sip13Hasher128& h, const AugmentOffsets& offsets) {
    // The length prefix keeps adjacent lists apart. Without it, hline [1] with an empty vline
    // would feed the same words as an empty hline with vline [1]. Negative offsets wrap in the
    // cast but stay distinct from one another.
    h.write_len(offsets.size());
    for (int64_t o : offsets) h.write_u64(static_cast<uint64_t>(o));
}

Value offsets_into_value(const AugmentOffsets& offsets) {
    Array items;
    items.reserve(offsets.size());
    for (int64_t o : offsets) items.push_back(Value::integer(o));
    return Value::from_array(std::move(items));
}

} // namespace

// A lone integer is shorthand for a list of one, so 3 becomes [3]. Arrays keep their order,
// duplicates and negative numbers, and no range is checked against the matrix size. One entry that
// is not an integer fails the whole value.
HintedResult<AugmentOffsets> augment_offsets_from_value(Value value) {
    AugmentOffsets out;
    if (value.is(ValueKind::Int)) {
        out.push_back(value.as_int());
        return out;
    }
    if (value.is(ValueKind::Array)) {
        for (const Value& item : value.array()) {
            if (!item.is(ValueKind::Int)) return err(cast_info_error(CastInfo::of_kind(ValueKind::Int), item));
            out.push_back(item.as_int());
        }
        return out;
    }
    return err(cast_info_error(cast_info_add(CastInfo::of_kind(ValueKind::Int), CastInfo::of_kind(ValueKind::Array)),
                               value));
}

HintedResult<OptAugment> augment_from_value(Value value) {
    // An explicit none is a valid augmentation value and succeeds with an empty OptAugment.
    if (value.is(ValueKind::None)) return OptAugment();
    if (value.is(ValueKind::Int)) {
        // A bare integer means a vertical line: 2 gives vline [2], leaving hline and stroke at
        // their defaults.
        Augment a;
        a.vline.push_back(value.as_int());
        return OptAugment(std::move(a));
    }
    if (value.is(ValueKind::Dict)) {
        const Dict& dict = value.dict();
        Augment a;
        // Keys that are absent leave the member as a fresh Augment has it. Each offset key takes
        // either an integer or an array, through augment_offsets_from_value.
        if (const Value* h = dict.get("hline")) a.hline = TRY(augment_offsets_from_value(*h));
        if (const Value* v = dict.get("vline")) a.vline = TRY(augment_offsets_from_value(*v));
        if (const Value* s = dict.get("stroke")) a.stroke = Smart<Stroke>::custom(TRY(stroke_from_value(*s)));
        return OptAugment(std::move(a));
    }
    return err(cast_info_error(augment_info(), value));
}

// Merges strokes only; the line offsets of inner win outright and those of outer are dropped. With
// inner vline [2] and auto stroke, and outer vline [1] and a custom stroke, the result is vline
// [2] drawn with the outer stroke. An empty inner stays empty, so none switches off an inherited
// augmentation.
OptAugment augment_fold(OptAugment inner, const OptAugment& outer) {
    if (!inner || !outer) return inner;
    // An auto inner stroke has no value to fold, so it takes the outer one whole, which may be
    // auto too. Two custom strokes are combined by style_fold_stroke, with inner as the first
    // argument.
    if (inner->stroke.is_auto()) inner->stroke = outer->stroke;
    else if (outer->stroke.is_custom())
        inner->stroke = Smart<Stroke>::custom(style_fold_stroke(inner->stroke.get(), outer->stroke.get()));
    return inner;
}

Value augment_into_value(const OptAugment& v) {
    if (!v) return Value::none();
    // The inverse of the integer shorthand in augment_from_value. It applies only if nothing else
    // would be lost: vline [2] alone gives 2, while vline [1, 3] or a custom stroke needs the
    // dictionary.
    if (v->stroke.is_auto() && v->hline.empty() && v->vline.size() == 1) return Value::integer(v->vline[0]);
    Dict dict;
    dict_map_insert(dict.make_mut(), Str("hline"), offsets_into_value(v->hline));
    dict_map_insert(dict.make_mut(), Str("vline"), offsets_into_value(v->vline));
    dict_map_insert(dict.make_mut(), Str("stroke"), v->stroke.is_auto() ? Value::auto_() : stroke_into_value(v->stroke.get()));
    return Value(std::move(dict));
}

void property_debug(DebugFormatter& f, const OptAugment& v) {
    if (!v) {
        f.write("None");
        return;
    }
    auto s = f.struct_("Augment");
    s.field("hline", [&] { debug_offsets(f, v->hline); });
    s.field("vline", [&] { debug_offsets(f, v->vline); });
    s.field("stroke", [&] {
        if (v->stroke.is_auto()) f.write("Auto");
        else f.tuple("Custom").entry([&] { debug_stroke(v->stroke.get(), f); }).finish();
    });
    s.finish();
}

void property_hash(Sip13Hasher128& h, const OptAugment& v) {
    // An empty value feeds a single false and stops. The stroke below gets its own flag too, so
    // auto and custom strokes feed different input.
    h.write_bool(v.has_value());
    if (!v) return;
    hash_offsets(h, v->hline);
    hash_offsets(h, v->vline);
    h.write_bool(v->stroke.is_custom());
    if (v->stroke.is_custom()) stroke_hash_words(v->stroke.get(), h);
}

// ---------------------------------------------------------------------------
// Field traits

static void field_hash(Sip13Hasher128& h, const DelimiterPair& v) { property_hash(h, v); }
static bool field_eq(const DelimiterPair& a, const DelimiterPair& b) { return a == b; }
static Value field_into_value(const DelimiterPair& v) { return delimiter_pair_into_value(v); }
static void math_debug_write(DebugFormatter& f, const DelimiterPair& v) { property_debug(f, v); }
template <>
struct FieldInput<DelimiterPair> {
    static CastInfo input() { return delimiter_pair_info(); }
};

static void field_hash(Sip13Hasher128& h, HAlignment v) { h.write_u8(static_cast<uint8_t>(v)); }
static bool field_eq(HAlignment a, HAlignment b) { return a == b; }
static Value field_into_value(HAlignment v) { return alignment_into_value(Alignment::h(v)); }
static void math_debug_write(DebugFormatter& f, HAlignment v) { property_debug(f, v); }
template <>
struct FieldInput<HAlignment> {
    static CastInfo input() { return CastInfo::of_type(kAlignmentType); }
};


static void field_hash(Sip13Hasher128& h, const OptAugment& v) { property_hash(h, v); }
static bool field_eq(const OptAugment& a, const OptAugment& b) { return a == b; }
static Value field_into_value(const OptAugment& v) { return augment_into_value(v); }
static void math_debug_write(DebugFormatter& f, const OptAugment& v) { property_debug(f, v); }
template <>
struct FieldInput<OptAugment> {
    static CastInfo input() { return augment_info(); }
};

static void field_hash(Sip13Hasher128& h, const ContentRows& v) {
    // The row count comes first, and each row is then hashed as a content list of its own.
    h.write_len(v.size());
    for (const ContentList& row : v) field_hash(h, row);
}
static bool field_eq(const ContentRows& a, const ContentRows& b) {
    // Comparing the row counts first keeps b[i] in range in the loop. Rows of different lengths
    // are left to the ContentList overload.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!field_eq(a[i], b[i])) return false;
    }
    return true;
}
// Produces an array of row arrays, the same nesting that mat_rows reads as one row per argument.
static Value field_into_value(const ContentRows& v) {
    Array rows;
    rows.reserve(v.size());
    for (const ContentList& row : v) {
        Array cells;
        cells.reserve(row.size());
        for (const Content& c : row) cells.push_back(Value(c));
        rows.push_back(Value::from_array(std::move(cells)));
    }
    return Value::from_array(std::move(rows));
}
static void math_debug_write(DebugFormatter& f, const ContentRows& v) {
    auto l = f.list();
    for (const ContentList& row : v) l.entry([&] { content_list_debug_fmt(row, f); });
    l.finish();
}
template <>
struct FieldInput<ContentRows> {
    static CastInfo input() { return CastInfo::of_kind(ValueKind::Array); }
};

// Selected by element and value type, not by field name. It gives a default-constructed Rel, which
// is separate from the em gaps set as FieldStyle defaults below.
template <>
struct ExternalDefault<MatElem, Rel> {
    static constexpr bool kEnabled = true;
    static Value value() { return Value(Rel{}); }
};

static DelimiterPair paren_pair() { return DelimiterPair{U'(', U')'}; }
// The ratio and absolute parts are zero, so the gap is purely em-based and scales with the font
// size.
static Rel em_gap(double em) { return Rel{Ratio::zero(), Length{Abs::zero(), Em::of(em)}}; }

// Ties a field to its style id and default. The id must equal the number the element's set
// function hands to push_property for the same field, so change both together. Fields declared
// this way are not folded.
#define GLYVE_MATRIX_STYLE(E, member, id, T, dflt)                                                 \
    template <>                                                                                    \
    struct FieldStyle<&E::Fields::member> {                                                        \
        static constexpr bool kEnabled = true;                                                     \
        static constexpr uint8_t kId = id;                                                         \
        static constexpr bool kFolded = false;                                                     \
        static T default_value() { return dflt; }                                                  \
    };
// The brace pair for cases is wrapped in parentheses because the preprocessor would otherwise
// split it at its comma into two macro arguments. In mat the id 2 belongs to augment, which is
// specialised separately below.
GLYVE_MATRIX_STYLE(VecElem, delim, 0, DelimiterPair, paren_pair())
GLYVE_MATRIX_STYLE(VecElem, align, 1, HAlignment, HAlignment::Center)
GLYVE_MATRIX_STYLE(VecElem, gap, 2, Rel, em_gap(0.2))
GLYVE_MATRIX_STYLE(CasesElem, delim, 0, DelimiterPair, (DelimiterPair{U'{', U'}'}))
GLYVE_MATRIX_STYLE(CasesElem, reverse, 1, bool, false)
GLYVE_MATRIX_STYLE(CasesElem, gap, 2, Rel, em_gap(0.2))
GLYVE_MATRIX_STYLE(MatElem, delim, 0, DelimiterPair, paren_pair())
GLYVE_MATRIX_STYLE(MatElem, align, 1, HAlignment, HAlignment::Center)
GLYVE_MATRIX_STYLE(MatElem, row_gap, 4, Rel, em_gap(0.2))
GLYVE_MATRIX_STYLE(MatElem, column_gap, 5, Rel, em_gap(0.5))
#undef GLYVE_MATRIX_STYLE

template <>
struct FieldStyle<&MatElem::Fields::augment> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = 2;
    // Written out by hand because the macro fixes this flag to false. mat_augment correspondingly
    // merges the element's own value with the style value.
    static constexpr bool kFolded = true;
    static OptAugment default_value() { return std::nullopt; }
};

// An explicit specialisation must be declared before any use that would instantiate it, so new
// field traits and styles belong above this point.
GLYVE_ELEMENT_IMPL(VecElem, GLYVE_VEC_FIELDS)
GLYVE_ELEMENT_IMPL(CasesElem, GLYVE_CASES_FIELDS)
GLYVE_ELEMENT_IMPL(MatElem, GLYVE_MAT_FIELDS)

namespace {

// The alignment: an alignment value without a vertical part.
HintedResult<HAlignment> halign_cast(Value value) {
    HintedResult<Alignment> a = Cast<Alignment>::from_value(std::move(value));
    if (!a) return err(std::move(a).error());
    // A purely horizontal alignment passes. Anything else falls through to an error that quotes
    // the alignment found.
    if (std::optional<HAlignment> x = a->as_horizontal()) return *x;
    Str text("expected `start`, `left`, `center`, `right`, or `end`, found ");
    text.append(alignment_repr(*a).view());
    return err(hinted_from_message(std::move(text)));
}

SourceResult<std::optional<HAlignment>> args_named_halign(Args& args) {
    return args_named_with<HAlignment>(args, "align", halign_cast);
}

// The two optional layers differ in meaning: the outer one is empty when the argument was not
// given, the inner one when it was given as none. Collapsing them would make none unable to
// override an inherited augmentation.
SourceResult<std::optional<OptAugment>> args_named_augment(Args& args) {
    return args_named_with<OptAugment>(args, "augment", augment_from_value);
}

// Adds nothing for an argument that was not given, so a set rule touches just the fields it names.
// The property keeps a pointer to the element, so elem must outlive the styles; the callers pass
// the static kElement descriptors.
template <class T>
void push_property(Styles& styles, const Element& elem, uint8_t id, const std::optional<T>& v, Span span) {
    if (v) styles.push_back(StyleEntry(Property{&elem, id, PropertyValue::of(*v), span}));
}

SourceResult<Content> vec_construct(Engine&, Args& args) {
    // Each TRY returns at once on failure, so with several bad arguments the first one in this
    // order is reported. Fields that were not given stay empty and are resolved from styles when
    // read.
    VecElem::Fields f;
    f.delim = TRY(args_named_delim(args));
    f.align = TRY(args_named_halign(args));
    f.gap = TRY(args_named_rel_length(args, "gap"));
    f.children = TRY(args_all_content(args));
    return content_new<VecElem>(std::move(f));
}

SourceResult<Styles> vec_set(Engine&, Args& args) {
    const std::optional<DelimiterPair> delim = TRY(args_named_delim(args));
    const std::optional<HAlignment> align = TRY(args_named_halign(args));
    const std::optional<Rel> gap = TRY(args_named_rel_length(args, "gap"));
    Styles styles;
    // The ids 0, 1 and 2 repeat those of the FieldStyle lines for VecElem. The children are no
    // style property and are not read here.
    push_property(styles, VecElem::kElement, 0, delim, args.span);
    push_property(styles, VecElem::kElement, 1, align, args.span);
    push_property(styles, VecElem::kElement, 2, gap, args.span);
    return styles;
}

SourceResult<Content> cases_construct(Engine&, Args& args) {
    CasesElem::Fields f;
    f.delim = TRY(args_named_delim(args));
    f.reverse = TRY(args_named_bool(args, "reverse"));
    f.gap = TRY(args_named_rel_length(args, "gap"));
    f.children = TRY(args_all_content(args));
    return content_new<CasesElem>(std::move(f));
}

SourceResult<Styles> cases_set(Engine&, Args& args) {
    const std::optional<DelimiterPair> delim = TRY(args_named_delim(args));
    const std::optional<bool> reverse = TRY(args_named_bool(args, "reverse"));
    const std::optional<Rel> gap = TRY(args_named_rel_length(args, "gap"));
    Styles styles;
    push_property(styles, CasesElem::kElement, 0, delim, args.span);
    // An explicit false is still pushed, since push_property tests whether a value is present and
    // not the value itself. It can thus undo an earlier true.
    push_property(styles, CasesElem::kElement, 1, reverse, args.span);
    push_property(styles, CasesElem::kElement, 2, gap, args.span);
    return styles;
}

// All arrays, one row each, or no arrays, one row of all the values. The
// padding is bounded first: a few short arguments must not be able to ask
// for billions of empty cells.
SourceResult<ContentRows> mat_rows(Args& args) {
    std::vector<Spanned<Value>> values = take_all_positional_values(args);
    ContentRows rows;
    bool any_array = false;
    // One array anywhere switches to the row-per-argument form, so the whole list is scanned
    // before any value is converted.
    for (const Spanned<Value>& v : values) any_array = any_array || v.value.is(ValueKind::Array);
    // A call with no positional values also lands here and yields one row without cells, not zero
    // rows.
    if (!any_array) {
        ContentList row;
        row.reserve(values.size());
        for (Spanned<Value>& v : values) row.push_back(value_display(std::move(v.value)));
        rows.push_back(std::move(row));
        return rows;
    }
    std::size_t longest = 0;
    for (const Spanned<Value>& v : values) {
        // Once an array has been seen, a mixed list is an error, placed at the first value that is
        // not an array.
        if (!v.value.is(ValueKind::Array)) {
            return err(hinted_error_at(v.span, cast_info_error(CastInfo::of_kind(ValueKind::Array), v.value)));
        }
        longest = std::max(longest, v.value.array().size());
    }
    // The product is formed in 128 bits so that it cannot overflow and slip under the limit.
    // Arrays of lengths 1, 2 and 4 count as 3 * 4 = 12 cells, padding included. A count exactly at
    // the limit is accepted.
    const unsigned __int128 cells = static_cast<unsigned __int128>(values.size()) * longest;
    if (cells > kMaxCollectionItems) return err(hinted_error_at(args.span, size_limit_message("matrix")));
    rows.reserve(values.size());
    for (Spanned<Value>& v : values) {
        ContentList row;
        // Short rows are filled with empty content on the right, so that all rows end up equally
        // long. Next to (1, 2, 3), the row (4) becomes 4 and two empty cells.
        row.reserve(longest);
        for (const Value& item : v.value.array()) row.push_back(value_display(item));
        while (row.size() < longest) row.push_back(content_empty_static());
        rows.push_back(std::move(row));
    }
    return rows;
}

// The named arguments shared by mat_construct and mat_set. An empty member means that the argument
// was not given.
struct MatArgs {
    std::optional<DelimiterPair> delim;
    std::optional<HAlignment> align;
    AugmentField augment;
    std::optional<Rel> row_gap;
    std::optional<Rel> column_gap;
};

SourceResult<MatArgs> mat_named(Args& args) {
    MatArgs m;
    m.delim = TRY(args_named_delim(args));
    m.align = TRY(args_named_halign(args));
    m.augment = TRY(args_named_augment(args));
    // gap is a shorthand without a field of its own; it fills whichever specific gap is missing.
    // With gap 1em and row-gap 2em, rows get 2em and columns 1em. It is read in any case, so an
    // invalid gap fails even if both others are given.
    const std::optional<Rel> gap = TRY(args_named_rel_length(args, "gap"));
    m.row_gap = TRY(args_named_rel_length(args, "row-gap"));
    if (!m.row_gap) m.row_gap = gap;
    m.column_gap = TRY(args_named_rel_length(args, "column-gap"));
    if (!m.column_gap) m.column_gap = gap;
    return m;
}

SourceResult<Content> mat_construct(Engine&, Args& args) {
    MatArgs m = TRY(mat_named(args));
    ContentRows rows = TRY(mat_rows(args));
    return content_new<MatElem>({.delim = m.delim,
                                 .align = m.align,
                                 .augment = std::move(m.augment),
                                 .row_gap = m.row_gap,
                                 .column_gap = m.column_gap,
                                 .rows = std::move(rows)});
}

SourceResult<Styles> mat_set(Engine&, Args& args) {
    MatArgs m = TRY(mat_named(args));
    Styles styles;
    push_property(styles, MatElem::kElement, 0, m.delim, args.span);
    push_property(styles, MatElem::kElement, 1, m.align, args.span);
    // If augment was given as none, a property holding an empty OptAugment is still pushed. The
    // ids must match the MatElem styles, where row_gap and column_gap are 4 and 5.
    push_property(styles, MatElem::kElement, 2, m.augment, args.span);
    push_property(styles, MatElem::kElement, 4, m.row_gap, args.span);
    push_property(styles, MatElem::kElement, 5, m.column_gap, args.span);
    return styles;
}

GLYVE_MATH_ELEM_DEBUG(vec_debug, VecElem, GLYVE_VEC_FIELDS)
GLYVE_MATH_ELEM_DEBUG(cases_debug, CasesElem, GLYVE_CASES_FIELDS)

void mat_debug(const Content& c, DebugFormatter& f) {
    const MatElem::Fields& x = content_fields<MatElem>(c);
    auto s = f.struct_("MatElem");
    math_debug_field(s, f, "delim", x.delim);
    math_debug_field(s, f, "align", x.align);
    math_debug_field(s, f, "augment", x.augment);
    math_debug_field(s, f, "row_gap", x.row_gap);
    math_debug_field(s, f, "column_gap", x.column_gap);
    math_debug_field(s, f, "rows", x.rows);
    s.finish();
}

} // namespace

// One capability function serves all three descriptors below.
GLYVE_MATH_ONLY_CAPABILITY(matrix_capability)

constinit const Element VecElem::kElement = element_descriptor<VecElem>({
    .name = "vec",
    .title = "Vector",
    .docs = "A column vector.",
    .definition_path = __FILE__,
    .type_name = "VecElem",
    .construct = &vec_construct,
    .set = &vec_set,
    .capability = &matrix_capability,
    .debug = &vec_debug,
});

constinit const Element CasesElem::kElement = element_descriptor<CasesElem>({
    .name = "cases",
    .title = "Cases",
    .docs = "A case distinction.",
    .definition_path = __FILE__,
    .type_name = "CasesElem",
    .construct = &cases_construct,
    .set = &cases_set,
    .capability = &matrix_capability,
    .debug = &cases_debug,
});

// constinit forces initialisation at compile time, so code that runs during static initialisation
// elsewhere can use the descriptor without depending on the order of translation units.
constinit const Element MatElem::kElement = element_descriptor<MatElem>({
    .name = "mat",
    .title = "Matrix",
    .docs = "A matrix.",
    .definition_path = __FILE__,
    .type_name = "MatElem",
    .construct = &mat_construct,
    .set = &mat_set,
    .capability = &matrix_capability,
    .debug = &mat_debug,
});

// Generates a reader that returns the element's own value if it was given and otherwise asks the
// style chain. The test is for presence: an explicit reverse of false, or a delimiter pair with
// both sides empty, still beats the styles.
#define GLYVE_MATRIX_READ(fn, E, member, T)                                                        \
    T fn(const Content& c, const StyleChain& styles) {                                             \
        const auto& own = content_fields<E>(c).member;                                             \
        if (own) return *own;                                                                      \
        return detail::field_from_styles<E, T, FieldStyle<&E::Fields::member>>(styles);            \
    }
GLYVE_MATRIX_READ(vec_delim, VecElem, delim, DelimiterPair)
GLYVE_MATRIX_READ(vec_align, VecElem, align, HAlignment)
GLYVE_MATRIX_READ(vec_gap, VecElem, gap, Rel)
GLYVE_MATRIX_READ(cases_delim, CasesElem, delim, DelimiterPair)
GLYVE_MATRIX_READ(cases_reverse, CasesElem, reverse, bool)
GLYVE_MATRIX_READ(cases_gap, CasesElem, gap, Rel)
GLYVE_MATRIX_READ(mat_delim, MatElem, delim, DelimiterPair)
GLYVE_MATRIX_READ(mat_align, MatElem, align, HAlignment)
GLYVE_MATRIX_READ(mat_row_gap, MatElem, row_gap, Rel)
GLYVE_MATRIX_READ(mat_column_gap, MatElem, column_gap, Rel)
#undef GLYVE_MATRIX_READ

OptAugment mat_augment(const Content& mat, const StyleChain& styles) {
    const AugmentField& own = content_fields<MatElem>(mat).augment;
    // The chain is read even when the element has its own augmentation, because folding may need
    // its stroke. An own value of none passes through augment_fold unchanged and hides the one
    // from the styles.
    OptAugment chain = detail::field_from_styles<MatElem, OptAugment, FieldStyle<&MatElem::Fields::augment>>(styles);
    if (own) return augment_fold(*own, chain);
    return chain;
}

} // namespace glyve
