/*
 * Turns user-supplied values into language, region, script and direction settings, and writes them
 * back as values, debug text and hash input. The named-argument functions run args_named with the
 * matching Cast, whose from_value rejects a wrong kind of value and, for codes, then checks length
 * and ASCII and folds the case. Because case is folded on entry, later comparisons and hashes see
 * one spelling of a code. Optional parts are hashed behind a presence byte, so an absent value and
 * a present one feed different bytes.
 */
#include "glyve-library/src/text/lang/lang.hpp"

#include <algorithm>
#include <array>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/ty.hpp"

namespace glyve {

namespace {

bool is_ascii(std::string_view text) noexcept {
    // Plain char may be signed; without the cast a byte such as 0xC3 would be negative there and
    // pass as ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
char lower_ascii(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper_ascii(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool lang_is_text(const Value& v) noexcept { return v.is(ValueKind::Str) || v.is(ValueKind::Symbol); }

// "en-US" and the like: a code of two or three ASCII bytes, a hyphen, and
// exactly two ASCII bytes.
std::optional<std::size_t> region_suffix_hyphen(std::string_view text) noexcept {
    const std::size_t hyphen = text.find('-');
    // A text without a hyphen gives npos, which is refused here too. "en-US" gives 2 and "eng-US"
    // gives 3; "en-USA" and "zh-Hant-TW" fail below because what follows the first hyphen is not
    // two bytes long.
    if (hyphen != 2 && hyphen != 3) return std::nullopt;
    if (!is_ascii(text.substr(0, hyphen))) return std::nullopt;
    const std::string_view rest = text.substr(hyphen + 1);
    if (rest.size() != 2 || !is_ascii(rest)) return std::nullopt;
    return hyphen;
}

} // namespace

// True for a string or symbol of any length, so a value can pass here and still fail in
// from_value.
bool Cast<Lang>::castable(const Value& v) { return lang_is_text(v); }
HintedResult<Lang> Cast<Lang>::from_value(Value v) {
    if (!lang_is_text(v)) return err(cast_info_error(info(), v));
    const Str text = TRY(str_from_value(std::move(v)));
    const std::string_view t = text.view();
    // Sizes are in bytes, so a single "é" has size two and it is the ASCII check that turns it
    // away.
    if ((t.size() == 2 || t.size() == 3) && is_ascii(t)) {
        Lang lang;
        lang.code[2] = 0;
        for (std::size_t i = 0; i < t.size(); ++i) lang.code[i] = lower_ascii(t[i]);
        lang.len = static_cast<uint8_t>(t.size());
        return lang;
    }
    HintedString out = hinted_from_message(kLangCodeMessage);
    // For "en-US" the hint says to keep "en" as `lang` and give "US" as `region`. The parts are
    // quoted as typed, before any case folding; other malformed codes get the message without a
    // hint.
    if (std::optional<std::size_t> hyphen = region_suffix_hyphen(t)) {
        Str hint("you should leave only \"");
        hint.append(t.substr(0, *hyphen));
        hint.append("\" in the `lang` parameter and specify \"");
        hint.append(t.substr(*hyphen + 1));
        hint.append("\" in the `region` parameter");
        out.push_back(std::move(hint));
    }
    return err(std::move(out));
}
CastInfo Cast<Lang>::info() { return CastInfo::of_kind(ValueKind::Str); }

bool Cast<Region>::castable(const Value& v) { return lang_is_text(v); }
HintedResult<Region> Cast<Region>::from_value(Value v) {
    if (!lang_is_text(v)) return err(cast_info_error(info(), v));
    const Str text = TRY(str_from_value(std::move(v)));
    const std::string_view t = text.view();
    if (t.size() != 2 || !is_ascii(t)) return err(hinted_from_message(kRegionCodeMessage));
    Region region;
    // Regions fold to upper case, so "us" becomes "US", while languages and scripts fold to lower
    // case.
    region.code[0] = upper_ascii(t[0]);
    region.code[1] = upper_ascii(t[1]);
    return region;
}
CastInfo Cast<Region>::info() { return CastInfo::of_kind(ValueKind::Str); }

bool Cast<WritingScript>::castable(const Value& v) { return lang_is_text(v); }
HintedResult<WritingScript> Cast<WritingScript>::from_value(Value v) {
    if (!lang_is_text(v)) return err(cast_info_error(info(), v));
    const Str text = TRY(str_from_value(std::move(v)));
    const std::string_view t = text.view();
    if ((t.size() != 3 && t.size() != 4) || !is_ascii(t)) return err(hinted_from_message(kScriptCodeMessage));
    WritingScript script;
    // "Latn" becomes "latn". A three-letter code leaves the fourth byte at its default space, and
    // len keeps that padding out of view().
    for (std::size_t i = 0; i < t.size(); ++i) script.code[i] = lower_ascii(t[i]);
    script.len = static_cast<uint8_t>(t.size());
    return script;
}
CastInfo Cast<WritingScript>::info() { return CastInfo::of_kind(ValueKind::Str); }

// Unlike the code casts, this looks at the value and not just its kind, so a vertical direction is
// not castable.
bool Cast<TextDir>::castable(const Value& v) {
    if (v.is(ValueKind::Auto)) return true;
    const DirObj* d = dyn_cast<DirObj>(v);
    return d && (d->dir() == Dir::Ltr || d->dir() == Dir::Rtl);
}
HintedResult<TextDir> Cast<TextDir>::from_value(Value v) {
    if (v.is(ValueKind::Auto)) return TextDir{};
    if (const DirObj* d = dyn_cast<DirObj>(v)) {
        // A vertical direction has the right type but the wrong axis, so it gets a message of its
        // own; a value that is no direction at all falls through to the type error.
        if (d->dir() == Dir::Ltr || d->dir() == Dir::Rtl) return TextDir{d->dir()};
        return err(hinted_from_message(kTextDirHorizontalMessage));
    }
    return err(cast_info_error(info(), v));
}
CastInfo Cast<TextDir>::info() {
    return cast_info_add(CastInfo::of_type(kDirectionType), CastInfo::of_kind(ValueKind::Auto));
}

Dir lang_text_direction(Lang lang) noexcept {
    static constexpr std::array<std::string_view, 11> kRtl = {"ar", "dv", "fa", "he", "ks", "pa",
                                                              "ps", "sd", "ug", "ur", "yi"};
    // The table is in lower case, as are codes that came through the cast. Languages not listed,
    // unknown ones included, read left to right.
    const std::string_view code = lang.view();
    return std::find(kRtl.begin(), kRtl.end(), code) != kRtl.end() ? Dir::Rtl : Dir::Ltr;
}

SourceResult<std::optional<Lang>> args_named_lang(Args& args) { return args_named<Lang>(args, "lang"); }

namespace {
// None, or the region.
struct OptionRegion {
    std::optional<Region> region;
};
} // namespace

// Casts the region argument, where none is a valid value. It must stand before args_named_region,
// since a specialization has to be declared before the code that would instantiate it; the same
// holds for the script cast below.
template <>
struct Cast<OptionRegion> {
    static HintedResult<OptionRegion> from_value(Value v) {
        if (v.is(ValueKind::None)) return OptionRegion{};
        if (v.is(ValueKind::Str) || v.is(ValueKind::Symbol)) {
            Region r = TRY(Cast<Region>::from_value(std::move(v)));
            return OptionRegion{r};
        }
        return err(cast_info_error(
            cast_info_add(CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::None)), v));
    }
};

template <>
struct Cast<Smart<WritingScript>> {
    static HintedResult<Smart<WritingScript>> from_value(Value v) {
        if (v.is(ValueKind::Auto)) return Smart<WritingScript>::auto_();
        if (v.is(ValueKind::Str) || v.is(ValueKind::Symbol)) {
            WritingScript s = TRY(Cast<WritingScript>::from_value(std::move(v)));
            return Smart<WritingScript>::custom(s);
        }
        return err(cast_info_error(
            cast_info_add(CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::Auto)), v));
    }
};

// There are three outcomes: no argument gives an empty outer optional, an explicit none gives a
// filled outer one with an empty inner one, and "us" fills both with "US". Flattening the two
// levels would lose the difference between not given and cleared.
SourceResult<std::optional<std::optional<Region>>> args_named_region(Args& args) {
    std::optional<OptionRegion> r = TRY(args_named<OptionRegion>(args, "region"));
    if (!r) return std::optional<std::optional<Region>>();
    return std::optional<std::optional<Region>>(r->region);
}
SourceResult<std::optional<Smart<WritingScript>>> args_named_script(Args& args) {
    return args_named<Smart<WritingScript>>(args, "script");
}
SourceResult<std::optional<TextDir>> args_named_text_dir(Args& args) { return args_named<TextDir>(args, "dir"); }

Value lang_into_value(Lang lang) { return Value(lang.view()); }
Value region_into_value(Region region) { return Value(region.view()); }
Value writing_script_into_value(WritingScript script) { return Value(script.view()); }
// An empty `dir` goes back to auto, the value the cast reads it from.
Value text_dir_into_value(TextDir dir) { return dir.dir ? dir_value(*dir.dir) : Value::auto_(); }

void property_debug(DebugFormatter& f, Lang v) { f.tuple("Lang").entry([&] { f.write_quoted(v.view()); }).finish(); }
void property_hash(Sip13Hasher128& h, Lang v) { h.write_str(v.view()); }
void property_debug(DebugFormatter& f, Region v) { f.tuple("Region").entry([&] { f.write_quoted(v.view()); }).finish(); }
void property_hash(Sip13Hasher128& h, Region v) { h.write_str(v.view()); }
// With no locale the result is still a new hash, of `fields` plus a 0 byte, and not `fields`
// itself. Callers must therefore use this on both sides of a comparison.
Hash128 hash_with_locale(Hash128 fields, const std::optional<Locale>& locale) {
    Sip13Hasher128 h;
    h.write_u64(fields.lo);
    h.write_u64(fields.hi);
    h.write_u8(locale ? 1 : 0);
    if (locale) {
        property_hash(h, locale->lang);
        property_hash(h, locale->region);
    }
    return h.finish128();
}

void locale_debug(DebugFormatter& f, const Locale& locale) {
    auto s = f.struct_("Locale");
    s.field("lang", [&] { property_debug(f, locale.lang); });
    s.field("region", [&] { property_debug(f, locale.region); });
    s.finish();
}

void property_debug(DebugFormatter& f, const std::optional<Region>& v) {
    if (!v) {
        f.write("None");
        return;
    }
    f.tuple("Some").entry([&] { property_debug(f, *v); }).finish();
}
void property_hash(Sip13Hasher128& h, const std::optional<Region>& v) {
    h.write_u8(v ? 1 : 0);
    if (v) property_hash(h, *v);
}
void property_debug(DebugFormatter& f, WritingScript v) {
    f.tuple("WritingScript").entry([&] { f.write_quoted(v.view()); }).finish();
}
void property_hash(Sip13Hasher128& h, WritingScript v) { h.write_str(v.view()); }
void property_debug(DebugFormatter& f, const Smart<WritingScript>& v) {
    if (v.is_auto()) {
        f.write("Auto");
        return;
    }
    f.tuple("Custom").entry([&] { property_debug(f, v.get()); }).finish();
}
void property_hash(Sip13Hasher128& h, const Smart<WritingScript>& v) {
    h.write_u8(v.is_auto() ? 0 : 1);
    if (v.is_custom()) property_hash(h, v.get());
}
void property_debug(DebugFormatter& f, TextDir v) {
    auto t = f.tuple("TextDir");
    t.entry([&] {
        if (!v.dir) {
            f.write("Auto");
            return;
        }
        // Every direction but Rtl prints as LTR, which fits because the cast admits just the two
        // horizontal ones.
        f.tuple("Custom").entry([&] { f.write(*v.dir == Dir::Rtl ? "RTL" : "LTR"); }).finish();
    });
    t.finish();
}
void property_hash(Sip13Hasher128& h, TextDir v) {
    h.write_u8(v.dir ? 1 : 0);
    // The enumerator's number is what gets hashed, so renumbering Dir changes these hashes.
    if (v.dir) h.write_u8(static_cast<uint8_t>(*v.dir));
}

} // namespace glyve
