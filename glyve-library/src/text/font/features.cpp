/*
 * Turns script values into typed font settings and writes those settings out for debugging and
 * hashing. Each cast has a cheap castable test, a from_value that does the full conversion, and an
 * info that lists the accepted kinds for error messages. Tags from arrays and dictionaries all
 * pass through font_tag_from_value, and a failure gathers hints on its way out, so the message
 * names both the fault and the entry. The named-argument takers just pick a cast and an argument
 * name. The debug and hash functions share small helpers that mark auto or unset values
 * explicitly.
 */
#include "glyve-library/src/text/font/features.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-utils/src/scalar.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

namespace {

// Symbols pass as well as strings, although the kind error in font_tag_from_value names strings
// alone.
bool features_is_text(const Value& v) noexcept { return v.is(ValueKind::Str) || v.is(ValueKind::Symbol); }

// Appends at the end, so nested calls fix the order in which hints are shown: the tag's own hint
// first, then the index hint, then any advice.
HintedString with_hint(HintedString h, Str hint) {
    h.push_back(std::move(hint));
    return h;
}

// "occurred in tag at index {} (`{}`)".
Str index_hint(std::size_t index, std::string_view shown) {
    // The index is zero-based, and the shown text is expected to be a repr already, quotes
    // included.
    Str out("occurred in tag at index ");
    out.append(std::to_string(index));
    out.append(" (`");
    out.append(shown);
    out.append("`)");
    return out;
}


// The list must not be empty, because its first element is read before the loop starts. Kinds are
// added in the order given.
CastInfo kinds(std::initializer_list<ValueKind> ks) {
    CastInfo out = CastInfo::of_kind(*ks.begin());
    for (auto it = ks.begin() + 1; it != ks.end(); ++it) out = cast_info_add(std::move(out), CastInfo::of_kind(*it));
    return out;
}

} // namespace

// The checks run in a fixed order: kind, printable ASCII, length, then spaces. The length check
// relies on the ASCII check having passed, since it counts bytes but reports characters.
HintedResult<FontTag> font_tag_from_value(Value value) {
    if (!features_is_text(value)) return err(cast_info_error(CastInfo::of_kind(ValueKind::Str), value));
    const Str text = TRY(str_from_value(std::move(value)));
    const std::string_view t = text.view();
    std::optional<std::pair<std::size_t, std::size_t>> bad;
    // Walking by grapheme lets the hint quote the whole cluster the user sees. For an e followed
    // by a combining accent, the e byte passes and the accent's first byte fails, yet both are
    // reported. The callback cannot stop the walk, so it returns early once a bad cluster is
    // recorded, which keeps the first one.
    for_each_grapheme(t, GraphemeOrder::Forward, [&](std::size_t start, std::size_t end) {
        if (bad) return;
        for (std::size_t i = start; i < end; ++i) {
            // Plain char may be signed; without the cast, bytes from 0x80 up could compare as
            // negative numbers.
            const auto b = static_cast<unsigned char>(t[i]);
            if (b < 0x20 || b > 0x7e) {
                bad = std::pair(start, end);
                return;
            }
        }
    });
    if (bad) {
        Str hint("found invalid cluster `");
        hint.append(t.substr(bad->first, bad->second - bad->first));
        hint.append("`");
        return err(with_hint(hinted_from_message(kTagAsciiMessage), std::move(hint)));
    }
    // The upper limit also keeps the copy into the four-byte array below in bounds. An empty
    // string is reported as 0 characters.
    if (t.empty() || t.size() > 4) {
        Str hint("found ");
        hint.append(std::to_string(t.size()));
        hint.append(" characters");
        return err(with_hint(hinted_from_message(kTagLengthMessage), std::move(hint)));
    }
    // Once a space has been seen, nothing but spaces may follow. "ab  " passes, "a b" fails at the
    // b, and a leading space fails at once, so a tag of spaces alone is rejected too.
    bool seen_space = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == ' ') {
            if (i == 0) return err(hinted_from_message(kTagSpacesMessage));
            seen_space = true;
        } else if (seen_space) {
            return err(hinted_from_message(kTagSpacesMessage));
        }
    }
    FontTag tag;
    // Bytes beyond the text keep the spaces FontTag starts with, so "abc" and "abc " give equal
    // tags.
    for (std::size_t i = 0; i < t.size(); ++i) tag.bytes[i] = t[i];
    return tag;
}

