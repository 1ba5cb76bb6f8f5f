/*
 * Resolves font-relative lengths against the style chain and casts two-item arrays to axis pairs.
 * One walk gathers the text size and the formula scale into a small record, which the helpers then
 * take instead of the chain, so a resolution that needs both doesn't walk again.
 */
#include "glyve-library/src/layout/font_size.hpp"

#include <cmath>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/math/equation_elem.hpp"

namespace glyve {

namespace {

// Infinity and NaN become 0 here, so an overflowing em product can't spread through later sums.
Scalar font_size_finite_or_zero(double v) noexcept { return Scalar(std::isfinite(v) ? v : 0.0); }

// What em resolution needs of the chain, gathered in one walk: the folded
// text size, the innermost formula level and script-scale pair. The same
// lookups one by one would walk the chain four times per em amount.
struct SizeInEffect {
    // Kept unscaled; font_size_scaled applies the factor. Storing a scaled size here would apply
    // it twice.
    Abs text_size;
    double factor = 1.0;
};

double level_factor(const MathSize* level, const ScriptScale* scale) {
    // A missing level counts as text level, so the script scale matters only at the two script
    // levels.
    if (!level || *level == MathSize::Text || *level == MathSize::Display) return 1.0;
    const ScriptScale percent = scale ? *scale : ScriptScale{};
    const int16_t p = *level == MathSize::Script ? percent.script : percent.script_script;
    // Converted before dividing, as integer division would turn 70 / 100 into 0 instead of 0.7.
    return static_cast<double>(p) / 100.0;
}

template <class T>
const T* typed(const Property& p) {
    const T* v = p.value.get_if<T>();
    if (!v) detail::property_type_mismatch(*p.element, p.field_id, p.value);
    return v;
}

SizeInEffect size_in_effect(const StyleChain& styles) {
    std::optional<TextSize> size;
    const MathSize* level = nullptr;
    const ScriptScale* scale = nullptr;
    for (const StyleChain* link = &styles; link; link = link->outer) {
        // Entries are visited last to first, since later ones are nearer. The test compares before
        // it decrements, so an empty link ends at once without the unsigned index wrapping.
        for (std::size_t i = link->len; i-- > 0;) {
            const Style& style = link->entries[i].style;
            if (style.kind() != StyleKind::Property) continue;
            const Property& p = style.property();
            if (p.element == &TextElem::kElement) {
                if (p.field_id != kTextSizeField) continue;
                const TextSize& outer = *typed<TextSize>(p);
                // Each farther size is folded under what was gathered so far, so the walk must
                // reach the end of the chain. Level and scale instead keep their first match,
                // which is the innermost.
                size = size ? Fold<TextSize>::fold(*size, outer) : outer;
            } else if (p.element == &EquationElem::kElement) {
                if (p.field_id == kEquationSizeField && !level) level = typed<MathSize>(p);
                if (p.field_id == kEquationScriptScaleField && !scale) scale = typed<ScriptScale>(p);
            }
        }
    }
    // The default acts as the outermost layer, so it is folded in last.
    const TextSize folded = size ? Fold<TextSize>::fold(*size, kDefaultTextSize) : kDefaultTextSize;
    return SizeInEffect{folded.length.abs, level_factor(level, scale)};
}

Abs font_size_scaled(const SizeInEffect& s) { return Abs{s.text_size.raw * Scalar(s.factor)}; }

Abs em_at(Em amount, const SizeInEffect& s) {
    return Abs{font_size_finite_or_zero(amount.get() * font_size_scaled(s).to_raw())};
}

} // namespace

double math_size_factor(const StyleChain& styles) {
    // Either pointer is null when its field is unset, which level_factor accepts.
    return level_factor(style_chain_read<MathSize>(styles, EquationElem::kElement, kEquationSizeField),
                        style_chain_read<ScriptScale>(styles, EquationElem::kElement, kEquationScriptScaleField));
}

Abs resolve_text_size(const StyleChain& styles) { return font_size_scaled(size_in_effect(styles)); }

Abs resolve_length(const StyleChain& styles, Length size) {
    // The factor scales both parts, the em part on top of the scaled size.
    const SizeInEffect s = size_in_effect(styles);
    const Abs em = size.em.is_zero() ? Abs::zero() : em_at(size.em, s);
    // For example, with a 10pt text size and a factor of 0.7, 1pt + 2em gives an em part of 2 × 7
    // = 14pt, and (1 + 14) × 0.7 = 10.5pt.
    return Abs{(size.abs.raw + em.raw) * Scalar(s.factor)};
}

Abs resolve_em(const StyleChain& styles, Em amount) {
    if (amount.is_zero()) return Abs::zero();
    return em_at(amount, size_in_effect(styles));
}

Axes<RelAbs> resolve_rel_axes(const StyleChain& styles, const Axes<Rel>& value) {
    // Each axis resolves its em part by itself, so an axis with zero em costs no walk.
    const auto one = [&](const Rel& r) { return RelAbs{r.rel, Abs{r.abs.abs.raw + resolve_em(styles, r.abs.em).raw}}; };
    return Axes<RelAbs>{one(value.x), one(value.y)};
}

template <class T>
HintedResult<Axes<T>> cast_axes(Value value) {
    if (!value.is(ValueKind::Array)) return err(cast_info_error(CastInfo::of_kind(ValueKind::Array), value));
    const Array& items = value.array();
    if (items.size() != 2) {
        HintedString message = hinted_from_message(Str("array must contain exactly two items"));
        message.push_back(
            Str("the first item determines the value for the X axis and the second item the value for the Y axis"));
        return err(std::move(message));
    }
    // TRY returns the first failure, so when both items are bad the caller sees only the error for
    // x.
    T x = TRY(Cast<T>::from_value(items[0]));
    T y = TRY(Cast<T>::from_value(items[1]));
    return Axes<T>{std::move(x), std::move(y)};
}

// The template body is visible only in this file, so each item type used elsewhere needs an
// instantiation here and its extern declaration in the header; otherwise the link fails.
template HintedResult<Axes<Length>> cast_axes<Length>(Value value);
template HintedResult<Axes<Rel>> cast_axes<Rel>(Value value);
template HintedResult<Axes<Ratio>> cast_axes<Ratio>(Value value);

} // namespace glyve
