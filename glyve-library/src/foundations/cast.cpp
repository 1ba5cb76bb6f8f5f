/*
 * Converts dynamic values to native types and words the message when a value doesn't fit. A
 * conversion first checks the value's kind, then takes the payload out, in some cases checking a
 * range or character count as well. On a kind mismatch it goes through `cast_fail`, which fetches
 * the target's description and hands it to `cast_info_error` along with the untouched value. That
 * function flattens the description into display texts, joins them into one sentence and may add a
 * hint. The descriptions themselves are built by `cast_info_add`, whose order of addition becomes
 * the order of the words in the message.
 */
#include "glyve-library/src/foundations/cast.hpp"

#include <string>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/symbol.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

// ---------------------------------------------------------------------------
// Descriptions

namespace {

// Compares `info` with the direct members only. A union nested inside `members` is compared as a
// whole, so an equal description buried in it does not count as held.
bool union_holds(const CowVec<CastInfo>& members, const CastInfo& info) {
    for (const CastInfo& m : members) {
        if (cast_info_eq(m, info)) return true;
    }
    return false;
}

} // namespace

// Both arguments are owned here, so whichever side is already a union is extended in place and
// returned. The order from left to right is kept in each case: {A, B} + C gives {A, B, C}, and A +
// {B, C} gives the same list.
CastInfo cast_info_add(CastInfo lhs, CastInfo rhs) {
    const bool lu = lhs.kind() == CastInfoKind::Union;
    const bool ru = rhs.kind() == CastInfoKind::Union;
    if (lu && ru) {
        for (const CastInfo& m : rhs.members()) {
            // The test runs against the growing list, so a member repeated within `rhs` is also
            // added just once.
            if (!union_holds(lhs.members(), m)) lhs.members_mut().push_back(m);
        }
        return lhs;
    }
    if (lu) {
        if (!union_holds(lhs.members(), rhs)) lhs.members_mut().push_back(std::move(rhs));
        return lhs;
    }
    if (ru) {
        // Goes to the front because `lhs` comes first in the message. If `rhs` already holds it,
        // it keeps its existing place: A + {B, A} stays {B, A}.
        if (!union_holds(rhs.members(), lhs)) rhs.members_mut().insert(0, std::move(lhs));
        return rhs;
    }
    // No equality test is made here: A + A gives a union with A twice. Adding a third A then takes
    // the union path above, finds it held and changes nothing.
    CowVec<CastInfo> pair;
    pair.reserve(2);
    pair.push_back(std::move(lhs));
    pair.push_back(std::move(rhs));
    return CastInfo::of_union(std::move(pair));
}

// A left fold over copies, since the elements of an initializer list are const. The first step
// makes a pair and later steps extend it, so {A, B, C, B} ends as A, B, C.
CastInfo cast_info_union(std::initializer_list<CastInfo> parts) {
    // The first element is read before the loop tests for the end, so an empty list must not get
    // past this point.
    GLV_ASSERT(parts.size() >= 2, "a union of fewer than two descriptions");
    auto it = parts.begin();
    CastInfo out = *it++;
    for (; it != parts.end(); ++it) out = cast_info_add(std::move(out), *it);
    return out;
}

void drop_cast_infos(CowVec<CastInfo> infos) noexcept {
    // Members and alternative values go with the list's last holder.
    infos.clear();
}

// An empty list gives an empty text and a single part is returned as it stands, without the
// conjunction.
Str join_with_conjunction(std::span<const Str> parts, std::string_view word) {
    Str out;
    const std::size_t n = parts.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) {
            // Exactly two parts are separated by a space alone. From three on, a comma precedes
            // the conjunction too, because the last part gets both the ", " and the word.
            if (n == 2) {
                out.push_back(' ');
            } else {
                out.append(", ");
            }
            if (i + 1 == n) {
                out.append(word);
                out.push_back(' ');
            }
        }
        out.append(parts[i].view());
    }
    return out;
}

// ---------------------------------------------------------------------------
// The failure message