// ---------------------------------------------------------------- features

namespace {

// The entries of a dictionary from tag to value, in order, each value by
// `cast`; a failing key or value gets the index hint with the key's repr.
template <class List, class C>
Result<void, HintedString> tag_dict_into(const Dict& dict, List& out, C&& cast) {
    // Counts the entries in dictionary order for the hint. The first failure returns at once and
    // leaves the earlier entries in out, so callers must drop out on error.
    std::size_t i = 0;
    for (const auto& entry : dict.map()) {
        const Str shown = repr_string_literal(entry.key.view());
        // The key is checked before its value, so an entry with both wrong reports the tag.
        HintedResult<FontTag> tag = font_tag_from_value(Value(entry.key));
        if (!tag) return err(with_hint(std::move(tag).error(), index_hint(i, shown.view())));
        auto n = cast(entry.value);
        if (!n) return err(with_hint(std::move(n).error(), index_hint(i, shown.view())));
        out.items.push_back({*tag, *n});
        ++i;
    }
    return {};
}

} // namespace

// Looks at the outer kind alone; from_value can still fail on an entry inside.
bool Cast<FontFeatures>::castable(const Value& v) { return v.is(ValueKind::Array) || v.is(ValueKind::Dict); }
// An array switches each listed feature on with value 1, while a dictionary gives each tag its own
// number. Both keep the order given and do not merge duplicates.
HintedResult<FontFeatures> Cast<FontFeatures>::from_value(Value v) {
    FontFeatures out;
    if (v.is(ValueKind::Array)) {
        const Array items = v.array();
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Value& item = items[i];
            HintedResult<FontTag> tag = font_tag_from_value(item);
            if (!tag) {
                HintedString e = with_hint(std::move(tag).error(), index_hint(i, repr_value(item).view()));
                // Catches a setting written inside the string. "liga=0" has six characters, so it
                // first fails the length check, then gets the index hint, and last the advice to
                // use a dictionary.
                if (item.is(ValueKind::Str) && item.str().view().find('=') != std::string_view::npos) {
                    e = with_hint(std::move(e), Str(kFeatureDictHint));
                }
                return err(std::move(e));
            }
            out.items.push_back(FontFeature{*tag, 1});
        }
        return out;
    }
    if (v.is(ValueKind::Dict)) {
        TRY(tag_dict_into(v.dict(), out, &cast_u32));
        return out;
    }
    return err(cast_info_error(info(), v));
}
CastInfo Cast<FontFeatures>::info() { return kinds({ValueKind::Array, ValueKind::Dict}); }

bool Cast<FontVariations>::castable(const Value& v) { return v.is(ValueKind::Dict); }
HintedResult<FontVariations> Cast<FontVariations>::from_value(Value v) {
    if (!v.is(ValueKind::Dict)) return err(cast_info_error(info(), v));
    FontVariations out;
    // Values are read as general floats and then narrowed to the single precision that
    // FontVariation stores. The explicit return type lets TRY pass the cast's error out of the
    // lambda.
    TRY(tag_dict_into(v.dict(), out, [](Value x) -> HintedResult<float> { return f32_saturating(TRY(float_from_value(std::move(x)))); }));
    return out;
}
CastInfo Cast<FontVariations>::info() { return CastInfo::of_kind(ValueKind::Dict); }

// ---------------------------------------------------------------- sets and alternates

