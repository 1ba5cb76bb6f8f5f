/*
 * Turns the arguments of a text call into style properties, and for the constructor applies them
 * to a body. `text_setter` reads the fields one after another and hands each result to
 * `TextArgsOut`, which stores a property only where a value was given. The first failing argument
 * ends the run with its error, and the styles collected so far are dropped. Font families and
 * relative fills get an extra check before they are stored.
 */
#include "glyve-library/src/text/text_args.hpp"

#include "glyve-library/src/foundations/gradient.hpp"
#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/text/text_style.hpp"
#include "glyve-library/src/visualize/stroke_cast.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/src/tracked_world.hpp"

namespace glyve {

namespace {

// The book is fetched once per list; a family listed twice warns once (the
// sink keeps one warning per place and message).
void text_args_check_families(Engine& engine, const FontList& list, Span span) {
    // A family with no entry in the book and one with an empty index list are treated alike: both
    // draw the warning, and the loop goes on to the next family.
    const FontBook& book = world_book(engine.world);
    for (const FontFamily& family : list.families) {
        const std::vector<uint32_t>* indices = book.family(family.name.view());
        if (indices && !indices->empty()) continue;
        Str message(kUnknownFontFamilyMessage);
        message.append(family.name.view());
        memo::tracked_sink_warn(engine.sink, SourceDiagnostic::warning(span, std::move(message)));
    }
}

// Tested before casting, so that positional arguments of other kinds, such as the body, are passed
// over instead of causing a cast error.
bool text_args_is_paint(const Value& v) noexcept {
    return v.is(ValueKind::Color) || v.is(ValueKind::Gradient) || v.is(ValueKind::Tiling);
}

// Named `fill` first (every occurrence, the last counting), else the first
// positional colour, gradient or tiling.
SourceResult<std::optional<Spanned<Paint>>> text_args_fill(Args& args) {
    std::optional<Spanned<Paint>> named = TRY(args_named_spanned_with<Paint>(args, "fill", &cast_paint));
    // A positional paint stays in the argument list when a named fill was given.
    if (named) return named;
    for (std::size_t i = 0; i < args.items.size(); ++i) {
        const Arg& item = args.items[i];
        if (item.is_named() || !text_args_is_paint(item.value)) continue;
        // Taken out of the list so that it is not read again as another argument. Removal shifts
        // the later items, which does no harm because the loop is always left here.
        Arg arg = args.items.remove(i);
        HintedResult<Paint> paint = cast_paint(std::move(arg.value));
        if (!paint) return err(hinted_error_at(arg.value_span, std::move(paint).error()));
        return std::optional<Spanned<Paint>>(Spanned<Paint>{std::move(paint).value(), arg.value_span});
    }
    return std::optional<Spanned<Paint>>();
}

// Text is filled glyph by glyph, so a paint relative to its own box would
// restart on every glyph.
bool text_args_self_relative(const Paint& paint) noexcept {
    // Only an explicit self setting counts; a plain colour has no such setting and gives false.
    const Value& v = paint.value();
    if (v.is(ValueKind::Gradient)) return v.gradient().body().relative == RelativeTo::Self;
    if (v.is(ValueKind::Tiling)) return v.tiling().body().relative == RelativeTo::Self;
    return false;
}

// Collects the properties under one span, that of the whole argument list. It keeps a reference to
// the styles, which must outlive it.
class TextArgsOut {
public:
    TextArgsOut(Styles& styles, Span span) : styles_(styles), span_(span) {}
    template <class T>
    void push(uint8_t id, std::optional<T> value) {
        // An absent argument adds no entry, so it does not override the value of an outer rule
        // with a default.
        if (value) styles_.push_back(StyleEntry(Property{&TextElem::kElement, id, PropertyValue::of(std::move(*value)), span_}));
    }

private:
    Styles& styles_;
    Span span_;
};

} // namespace

// The pushes follow ascending field id, so a new field belongs at the place its id gives it, not
// at the end.
SourceResult<Styles> text_setter(Engine& engine, Args& args) {
    Styles styles;
    // At most one property per argument, and never more than the fields.
    styles_reserve(styles, std::min<std::size_t>(args.items.size(), kTextBodyField));
    TextArgsOut out(styles, args.span);

    if (std::optional<Spanned<FontList>> font = TRY(args_named_spanned<FontList>(args, "font"))) {
        // The families must be checked before the next line moves the list away.
        text_args_check_families(engine, font->value, font->span);
        out.push(kTextFontField, std::optional<FontList>(std::move(font->value)));
    }
    out.push(kTextFallbackField, TRY(args_named_bool(args, "fallback")));
    out.push(kTextStyleField, TRY(args_named<FontStyle>(args, "style")));
    out.push(kTextWeightField, TRY(args_named<FontWeight>(args, "weight")));
    out.push(kTextStretchField, TRY(args_named<FontStretch>(args, "stretch")));

    std::optional<Length> size = TRY(args_named_length(args, "size"));
    // A positional length is looked for only when no named size was given: `text(12pt)` and
    // `text(size: 12pt)` give the same property, while with both the named one counts.
    if (!size) size = TRY(args_find<Length>(args));
    if (size) out.push(kTextSizeField, std::optional<TextSize>(TextSize{*size}));

    if (std::optional<Spanned<Paint>> fill = TRY(text_args_fill(args))) {
        // Checked before the push, so a self-relative gradient or tiling ends in an error at the
        // fill's own span and is never stored.
        if (text_args_self_relative(fill->value)) {
            HintedString message = hinted_from_message(kTextFillRelativeMessage);
            message.push_back(Str(kTextFillRelativeHint));
            return err(hinted_error_at(fill->span, std::move(message)));
        }
        out.push(kTextFillField, std::optional<Paint>(std::move(fill->value)));
    }
    // The value is itself optional: the outer level says whether the argument was given, the inner
    // one whether there is a stroke. A given but empty stroke is therefore still stored and can
    // override an outer one.
    out.push(kTextStrokeField, TRY(args_named_with<std::optional<Stroke>>(args, "stroke", &cast_option_stroke)));
    out.push(kTextTrackingField, TRY(args_named_length(args, "tracking")));
    out.push(kTextSpacingField, TRY(args_named_rel_length(args, "spacing")));
    out.push(kTextCjkLatinSpacingField, TRY(args_named_cjk_latin_spacing(args)));
    out.push(kTextBaselineField, TRY(args_named_length(args, "baseline")));
    out.push(kTextOverhangField, TRY(args_named_bool(args, "overhang")));
    out.push(kTextTopEdgeField, TRY(args_named_top_edge(args)));
    out.push(kTextBottomEdgeField, TRY(args_named_bottom_edge(args)));
    // `smartquote_quotes_in` reads this field and the region from the style chain to choose the
    // quotes.
    out.push(kTextLangField, TRY(args_named_lang(args)));
    out.push(kTextRegionField, TRY(args_named_region(args)));
    out.push(kTextScriptField, TRY(args_named_script(args)));
    out.push(kTextDirField, TRY(args_named_text_dir(args)));
    out.push(kTextHyphenateField, TRY(args_named_smart_bool(args, "hyphenate")));
    out.push(kTextCostsField, TRY(args_named_costs(args)));
    out.push(kTextKerningField, TRY(args_named_bool(args, "kerning")));
    out.push(kTextAlternatesField, TRY(args_named_alternates(args)));
    out.push(kTextStylisticSetField, TRY(args_named_stylistic_set(args)));
    out.push(kTextLigaturesField, TRY(args_named_bool(args, "ligatures")));
    out.push(kTextDiscretionaryLigaturesField, TRY(args_named_bool(args, "discretionary-ligatures")));
    out.push(kTextHistoricalLigaturesField, TRY(args_named_bool(args, "historical-ligatures")));
    out.push(kTextNumberTypeField, TRY(args_named_number_type(args)));
    out.push(kTextNumberWidthField, TRY(args_named_number_width(args)));
    out.push(kTextSlashedZeroField, TRY(args_named_bool(args, "slashed-zero")));
    out.push(kTextFractionsField, TRY(args_named_bool(args, "fractions")));
    out.push(kTextFeaturesField, TRY(args_named_features(args)));
    out.push(kTextVariationsField, TRY(args_named_variations(args)));
    // Empty when no text property was given, which is not an error.
    return styles;
}

// The setter has to run first: it takes the positional size and fill out of the list, so that they
// do not stand in the way when the body is read. A missing body is an error even if all the styles
// were valid.
SourceResult<Content> text_constructor(Engine& engine, Args& args) {
    Styles styles = TRY(text_setter(engine, args));
    std::optional<Content> body = TRY(args_eat_content(args));
    if (!body) return err(args_missing_error(args, "body"));
    return content_styled_with_map(std::move(*body), std::move(styles));
}

} // namespace glyve
