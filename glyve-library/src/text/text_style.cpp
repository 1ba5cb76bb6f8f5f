/*
 * Reads the text properties of a style chain, turns them into markup values and publishes them as
 * the field table of the text element. A settable field's entry leads to a wrapper around one read
 * function, which looks up the typed value, supplies the fallback and converts the result. The
 * same read on an empty chain gives the field's default, so a fallback is written down once.
 * Costs, features and variations gather over several entries of the chain instead of taking one.
 * The instance itself holds only its string.
 */
#include "glyve-library/src/text/text_style.hpp"

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/visualize/stroke_cast.hpp"

namespace glyve {

// ---------------------------------------------------------------- typed reads

namespace {

// Null means the chain has no entry for the field; each caller then supplies its own default.
template <class T>
const T* text_style_find(const StyleChain& styles, uint8_t id) {
    return style_chain_read<T>(styles, TextElem::kElement, id);
}

// T is taken from the fallback and must be the very type the property stores, so callers pass
// FontWeight{} or Length{} and not a bare number. The result is a copy, since a reference to the
// fallback would end with the call.
template <class T>
T text_style_or(const StyleChain& styles, uint8_t id, T fallback) {
    const T* v = text_style_find<T>(styles, id);
    return v ? *v : fallback;
}

// The static is built on the first call and kept, so the reference stays valid afterwards, and it
// is initialised once even when several threads arrive together.
const Paint& text_style_black() {
    static const Paint kBlack = Paint::black();
    return kBlack;
}

} // namespace

// Folding starts from a Costs with nothing set, so entries that set different costs add up, and a
// cost that no entry sets stays empty.
Costs style_get_costs(const StyleChain& styles) {
    return style_get_folded<Costs>(styles, TextElem::kElement, kTextCostsField, Costs{});
}

// Keeps repeated tags, each with its own value, in the order the entries are visited.
FontFeatures style_get_font_features(const StyleChain& styles) {
    FontFeatures out;
    style_for_each_font_feature(styles, [&](const FontFeature& f) { out.items.push_back(f); });
    return out;
}

FontVariations style_get_font_variations(const StyleChain& styles) {
    FontVariations out;
    // This walk runs opposite to a plain lookup: links from the outermost in, entries from the
    // first on. An outer wght of 400 and an inner one of 700 give the list 400, 700, so the
    // innermost value stands last.
    detail::text_style_links_outer_first(styles, [&](const StyleChain& link) {
        for (std::size_t i = 0; i < link.len; ++i) {
            const Style& style = link.entries[i].style;
            if (style.kind() != StyleKind::Property) continue;
            const Property& p = style.property();
            if (p.element != &TextElem::kElement || p.field_id != kTextVariationsField) continue;
            const FontVariations* typed = p.value.get_if<FontVariations>();
            if (!typed) detail::property_type_mismatch(TextElem::kElement, kTextVariationsField, p.value);
            for (const FontVariation& v : typed->items) out.items.push_back(v);
        }
    });
    return out;
}

Paint style_get_fill(const StyleChain& styles) {
    if (const Paint* fill = text_style_find<Paint>(styles, kTextFillField)) return *fill;
    return text_style_black();
}

std::optional<Stroke> style_get_stroke(const StyleChain& styles) {
    // The result is empty both when the field is unset and when it is set to none, which look the
    // same to the caller.
    if (const auto* stroke = text_style_find<std::optional<Stroke>>(styles, kTextStrokeField)) return *stroke;
    return std::nullopt;
}

std::optional<int64_t> style_get_weight_delta(const StyleChain& styles) {
    // The first lookup keeps an unset delta apart from deltas that cancel out: +300 and -300 give
    // 0, while no entry gives an empty result. Folding alone would give 0 for both. The range 100
    // to 900 is applied in resolve_text_props, not here.
    if (!style_chain_find_property(styles, TextElem::kElement, kTextWeightDeltaField)) return std::nullopt;
    return style_get_folded<WeightDelta>(styles, TextElem::kElement, kTextWeightDeltaField, WeightDelta{}).delta;
}

bool style_get_italic_toggle(const StyleChain& styles) {
    return style_get_folded<ItalicToggle>(styles, TextElem::kElement, kTextItalicToggleField, ItalicToggle{}).on;
}

// ---------------------------------------------------------------- value forms

namespace {

// A cost left empty stands for the full ratio, 1.0, so it reads as 100% and not as none.
Value text_style_ratio_or_full(const std::optional<Ratio>& r) { return Value(r ? *r : Ratio::of(1.0)); }

// Tags cast from markup are printable ASCII; a byte beyond ASCII in a stored
// tag is shown as the replacement character.
Str text_style_tag_text(const FontTag& tag) {
    Str out;
    for (char c : tag.view()) {
        // The cast is needed because char may be signed: the byte 0xE9 would then be -23 and pass
        // as ASCII. A byte beyond ASCII gives a replacement character of its own, three bytes long
        // in UTF-8.
        if (static_cast<unsigned char>(c) < 0x80) out.append(std::string_view(&c, 1));
        else out.append("\xEF\xBF\xBD");
    }
    return out;
}

// The key is the tag's text and the value comes from the caller's function. Since bytes beyond
// ASCII all map to one character, two stored tags that differ only in such bytes share a key.
template <class List, class F>
Value text_style_tags_into_value(const List& items, F&& value_of) {
    Dict d;
    auto& map = d.make_mut();
    for (const auto& item : items) (void)map.insert(text_style_tag_text(item.tag), value_of(item));
    return Value(std::move(d));
}

} // namespace

// All four keys are written even when no cost is set, so a reader can look up any of them: with
// only runt at 50%, the other three read 100%.
Value costs_into_value(const Costs& costs) {
    Dict d;
    auto& map = d.make_mut();
    (void)map.insert(Str("hyphenation"), text_style_ratio_or_full(costs.hyphenation));
    (void)map.insert(Str("runt"), text_style_ratio_or_full(costs.runt));
    (void)map.insert(Str("widow"), text_style_ratio_or_full(costs.widow));
    (void)map.insert(Str("orphan"), text_style_ratio_or_full(costs.orphan));
    return Value(std::move(d));
}

Value stylistic_set_into_value(StylisticSets sets) {
    Array out;
    // The loop goes up from 1, so the array is ascending whatever order the sets were given in:
    // bits 2 and 5, a value of 36, give 2 and 5. resolve_text_props_full uses the same bounds, and
    // the two have to agree for the sets shown to be the sets shaped.
    for (int64_t n = 1; n <= 20; ++n) {
        if (sets.bits & (uint32_t{1} << n)) out.push_back(Value::integer(n));
    }
    return Value::from_array(std::move(out));
}

Value font_features_into_value(const FontFeatures& features) {
    return text_style_tags_into_value(features.items,
                                      [](const FontFeature& f) { return Value::integer(int64_t{f.value}); });
}

Value font_variations_into_value(const FontVariations& variations) {
    return text_style_tags_into_value(variations.items,
                                      [](const FontVariation& v) { return Value::float64(double{v.value}); });
}

Value number_type_into_value(const Smart<NumberType>& type) {
    if (type.is_auto()) return Value::auto_();
    return Value(type.get() == NumberType::Lining ? "lining" : "old-style");
}

Value number_width_into_value(const Smart<NumberWidth>& width) {
    if (width.is_auto()) return Value::auto_();
    return Value(width.get() == NumberWidth::Proportional ? "proportional" : "tabular");
}

Value cjk_latin_spacing_into_value(CjkLatinSpacing spacing) {
    return spacing == CjkLatinSpacing::None ? Value::none() : Value::auto_();
}

// ---------------------------------------------------------------- property glue

void property_debug(DebugFormatter& f, const Length& v) { debug_length(v, f); }
void property_hash(Sip13Hasher128& h, const Length& v) { v.hash(h); }
void property_debug(DebugFormatter& f, const Paint& v) { debug_paint(v, f); }
void property_hash(Sip13Hasher128& h, const Paint& v) { paint_hash_dyn(v, h); }
void property_debug(DebugFormatter& f, const std::optional<Stroke>& v) {
    if (!v) {
        f.write("None");
        return;
    }
    f.tuple("Some").entry([&] { debug_stroke(*v, f); }).finish();
}
void property_hash(Sip13Hasher128& h, const std::optional<Stroke>& v) {
    // The presence word comes first, so an unset stroke and a set one start their hash input
    // differently.
    h.write_u64(v ? 1 : 0);
    if (v) stroke_hash_words(*v, h);
}

// ---------------------------------------------------------------- field table

namespace {

// The markup value of each settable field, read from the chain. The
// default of a field is its read from an empty chain.
Value text_read_font(const StyleChain& s) {
    // The default list is fetched only when the chain sets none; text_style_or would need it as an
    // argument each time.
    const FontList* own = text_style_find<FontList>(s, kTextFontField);
    return font_list_into_value(own ? *own : default_font_list());
}
Value text_read_fallback(const StyleChain& s) { return Value::boolean(text_style_or(s, kTextFallbackField, true)); }
Value text_read_style(const StyleChain& s) {
    return font_style_into_value(text_style_or(s, kTextStyleField, FontStyle::Normal));
}
Value text_read_weight(const StyleChain& s) {
    return font_weight_into_value(text_style_or(s, kTextWeightField, FontWeight{}));
}
Value text_read_stretch(const StyleChain& s) {
    return font_stretch_into_value(text_style_or(s, kTextStretchField, FontStretch{}));
}
// style_get_text_size gives an absolute size, so the em part is zero and the value no longer
// depends on the surrounding text.
Value text_read_size(const StyleChain& s) { return Value(Length{style_get_text_size(s), Em::zero()}); }
Value text_read_fill(const StyleChain& s) { return style_get_fill(s).value(); }
Value text_read_stroke(const StyleChain& s) {
    std::optional<Stroke> stroke = style_get_stroke(s);
    return stroke ? stroke_into_value(std::move(*stroke)) : Value::none();
}
Value text_read_tracking(const StyleChain& s) { return Value(text_style_or(s, kTextTrackingField, Length{})); }
Value text_read_spacing(const StyleChain& s) {
    // The default is 100% with no length added, so an unset field leaves word spaces at their full
    // width.
    return Value(text_style_or(s, kTextSpacingField, Rel{Ratio::of(1.0), Length{}}));
}
Value text_read_cjk_latin_spacing(const StyleChain& s) {
    return cjk_latin_spacing_into_value(text_style_or(s, kTextCjkLatinSpacingField, CjkLatinSpacing::Auto));
}
Value text_read_baseline(const StyleChain& s) { return Value(text_style_or(s, kTextBaselineField, Length{})); }
Value text_read_overhang(const StyleChain& s) { return Value::boolean(text_style_or(s, kTextOverhangField, true)); }
Value text_read_top_edge(const StyleChain& s) {
    return top_edge_into_value(text_style_or(s, kTextTopEdgeField, kDefaultTopEdge));
}
Value text_read_bottom_edge(const StyleChain& s) {
    return bottom_edge_into_value(text_style_or(s, kTextBottomEdgeField, kDefaultBottomEdge));
}
Value text_read_lang(const StyleChain& s) { return lang_into_value(text_style_or(s, kTextLangField, Lang{})); }
Value text_read_region(const StyleChain& s) {
    // The type is spelled out because the fallback nullopt would be deduced as its own type,
    // std::nullopt_t, which is not what the property stores.
    const std::optional<Region> region = text_style_or<std::optional<Region>>(s, kTextRegionField, std::nullopt);
    return region ? region_into_value(*region) : Value::none();
}
Value text_read_script(const StyleChain& s) {
    const auto* script = text_style_find<Smart<WritingScript>>(s, kTextScriptField);
    // Two states end in auto: no entry, and an entry set to auto. Only a custom script has a value
    // to convert.
    return script && script->is_custom() ? writing_script_into_value(script->get()) : Value::auto_();
}
Value text_read_dir(const StyleChain& s) { return text_dir_into_value(text_style_or(s, kTextDirField, TextDir{})); }
Value text_read_hyphenate(const StyleChain& s) {
    // Auto is passed on as auto and not turned into true or false, so this read does not tell
    // whether text ends up hyphenated.
    const auto* h = text_style_find<Smart<bool>>(s, kTextHyphenateField);
    return h && h->is_custom() ? Value::boolean(h->get()) : Value::auto_();
}
// The costs are folded first, so the dictionary can mix several entries: hyphenation from an outer
// one and runt from an inner one appear together.
Value text_read_costs(const StyleChain& s) { return costs_into_value(style_get_costs(s)); }
Value text_read_kerning(const StyleChain& s) { return Value::boolean(text_style_or(s, kTextKerningField, true)); }
Value text_read_alternates(const StyleChain& s) {
    return Value::integer(int64_t{text_style_or(s, kTextAlternatesField, Alternates{}).value});
}
Value text_read_stylistic_set(const StyleChain& s) {
    return stylistic_set_into_value(text_style_or(s, kTextStylisticSetField, StylisticSets{}));
}
Value text_read_ligatures(const StyleChain& s) { return Value::boolean(text_style_or(s, kTextLigaturesField, true)); }
// Off by default, unlike the standard ligatures above. resolve_text_props_full adds a setting only
// for a value that departs from these defaults, false for the standard ones and true for these, so
// the two places must stay in step.
Value text_read_dlig(const StyleChain& s) {
    return Value::boolean(text_style_or(s, kTextDiscretionaryLigaturesField, false));
}
Value text_read_hlig(const StyleChain& s) {
    return Value::boolean(text_style_or(s, kTextHistoricalLigaturesField, false));
}
Value text_read_number_type(const StyleChain& s) {
    const auto* t = text_style_find<Smart<NumberType>>(s, kTextNumberTypeField);
    return number_type_into_value(t ? *t : Smart<NumberType>::auto_());
}
Value text_read_number_width(const StyleChain& s) {
    const auto* w = text_style_find<Smart<NumberWidth>>(s, kTextNumberWidthField);
    return number_width_into_value(w ? *w : Smart<NumberWidth>::auto_());
}
Value text_read_slashed_zero(const StyleChain& s) {
    return Value::boolean(text_style_or(s, kTextSlashedZeroField, false));
}
Value text_read_fractions(const StyleChain& s) { return Value::boolean(text_style_or(s, kTextFractionsField, false)); }
Value text_read_features(const StyleChain& s) { return font_features_into_value(style_get_font_features(s)); }
Value text_read_variations(const StyleChain& s) { return font_variations_into_value(style_get_font_variations(s)); }

CastInfo text_input_fill() {
    return cast_info_union({CastInfo::of_kind(ValueKind::Color), CastInfo::of_kind(ValueKind::Gradient),
                            CastInfo::of_kind(ValueKind::Tiling)});
}
CastInfo text_input_stroke() { return option_stroke_cast_info(); }
// None is added because the field stores an optional region, while the cast of Region describes
// the codes alone. text_read_region gives none back for the unset case, so the declared input has
// to include it.
CastInfo text_input_region() { return cast_info_add(Cast<Region>::info(), CastInfo::of_kind(ValueKind::None)); }
CastInfo text_input_script() {
    return cast_info_add(Cast<WritingScript>::info(), CastInfo::of_kind(ValueKind::Auto));
}
CastInfo text_input_content() { return CastInfo::of_kind(ValueKind::Content); }
CastInfo text_input_str() { return CastInfo::of_kind(ValueKind::Str); }

// Settable fields live only in styles: an instance never holds one, reads
// as none on its own, and two text elements compare by their strings alone.
bool text_field_absent(const Content&) { return false; }
std::optional<Value> text_field_none(const Content&) { return std::nullopt; }
// There is no slot in the instance to fill, so the chain's values remain in the chain and have to
// be read from there.
void text_field_no_materialize(Content&, const StyleChain&) {}
// Has to be true: a comparison that goes field by field would otherwise call two elements with the
// same string different.
bool text_field_always_eq(const Content&, const Content&) { return true; }

// The read function is a template argument and not a stored value, so each instantiation consists
// of plain static functions whose addresses fit the table's function pointers without any captured
// state.
template <Value (*Read)(const StyleChain&)>
struct TextFieldRead {
    static Value default_value() { return Read(StyleChain()); }
    static std::optional<Value> with_styles(const Content&, const StyleChain& s) { return Read(s); }
    static std::optional<Value> from_styles(const StyleChain& s) { return Read(s); }
};

// The input description and the default are stored as functions and not as values, so neither is
// computed until a caller asks, and the entry stays a compile-time constant. Members left alone,
// such as positional and required, keep the defaults of ElementField.
template <Value (*Read)(const StyleChain&)>
constexpr ElementField text_settable(std::string_view name, std::string_view qualified, CastInfo (*input)(),
                                     std::string_view docs) {
    ElementField f;
    f.name = name;
    f.docs = docs;
    f.definition_path = __FILE__;
    f.qualified_name = qualified;
    f.settable = true;
    f.input = input;
    f.default_value = &TextFieldRead<Read>::default_value;
    f.has = &text_field_absent;
    f.get = &text_field_none;
    f.get_with_styles = &TextFieldRead<Read>::with_styles;
    f.get_from_styles = &TextFieldRead<Read>::from_styles;
    f.materialize = &text_field_no_materialize;
    f.eq = &text_field_always_eq;
    return f;
}

Value text_body_default() {
    return Value(content_empty_static());
}
// Body is an argument and not a style, so neither read that takes a chain gives a value.
std::optional<Value> text_body_from_styles(const StyleChain&) { return std::nullopt; }
std::optional<Value> text_body_with_styles(const Content&, const StyleChain&) { return std::nullopt; }

// The entry describes an argument only: settable is left unassigned, and the instance reports the
// field as absent, since the element stores its string and no body. The comparison is always true
// for the same reason as for the settable fields.
constexpr ElementField text_body_field() {
    ElementField f;
    f.name = "body";
    f.docs = "Content in which all text is styled according to the other arguments.";
    f.definition_path = __FILE__;
    f.qualified_name = "TextElem::body";
    f.input = &text_input_content;
    f.default_value = &text_body_default;
    f.has = &text_field_absent;
    f.get = &text_field_none;
    f.get_with_styles = &text_body_with_styles;
    f.get_from_styles = &text_body_from_styles;
    f.materialize = &text_field_no_materialize;
    f.eq = &text_field_always_eq;
    return f;
}

// An element cannot lack its string, so this is true even for an empty one.
bool text_text_present(const Content&) { return true; }
std::optional<Value> text_text_get(const Content& c) { return Value(content_fields<TextElem>(c).text); }
// The string comes from the instance alone; a chain cannot set it, which is why
// text_text_from_styles gives nothing.
std::optional<Value> text_text_with_styles(const Content& c, const StyleChain&) { return text_text_get(c); }
std::optional<Value> text_text_from_styles(const StyleChain&) { return std::nullopt; }
bool text_text_eq(const Content& a, const Content& b) {
    return content_fields<TextElem>(a).text == content_fields<TextElem>(b).text;
}

// Being required, the field gets no default function, and being positional, it is given without a
// name.
constexpr ElementField text_text_field() {
    ElementField f;
    f.name = "text";
    f.docs = "The content of the text.";
    f.definition_path = __FILE__;
    f.qualified_name = "TextElem::text";
    f.positional = true;
    f.required = true;
    f.input = &text_input_str;
    f.has = &text_text_present;
    f.get = &text_text_get;
    f.get_with_styles = &text_text_with_styles;
    f.get_from_styles = &text_text_from_styles;
    f.materialize = &text_field_no_materialize;
    f.eq = &text_text_eq;
    return f;
}

} // namespace

// constinit makes the compiler build the table, so code that runs during static initialisation
// elsewhere already finds it filled. The bound kTextFieldCount lets the compiler reject one entry
// too many, but a forgotten one leaves a blank field at the end, so count and list have to change
// together. The read functions name their field ids themselves and do not go by the position in
// the table. A new settable field needs its read function first, then its entry here.
constinit const ElementField kTextElemFields[kTextFieldCount] = {
    text_settable<&text_read_font>("font", "TextElem::font", &Cast<FontList>::info,
                                   "A font family descriptor or priority list of font family descriptors."),
    text_settable<&text_read_fallback>("fallback", "TextElem::fallback", &Cast<bool>::info,
                                       "Whether to allow last resort font fallback when the primary font list "
                                       "contains no match."),
    text_settable<&text_read_style>("style", "TextElem::style", &Cast<FontStyle>::info,
                                    "The desired font style."),
    text_settable<&text_read_weight>("weight", "TextElem::weight", &Cast<FontWeight>::info,
                                     "The desired thickness of the font's glyphs."),
    text_settable<&text_read_stretch>("stretch", "TextElem::stretch", &Cast<FontStretch>::info,
                                      "The desired width of the glyphs."),
    text_settable<&text_read_size>("size", "TextElem::size", &Cast<Length>::info, "The size of the glyphs."),
    text_settable<&text_read_fill>("fill", "TextElem::fill", &text_input_fill, "The glyph fill paint."),
    text_settable<&text_read_stroke>("stroke", "TextElem::stroke", &text_input_stroke,
                                     "How to stroke the text."),
    text_settable<&text_read_tracking>("tracking", "TextElem::tracking", &Cast<Length>::info,
                                       "The amount of space that should be added between characters."),
    text_settable<&text_read_spacing>("spacing", "TextElem::spacing", &Cast<Rel>::info,
                                      "The amount of space between words."),
    text_settable<&text_read_cjk_latin_spacing>("cjk-latin-spacing", "TextElem::cjk_latin_spacing",
                                                &Cast<CjkLatinSpacing>::info,
                                                "Whether to automatically insert spacing between CJK and Latin "
                                                "characters."),
    text_settable<&text_read_baseline>("baseline", "TextElem::baseline", &Cast<Length>::info,
                                       "An amount to shift the text baseline by."),
    text_settable<&text_read_overhang>("overhang", "TextElem::overhang", &Cast<bool>::info,
                                       "Whether certain glyphs can hang over into the margin in justified text."),
    text_settable<&text_read_top_edge>("top-edge", "TextElem::top_edge", &Cast<TopEdge>::info,
                                       "The top end of the conceptual frame around the text."),
    text_settable<&text_read_bottom_edge>("bottom-edge", "TextElem::bottom_edge", &Cast<BottomEdge>::info,
                                          "The bottom end of the conceptual frame around the text."),
    text_settable<&text_read_lang>("lang", "TextElem::lang", &Cast<Lang>::info,
                                   "An ISO 639-1/2/3 language code."),
    text_settable<&text_read_region>("region", "TextElem::region", &text_input_region,
                                     "An ISO 3166-1 alpha-2 region code."),
    text_settable<&text_read_script>("script", "TextElem::script", &text_input_script,
                                     "The OpenType writing script."),
    text_settable<&text_read_dir>("dir", "TextElem::dir", &Cast<TextDir>::info,
                                  "The dominant direction for text and inline objects."),
    text_settable<&text_read_hyphenate>("hyphenate", "TextElem::hyphenate", &Cast<Smart<bool>>::info,
                                        "Whether to hyphenate text to improve line breaking."),
    text_settable<&text_read_costs>("costs", "TextElem::costs", &Cast<Costs>::info,
                                    "The costs of various layout choices."),
    text_settable<&text_read_kerning>("kerning", "TextElem::kerning", &Cast<bool>::info,
                                      "Whether to apply kerning."),
    text_settable<&text_read_alternates>("alternates", "TextElem::alternates", &Cast<Alternates>::info,
                                         "Whether to apply stylistic alternates."),
    text_settable<&text_read_stylistic_set>("stylistic-set", "TextElem::stylistic_set",
                                            &Cast<StylisticSets>::info, "Which stylistic sets to apply."),
    text_settable<&text_read_ligatures>("ligatures", "TextElem::ligatures", &Cast<bool>::info,
                                        "Whether standard ligatures are active."),
    text_settable<&text_read_dlig>("discretionary-ligatures", "TextElem::discretionary_ligatures",
                                   &Cast<bool>::info, "Whether ligatures that should be used sparingly are active."),
    text_settable<&text_read_hlig>("historical-ligatures", "TextElem::historical_ligatures", &Cast<bool>::info,
                                   "Whether historical ligatures are active."),
    text_settable<&text_read_number_type>("number-type", "TextElem::number_type", &Cast<Smart<NumberType>>::info,
                                          "Which kind of numbers / figures to select."),
    text_settable<&text_read_number_width>("number-width", "TextElem::number_width",
                                           &Cast<Smart<NumberWidth>>::info,
                                           "The width of numbers / figures."),
    text_settable<&text_read_slashed_zero>("slashed-zero", "TextElem::slashed_zero", &Cast<bool>::info,
                                           "Whether to have a slash through the zero glyph."),
    text_settable<&text_read_fractions>("fractions", "TextElem::fractions", &Cast<bool>::info,
                                        "Whether to turn numbers into fractions."),
    text_settable<&text_read_features>("features", "TextElem::features", &Cast<FontFeatures>::info,
                                       "Raw OpenType features to apply."),
    text_settable<&text_read_variations>("variations", "TextElem::variations", &Cast<FontVariations>::info,
                                         "Raw variable font axis values to apply."),
    text_body_field(),
    text_text_field(),
};

} // namespace glyve