bool Cast<StylisticSets>::castable(const Value& v) {
    return v.is(ValueKind::None) || v.is(ValueKind::Int) || v.is(ValueKind::Array);
}
HintedResult<StylisticSets> Cast<StylisticSets>::from_value(Value v) {
    // Bit n stands for set n, so bit 0 stays clear. The range check comes before the shift and
    // keeps it within 32 bits. Set 3 adds 8, so sets 1 and 3 together give 2 + 8 = 10, and a
    // repeated number changes nothing.
    const auto set_bit = [](int64_t n, StylisticSets& s) -> bool {
        if (n < 1 || n > 20) return false;
        s.bits |= uint32_t{1} << n;
        return true;
    };
    StylisticSets out;
    if (v.is(ValueKind::None)) return out;
    if (v.is(ValueKind::Int)) {
        if (!set_bit(v.as_int(), out)) return err(hinted_from_message(kStylisticSetMessage));
        return out;
    }
    if (v.is(ValueKind::Array)) {
        const Array items = v.array();
        // All items are cast before any range is checked. For the array (25, "a") the error is
        // therefore the wrong kind of "a", not the out-of-range 25.
        std::vector<int64_t> numbers;
        numbers.reserve(items.size());
        for (const Value& item : items) numbers.push_back(TRY(cast_value<int64_t>(item)));
        for (int64_t n : numbers) {
            if (!set_bit(n, out)) return err(hinted_from_message(kStylisticSetMessage));
        }
        return out;
    }
    return err(cast_info_error(info(), v));
}
CastInfo Cast<StylisticSets>::info() { return kinds({ValueKind::None, ValueKind::Int, ValueKind::Array}); }

bool Cast<Alternates>::castable(const Value& v) { return v.is(ValueKind::Bool) || v.is(ValueKind::Int); }
HintedResult<Alternates> Cast<Alternates>::from_value(Value v) {
    // A boolean becomes 1 or 0, so true and the integer 1 give equal settings.
    if (v.is(ValueKind::Bool)) return Alternates{v.as_bool() ? 1u : 0u};
    if (v.is(ValueKind::Int)) return Alternates{TRY(cast_u32(std::move(v)))};
    return err(cast_info_error(info(), v));
}
CastInfo Cast<Alternates>::info() { return kinds({ValueKind::Bool, ValueKind::Int}); }

// ---------------------------------------------------------------- number forms

namespace {

// An entry's position in its table is the number of the enum value it stands for; the docs text
// goes into the cast info.
struct NamedForm {
    std::string_view name;
    std::string_view docs;
};
// The order must match NumberType, because from_value casts the index straight to the enum.
constexpr NamedForm kNumberTypes[2] = {
    {"lining", "Numbers that fit well with capital text (the OpenType `lnum` font feature)."},
    {"old-style", "Numbers that fit well into a flow of upper- and lowercase text (the OpenType `onum` font feature)."},
};
// Must stay in the order of NumberWidth, for the same reason.
constexpr NamedForm kNumberWidths[2] = {
    {"proportional", "Numbers with glyph-specific widths (the OpenType `pnum` font feature)."},
    {"tabular", "Numbers of equal width (the OpenType `tnum` font feature)."},
};

CastInfo forms_info(const NamedForm (&forms)[2]) {
    return cast_info_union({CastInfo::of_value(Value(forms[0].name), forms[0].docs),
                            CastInfo::of_value(Value(forms[1].name), forms[1].docs), CastInfo::of_kind(ValueKind::Auto)});
}

// 0 or 1 for the two names, none for anything else.
std::optional<uint8_t> form_index(const Value& v, const NamedForm (&forms)[2]) {
    if (!v.is(ValueKind::Str)) return std::nullopt;
    // The comparison is exact, so a different case or extra spaces do not match.
    for (uint8_t i = 0; i < 2; ++i) {
        if (forms[i].name == v.str().view()) return i;
    }
    return std::nullopt;
}

} // namespace