namespace {

// What one pass over a description gathers: the display texts in message order, and whether some
// value alternative has the same type as the value found.
struct Walk {
    CowVec<Str> parts;
    bool matching_type = false;
};

// Appends to `walk` depth first, so nested unions come out as one flat list in their written
// order. Texts are not compared here, so equal ones would be shown twice.
void collect_parts(const CastInfo& info, const Type& found_type, Walk& walk) {
    switch (info.kind()) {
    case CastInfoKind::Any: walk.parts.push_back(Str("anything")); break;
    case CastInfoKind::Value:
        walk.parts.push_back(repr_value(info.value()));
        // Types are compared by address, which relies on one descriptor object per type. Only
        // value alternatives set the flag: if particular strings are accepted and a different
        // string is found, the type was right and the value wrong.
        if (&value_type(info.value()) == &found_type) walk.matching_type = true;
        break;
    case CastInfoKind::Type: walk.parts.push_back(Str(info.type().long_name)); break;
    case CastInfoKind::Union:
        // Unions nested by other means than `cast_info_add` render through.
        for (const CastInfo& m : info.members()) collect_parts(m, found_type, walk);
        break;
    }
}

// The whole text must be equal, so a part that merely contains the word, such as a longer type
// name, does not match.
bool has_part(const Walk& walk, std::string_view part) {
    for (const Str& p : walk.parts) {
        if (p.view() == part) return true;
    }
    return false;
}

} // namespace

// Builds the sentence first and then picks a hint. The hints depend on the displayed names
// "length", "label" and "float", so renaming one of those types silently turns its hint off.
HintedString cast_info_error(const CastInfo& expected, const Value& found) {
    const Type& found_type = value_type(found);
    Walk walk;
    collect_parts(expected, found_type, walk);

    Str message("expected ");
    // Reached with an empty union, the one description that yields no parts.
    if (walk.parts.empty()) message.append("nothing");
    else message.append(join_with_conjunction(walk.parts.as_span(), "or").view());
    // Naming the found type would not explain the failure when an alternative of that type is
    // listed, so the message ends after the alternatives. This return also skips the hints below.
    if (walk.matching_type) return hinted_from_message(std::move(message));
    message.append(", found ");
    message.append(found_type.long_name);

    HintedString out = hinted_from_message(std::move(message));
    // Applies wherever a length is among the alternatives: finding 5 where a length or auto is
    // expected suggests `5pt`.
    if (found.is(ValueKind::Int) && has_part(walk, "length")) {
        std::string hint = "a length needs a unit - did you mean " + std::to_string(found.as_int()) + "pt?";
        out.push_back(Str(hint));
    } else if (found.is(ValueKind::Str) && has_part(walk, "label")) {
        const std::string_view text = found.str().view();
        const Str literal = repr_string_literal(text);
        Str hint;
        // The angle bracket form is offered only if the text can be written as a label name. The
        // call form is offered in both cases, since it takes the text as a string literal.
        if (is_valid_label_name(text)) {
            hint.append("use `<");
            hint.append(text);
            hint.append(">` or `label(");
            hint.append(literal.view());
            hint.append(")` to create a label");
        } else {
            hint.append("use `label(");
            hint.append(literal.view());
            hint.append(")` to create a label");
        }
        out.push_back(std::move(hint));
    } else if (found.is(ValueKind::Decimal) && has_part(walk, "float")) {
        out.push_back(Str("if loss of precision is acceptable, explicitly cast the decimal to a float with "
                          "`float(value)`"));
    }
    return out;
}

// ---------------------------------------------------------------------------
// The casts

namespace {

// T selects the description and not the result type, so a function returning a plain `std::size_t`
// can fail with the description of `Usize`. The value is read for its type and hint, so callers
// must get here before moving anything out of it.
template <class T>
Err<HintedString> cast_fail(const Value& found) {
    return err(cast_info_error(Cast<T>::info(), found));
}

} // namespace

bool Cast<bool>::castable(const Value& v) { return v.is(ValueKind::Bool); }
HintedResult<bool> Cast<bool>::from_value(Value v) {
    if (v.is(ValueKind::Bool)) return v.as_bool();
    return cast_fail<bool>(v);
}
CastInfo Cast<bool>::info() { return CastInfo::of_kind(ValueKind::Bool); }

bool Cast<int64_t>::castable(const Value& v) { return v.is(ValueKind::Int); }
HintedResult<int64_t> Cast<int64_t>::from_value(Value v) {
    if (v.is(ValueKind::Int)) return v.as_int();
    return cast_fail<int64_t>(v);
}
CastInfo Cast<int64_t>::info() { return CastInfo::of_kind(ValueKind::Int); }

// Tests the kind alone. An integer such as -1 is castable by this test, yet `from_value` still
// fails on its range, so a true answer does not promise a successful conversion.
bool Cast<uint32_t>::castable(const Value& v) { return v.is(ValueKind::Int); }
HintedResult<uint32_t> Cast<uint32_t>::from_value(Value v) { return cast_u32(std::move(v)); }
CastInfo Cast<uint32_t>::info() { return CastInfo::of_kind(ValueKind::Int); }

HintedResult<uint32_t> cast_u32(Value v) {
    if (!v.is(ValueKind::Int)) return cast_fail<uint32_t>(v);
    const int64_t i = v.as_int();
    if (i < 0) return err(hinted_from_message("number must be at least zero"));
    // Widening the bound keeps the comparison in signed 64 bits: 4294967295 passes and 4294967296
    // fails. The cast below then cannot lose bits.
    if (i > int64_t{UINT32_MAX}) return err(hinted_from_message("number too large"));
    return static_cast<uint32_t>(i);
}

bool Cast<Usize>::castable(const Value& v) { return v.is(ValueKind::Int); }
// The sign check is made in `usize_from_value`; its failure is passed on unchanged, and on success
// the number is only wrapped.
HintedResult<Usize> Cast<Usize>::from_value(Value v) { return Usize{TRY(usize_from_value(std::move(v)))}; }
CastInfo Cast<Usize>::info() { return CastInfo::of_kind(ValueKind::Int); }

HintedResult<std::size_t> usize_from_value(Value v) {
    if (!v.is(ValueKind::Int)) return cast_fail<Usize>(v);
    const int64_t i = v.as_int();
    if (i < 0) return err(hinted_from_message("number must be at least zero"));
    return static_cast<std::size_t>(i);
}

bool Cast<PositiveUsize>::castable(const Value& v) { return v.is(ValueKind::Int); }
HintedResult<PositiveUsize> Cast<PositiveUsize>::from_value(Value v) {
    return PositiveUsize{TRY(nonzero_usize_from_value(std::move(v)))};
}
CastInfo Cast<PositiveUsize>::info() { return CastInfo::of_kind(ValueKind::Int); }

HintedResult<std::size_t> nonzero_usize_from_value(Value v) {
    if (!v.is(ValueKind::Int)) return cast_fail<PositiveUsize>(v);
    const int64_t i = v.as_int();
    // Zero fails here, whereas `usize_from_value` lets it through and uses a different message for
    // negatives.
    if (i < 1) return err(hinted_from_message("number must be positive"));
    return static_cast<std::size_t>(i);
}

HintedResult<double> positive_f64_from_value(Value v) {
    // Kind errors are settled here before the sign is looked at, and an integer arrives already
    // converted, so 3 passes as 3.0. Positive infinity passes the test below as well.
    const double f = TRY(float_from_value(std::move(v)));
    // Written so that NaN, which compares false with everything, fails too.
    if (!(f > 0.0)) return err(hinted_from_message("number must be positive"));
    return f;
}

// Integers are accepted although the message names only floats.
bool Cast<double>::castable(const Value& v) { return v.is(ValueKind::Float) || v.is(ValueKind::Int); }
HintedResult<double> Cast<double>::from_value(Value v) { return float_from_value(std::move(v)); }
CastInfo Cast<double>::info() { return CastInfo::of_kind(ValueKind::Float); }