// Uses the same lookup as from_value, so the two agree on which strings are accepted.
bool Cast<Smart<NumberType>>::castable(const Value& v) {
    return v.is(ValueKind::Auto) || form_index(v, kNumberTypes).has_value();
}
HintedResult<Smart<NumberType>> Cast<Smart<NumberType>>::from_value(Value v) {
    if (v.is(ValueKind::Auto)) return Smart<NumberType>::auto_();
    if (std::optional<uint8_t> i = form_index(v, kNumberTypes)) return Smart<NumberType>::custom(static_cast<NumberType>(*i));
    return err(cast_info_error(info(), v));
}
CastInfo Cast<Smart<NumberType>>::info() {
    // Built on the first call and then copied out to each caller.
    static const CastInfo kInfo = forms_info(kNumberTypes);
    return kInfo;
}

bool Cast<Smart<NumberWidth>>::castable(const Value& v) {
    return v.is(ValueKind::Auto) || form_index(v, kNumberWidths).has_value();
}
HintedResult<Smart<NumberWidth>> Cast<Smart<NumberWidth>>::from_value(Value v) {
    if (v.is(ValueKind::Auto)) return Smart<NumberWidth>::auto_();
    // An unknown string ends in the same error as a wrong kind, with the info listing both names
    // and auto.
    if (std::optional<uint8_t> i = form_index(v, kNumberWidths)) {
        return Smart<NumberWidth>::custom(static_cast<NumberWidth>(*i));
    }
    return err(cast_info_error(info(), v));
}
CastInfo Cast<Smart<NumberWidth>>::info() {
    static const CastInfo kInfo = forms_info(kNumberWidths);
    return kInfo;
}

// ---------------------------------------------------------------- costs, spacing

namespace {
// Runs parallel to the slots array in from_value below: the key at index i fills the slot at index
// i, so both must change together.
constexpr std::string_view kCostKeys[4] = {"hyphenation", "runt", "widow", "orphan"};
}

bool Cast<Costs>::castable(const Value& v) { return v.is(ValueKind::Dict); }
HintedResult<Costs> Cast<Costs>::from_value(Value v) {
    if (!v.is(ValueKind::Dict)) return err(cast_info_error(info(), v));
    // Works on its own Dict, from which recognised keys are removed; whatever remains at the end
    // is unexpected.
    Dict rest = v.dict();
    Costs out;
    std::optional<Ratio>* slots[4] = {&out.hyphenation, &out.runt, &out.widow, &out.orphan};
    for (std::size_t i = 0; i < 4; ++i) {
        // A missing key is no error and leaves its cost unset. Testing first matters because a
        // failing dict_take would end the whole cast.
        if (!rest.get(kCostKeys[i])) continue;
        Value cost = TRY(dict_take(rest, kCostKeys[i]));
        *slots[i] = TRY(cast_value<Ratio>(std::move(cost)));
    }
    // Must come after the loop, or the valid keys would still be present and count as unexpected.
    // A bad cost value is thus reported before an unknown key.
    TRY(dict_finish_unexpected_keys(rest, std::span<const std::string_view>(kCostKeys)));
    return out;
}
CastInfo Cast<Costs>::info() { return CastInfo::of_kind(ValueKind::Dict); }

bool Cast<CjkLatinSpacing>::castable(const Value& v) { return v.is(ValueKind::Auto) || v.is(ValueKind::None); }
HintedResult<CjkLatinSpacing> Cast<CjkLatinSpacing>::from_value(Value v) {
    if (v.is(ValueKind::Auto)) return CjkLatinSpacing::Auto;
    if (v.is(ValueKind::None)) return CjkLatinSpacing::None;
    return err(cast_info_error(info(), v));
}
CastInfo Cast<CjkLatinSpacing>::info() { return kinds({ValueKind::None, ValueKind::Auto}); }

// ---------------------------------------------------------------- takers