HintedResult<double> float_from_value(Value v) {
    if (v.is(ValueKind::Float)) return v.as_float();
    // Integers beyond 2^53 may not be exact: under the usual rounding, 9007199254740993 becomes
    // 9007199254740992.
    if (v.is(ValueKind::Int)) return static_cast<double>(v.as_int());
    return cast_fail<double>(v);
}

bool Cast<Angle>::castable(const Value& v) { return v.is(ValueKind::Angle); }
HintedResult<Angle> Cast<Angle>::from_value(Value v) {
    if (v.is(ValueKind::Angle)) return v.angle();
    return cast_fail<Angle>(v);
}
CastInfo Cast<Angle>::info() { return CastInfo::of_kind(ValueKind::Angle); }

// Accepts whatever a string cast accepts, symbols included. The length of the text is not looked
// at, so an empty or longer string is castable here but fails in `from_value`.
bool Cast<char32_t>::castable(const Value& v) { return Cast<Str>::castable(v); }
HintedResult<char32_t> Cast<char32_t>::from_value(Value v) { return char_from_value(std::move(v)); }
CastInfo Cast<char32_t>::info() { return CastInfo::of_kind(ValueKind::Str); }

HintedResult<char32_t> char_from_value(Value v) {
    // Held in a local because `view` below points into it.
    const Str text = TRY(str_from_value(std::move(v)));
    const std::string_view view = text.view();
    std::size_t pos = 0;
    if (view.empty()) return err(hinted_from_message("expected exactly one character"));
    // Decoding moves `pos` past the first character, so any bytes left over mean there was more
    // than one. A precomposed "é" takes two bytes and ends at 2 of 2, while "ab" stops at 1 of 2
    // and fails. A letter followed by a combining accent fails too.
    const char32_t c = decode_utf8(view, pos);
    if (pos != view.size()) return err(hinted_from_message("expected exactly one character"));
    return c;
}

bool Cast<Decimal>::castable(const Value& v) { return v.is(ValueKind::Decimal); }
HintedResult<Decimal> Cast<Decimal>::from_value(Value v) {
    if (v.is(ValueKind::Decimal)) return v.decimal();
    return cast_fail<Decimal>(v);
}
CastInfo Cast<Decimal>::info() { return CastInfo::of_kind(ValueKind::Decimal); }

bool Cast<Duration>::castable(const Value& v) { return v.is(ValueKind::Duration); }
HintedResult<Duration> Cast<Duration>::from_value(Value v) {
    if (v.is(ValueKind::Duration)) return v.duration();
    return cast_fail<Duration>(v);
}
CastInfo Cast<Duration>::info() { return CastInfo::of_kind(ValueKind::Duration); }

bool Cast<Version>::castable(const Value& v) { return v.is(ValueKind::Version); }
HintedResult<Version> Cast<Version>::from_value(Value v) {
    // `v` is this function's own parameter and isn't read again, so its payload can be moved out.
    // The string, styles, array, dictionary and arguments casts do the same.
    if (v.is(ValueKind::Version)) return std::move(v.version_mut());
    return cast_fail<Version>(v);
}
CastInfo Cast<Version>::info() { return CastInfo::of_kind(ValueKind::Version); }

bool Cast<Str>::castable(const Value& v) { return v.is(ValueKind::Str) || v.is(ValueKind::Symbol); }
HintedResult<Str> Cast<Str>::from_value(Value v) { return str_from_value(std::move(v)); }
// Names the string type alone, although symbols are accepted as well, so a failure message does
// not mention symbols.
CastInfo Cast<Str>::info() { return CastInfo::of_kind(ValueKind::Str); }

HintedResult<Str> str_from_value(Value v) {
    if (v.is(ValueKind::Str)) return std::move(v.str_mut());
    if (v.is(ValueKind::Symbol)) return Str(symbol_select_variant(v.symbol()));
    return cast_fail<Str>(v);
}