SourceResult<std::optional<FontFeatures>> args_named_features(Args& args) {
    // The template argument selects the cast above, and the string is the argument name as written
    // in markup.
    return args_named<FontFeatures>(args, "features");
}
SourceResult<std::optional<FontVariations>> args_named_variations(Args& args) {
    return args_named<FontVariations>(args, "variations");
}
SourceResult<std::optional<StylisticSets>> args_named_stylistic_set(Args& args) {
    return args_named<StylisticSets>(args, "stylistic-set");
}
SourceResult<std::optional<Alternates>> args_named_alternates(Args& args) {
    return args_named<Alternates>(args, "alternates");
}
SourceResult<std::optional<Smart<NumberType>>> args_named_number_type(Args& args) {
    return args_named<Smart<NumberType>>(args, "number-type");
}
SourceResult<std::optional<Smart<NumberWidth>>> args_named_number_width(Args& args) {
    return args_named<Smart<NumberWidth>>(args, "number-width");
}
SourceResult<std::optional<Costs>> args_named_costs(Args& args) { return args_named<Costs>(args, "costs"); }
SourceResult<std::optional<CjkLatinSpacing>> args_named_cjk_latin_spacing(Args& args) {
    return args_named<CjkLatinSpacing>(args, "cjk-latin-spacing");
}

// ---------------------------------------------------------------- glue