HintedResult<Str> cast_str_or_symbol(Value v) {
    // Tested before the move because the failure needs the value intact.
    if (!Cast<Str>::castable(v)) return cast_fail<Str>(v);
    return str_from_value(std::move(v));
}

bool Cast<Length>::castable(const Value& v) { return v.is(ValueKind::Length); }
HintedResult<Length> Cast<Length>::from_value(Value v) {
    if (v.is(ValueKind::Length)) return v.length();
    return cast_fail<Length>(v);
}
CastInfo Cast<Length>::info() { return CastInfo::of_kind(ValueKind::Length); }

bool Cast<Ratio>::castable(const Value& v) { return v.is(ValueKind::Ratio); }
HintedResult<Ratio> Cast<Ratio>::from_value(Value v) {
    if (v.is(ValueKind::Ratio)) return v.ratio();
    return cast_fail<Ratio>(v);
}
CastInfo Cast<Ratio>::info() { return CastInfo::of_kind(ValueKind::Ratio); }

bool Cast<Rel>::castable(const Value& v) {
    return v.is(ValueKind::Relative) || v.is(ValueKind::Ratio) || v.is(ValueKind::Length);
}
// A ratio or a length alone is completed with a default-constructed other part, so callers get one
// form whichever of the three kinds was given.
HintedResult<Rel> Cast<Rel>::from_value(Value v) {
    switch (v.kind()) {
    case ValueKind::Relative: return v.relative();
    case ValueKind::Ratio: return Rel{v.ratio(), Length{}};
    case ValueKind::Length: return Rel{Ratio{}, v.length()};
    default: return cast_fail<Rel>(v);
    }
}
// Ratios and lengths are accepted but not listed. The message therefore has one part, and the unit
// hint for integers depends on that part being exactly "length".
CastInfo Cast<Rel>::info() { return CastInfo::of_kind(ValueKind::Relative); }

bool Cast<Smart<Length>>::castable(const Value& v) { return v.is(ValueKind::Length) || v.is(ValueKind::Auto); }
HintedResult<Smart<Length>> Cast<Smart<Length>>::from_value(Value v) { return cast_smart_length(std::move(v)); }
// Neither side is a union, so this makes a pair with the length first. An integer found here gets
// the unit hint, since "length" is one of the parts.
CastInfo Cast<Smart<Length>>::info() {
    return cast_info_add(CastInfo::of_kind(ValueKind::Length), CastInfo::of_kind(ValueKind::Auto));
}

HintedResult<Smart<Length>> cast_smart_length(Value v) {
    if (v.is(ValueKind::Length)) return Smart<Length>::custom(v.length());
    if (v.is(ValueKind::Auto)) return Smart<Length>::auto_();
    return cast_fail<Smart<Length>>(v);
}

bool Cast<Smart<bool>>::castable(const Value& v) { return v.is(ValueKind::Bool) || v.is(ValueKind::Auto); }
// An explicit false becomes a custom value and stays distinct from auto.
HintedResult<Smart<bool>> Cast<Smart<bool>>::from_value(Value v) {
    if (v.is(ValueKind::Bool)) return Smart<bool>::custom(v.as_bool());
    if (v.is(ValueKind::Auto)) return Smart<bool>::auto_();
    return cast_fail<Smart<bool>>(v);
}
CastInfo Cast<Smart<bool>>::info() {
    return cast_info_add(CastInfo::of_kind(ValueKind::Bool), CastInfo::of_kind(ValueKind::Auto));
}

// Words the failure without attempting a cast. The first two entries form a pair and the other
// four are appended in turn, so the list below is the order the reader sees. A found 3 also gets
// the hint suggesting `3pt`.
HintedString cast_error_with_info(const Value& found) {
    const CastInfo info = cast_info_union({
        CastInfo::of_kind(ValueKind::Length),
        CastInfo::of_kind(ValueKind::Color),
        CastInfo::of_kind(ValueKind::Gradient),
        CastInfo::of_kind(ValueKind::Tiling),
        CastInfo::of_kind(ValueKind::Dict),
        CastInfo::of_type(kStrokeType),
    });
    return cast_info_error(info, found);
}