namespace {

// A float as Debug writes it: shortest digits, always with a fraction.
std::string debug_f32(float x) {
    // NaN and the infinities are handled first, since their text has neither a dot nor an e and
    // would otherwise gain a ".0".
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    char buf[64];
    // Without a format argument, to_chars writes the shortest text that reads back as the same
    // float. It adds no terminator, so the string is built from the returned end pointer.
    const auto r = std::to_chars(buf, buf + sizeof buf, x);
    std::string out(buf, r.ptr);
    // 400 becomes "400.0", while "0.5" and a number in exponent form stay as they are.
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

// The callback runs just in the custom case, so callers can use get() inside it without testing
// for auto again.
template <class F>
void features_debug_smart(DebugFormatter& f, bool is_auto, F&& custom) {
    if (is_auto) {
        f.write("Auto");
        return;
    }
    f.tuple("Custom").entry(custom).finish();
}

void debug_cost(DebugFormatter& f, const std::optional<Ratio>& r) {
    if (!r) {
        f.write("None");
        return;
    }
    f.tuple("Some").entry([&] { f.write(repr_value(Value(*r)).view()); }).finish();
}

void hash_cost(Sip13Hasher128& h, const std::optional<Ratio>& r) {
    // The presence byte keeps different slots apart. Without it, a runt cost alone and the same
    // widow cost alone would feed identical bytes to the hash.
    h.write_u8(r ? 1 : 0);
    if (r) r->hash(h);
}

} // namespace

void property_debug(DebugFormatter& f, const FontTag& v) {
    f.write("Tag(");
    // Writes all four bytes, so a shorter tag shows its padding: "abc" prints as Tag(abc ) with
    // the space.
    f.write(v.view());
    f.write(")");
}

namespace {

// "Name([(Tag(xxxx), value), ...])", each value by `write_value`; the hash
// is the length, then each entry's tag bytes and value.
template <class List, class W>
void debug_tag_list(DebugFormatter& f, std::string_view name, const List& list, W&& write_value) {
    auto t = f.tuple(name);
    t.entry([&] {
        auto l = f.list();
        for (const auto& e : list.items) {
            // The unnamed tuple gives each pair its bare parentheses. The nested callbacks write
            // to the same formatter, so each builder must be finished before the one around it
            // goes on.
            l.entry([&] { f.tuple("").entry([&] { property_debug(f, e.tag); }).entry([&] { write_value(e.value); }).finish(); });
        }
        l.finish();
    });
    t.finish();
}
template <class List, class W>
void hash_tag_list(Sip13Hasher128& h, const List& list, W&& write_value) {
    // The length goes first so that the end of this list cannot be confused with data hashed after
    // it.
    h.write_len(list.items.size());
    for (const auto& e : list.items) {
        h.write_str(e.tag.view());
        write_value(e.value);
    }
}

} // namespace

void property_debug(DebugFormatter& f, const FontFeatures& v) {
    debug_tag_list(f, "FontFeatures", v, [&](uint32_t n) { f.write(std::to_string(n)); });
}
void property_hash(Sip13Hasher128& h, const FontFeatures& v) {
    hash_tag_list(h, v, [&](uint32_t n) { h.write_u32(n); });
}
void property_debug(DebugFormatter& f, const FontVariations& v) {
    debug_tag_list(f, "FontVariations", v,
                   [&](float x) { f.tuple("AxisValue").entry([&] { f.write(debug_f32(x)); }).finish(); });
}
void property_hash(Sip13Hasher128& h, const FontVariations& v) {
    hash_tag_list(h, v, [&](float x) { h.write_f32(x); });
}

void property_debug(DebugFormatter& f, StylisticSets v) {
    // Prints the raw mask, not the set numbers: sets 1 and 3 appear as 10.
    f.tuple("StylisticSets").entry([&] { f.write(std::to_string(v.bits)); }).finish();
}
void property_hash(Sip13Hasher128& h, StylisticSets v) { h.write_u32(v.bits); }
void property_debug(DebugFormatter& f, Alternates v) {
    f.tuple("Alternates").entry([&] { f.write(std::to_string(v.value)); }).finish();
}
void property_hash(Sip13Hasher128& h, Alternates v) { h.write_u32(v.value); }

void property_debug(DebugFormatter& f, const Smart<NumberType>& v) {
    features_debug_smart(f, v.is_auto(), [&] { f.write(v.get() == NumberType::Lining ? "Lining" : "OldStyle"); });
}
void property_hash(Sip13Hasher128& h, const Smart<NumberType>& v) {
    // The leading byte tells auto from a custom value; Lining is itself 0, so the value alone
    // could not.
    h.write_u8(v.is_auto() ? 0 : 1);
    if (!v.is_auto()) h.write_u8(static_cast<uint8_t>(v.get()));
}
void property_debug(DebugFormatter& f, const Smart<NumberWidth>& v) {
    features_debug_smart(f, v.is_auto(), [&] { f.write(v.get() == NumberWidth::Proportional ? "Proportional" : "Tabular"); });
}
void property_hash(Sip13Hasher128& h, const Smart<NumberWidth>& v) {
    h.write_u8(v.is_auto() ? 0 : 1);
    if (!v.is_auto()) h.write_u8(static_cast<uint8_t>(v.get()));
}

void property_debug(DebugFormatter& f, const Costs& v) {
    auto s = f.struct_("Costs");
    s.field("hyphenation", [&] { debug_cost(f, v.hyphenation); });
    s.field("runt", [&] { debug_cost(f, v.runt); });
    s.field("widow", [&] { debug_cost(f, v.widow); });
    s.field("orphan", [&] { debug_cost(f, v.orphan); });
    s.finish();
}
void property_hash(Sip13Hasher128& h, const Costs& v) {
    // Costs carry no names in the hash, so their position identifies them and this order is part
    // of the result.
    hash_cost(h, v.hyphenation);
    hash_cost(h, v.runt);
    hash_cost(h, v.widow);
    hash_cost(h, v.orphan);
}

void property_debug(DebugFormatter& f, const Smart<bool>& v) {
    features_debug_smart(f, v.is_auto(), [&] { f.write(v.get() ? "true" : "false"); });
}
void property_hash(Sip13Hasher128& h, const Smart<bool>& v) {
    h.write_u8(v.is_auto() ? 0 : 1);
    // False and auto stay distinct because the marker byte has already been written.
    if (!v.is_auto()) h.write_bool(v.get());
}

void property_debug(DebugFormatter& f, CjkLatinSpacing v) { f.write(v == CjkLatinSpacing::Auto ? "Auto" : "None"); }
void property_hash(Sip13Hasher128& h, CjkLatinSpacing v) { h.write_u8(static_cast<uint8_t>(v)); }

} // namespace glyve