bool Cast<Bytes>::castable(const Value& v) { return v.is(ValueKind::Bytes); }
HintedResult<Bytes> Cast<Bytes>::from_value(Value v) {
    if (v.is(ValueKind::Bytes)) return v.bytes();
    return cast_fail<Bytes>(v);
}
CastInfo Cast<Bytes>::info() { return CastInfo::of_kind(ValueKind::Bytes); }

bool Cast<Label>::castable(const Value& v) { return v.is(ValueKind::Label); }
HintedResult<Label> Cast<Label>::from_value(Value v) {
    if (v.is(ValueKind::Label)) return v.label();
    return cast_fail<Label>(v);
}
CastInfo Cast<Label>::info() { return CastInfo::of_kind(ValueKind::Label); }

// Lists the kinds by hand while the conversion is done by `content_from_value`, so a change to the
// kinds accepted there has to be matched here. None is among them, so a missing value is castable
// to content.
bool Cast<Content>::castable(const Value& v) {
    return v.is(ValueKind::None) || v.is(ValueKind::Symbol) || v.is(ValueKind::Str) || v.is(ValueKind::Content);
}
HintedResult<Content> Cast<Content>::from_value(Value v) { return content_from_value(std::move(v)); }
CastInfo Cast<Content>::info() { return CastInfo::of_kind(ValueKind::Content); }

bool Cast<Styles>::castable(const Value& v) { return v.is(ValueKind::Styles); }
HintedResult<Styles> Cast<Styles>::from_value(Value v) {
    if (v.is(ValueKind::Styles)) return std::move(v.styles_mut());
    return cast_fail<Styles>(v);
}
CastInfo Cast<Styles>::info() { return CastInfo::of_kind(ValueKind::Styles); }

bool Cast<Array>::castable(const Value& v) { return v.is(ValueKind::Array); }
HintedResult<Array> Cast<Array>::from_value(Value v) {
    if (v.is(ValueKind::Array)) return std::move(v.array_mut());
    return cast_fail<Array>(v);
}
CastInfo Cast<Array>::info() { return CastInfo::of_kind(ValueKind::Array); }

bool Cast<Dict>::castable(const Value& v) { return v.is(ValueKind::Dict); }
HintedResult<Dict> Cast<Dict>::from_value(Value v) {
    if (v.is(ValueKind::Dict)) return std::move(v.dict_mut());
    return cast_fail<Dict>(v);
}
CastInfo Cast<Dict>::info() { return CastInfo::of_kind(ValueKind::Dict); }

bool Cast<Args>::castable(const Value& v) { return v.is(ValueKind::Args); }
HintedResult<Args> Cast<Args>::from_value(Value v) {
    if (v.is(ValueKind::Args)) return std::move(v.args_mut());
    return cast_fail<Args>(v);
}
CastInfo Cast<Args>::info() { return CastInfo::of_kind(ValueKind::Args); }

// Recognised by the type's identity, as every dynamic type is.
bool Cast<IntrusivePtr<SpotColorant>>::castable(const Value& v) { return dyn_cast<SpotColorant>(v) != nullptr; }
// The pointer from `dyn_cast` refers to an object held by `v`, which is released when the function
// returns, so the result takes its own share. The `const_cast` is there because `share` is given a
// mutable pointer while the lookup yields a const one.
HintedResult<IntrusivePtr<SpotColorant>> Cast<IntrusivePtr<SpotColorant>>::from_value(Value v) {
    const SpotColorant* spot = dyn_cast<SpotColorant>(v);
    if (!spot) return cast_fail<IntrusivePtr<SpotColorant>>(v);
    return IntrusivePtr<SpotColorant>::share(const_cast<SpotColorant*>(spot));
}
// Described by its type descriptor directly, matching the test by type identity above, rather than
// through a `ValueKind`.
CastInfo Cast<IntrusivePtr<SpotColorant>>::info() { return CastInfo::of_type(kSpotColorantType); }

} // namespace glyve
