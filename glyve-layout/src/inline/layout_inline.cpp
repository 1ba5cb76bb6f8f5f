/*
 * Turns a run of inline children into one frame per line. `par_config_for` settles every
 * paragraph-wide choice first, and `layout_inline_lines` then passes that configuration through
 * collection, preparation, line breaking and commit. The three public layout functions all end in
 * `layout_inline_lines`; they differ in where the base settings come from, whether there is a
 * paragraph position, and whether a reusable width is reported. The first error from collection or
 * from a line's commit ends the call, and lines already committed are dropped.
 */
#include "glyve-layout/src/inline/layout_inline.hpp"

#include <algorithm>
#include <cmath>

#include "glyve-layout/src/inline/collect.hpp"
#include "glyve-layout/src/inline/commit.hpp"
#include "glyve-layout/src/inline/linebreak.hpp"
#include "glyve-layout/src/inline/prepare.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/dir.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/model/enum.hpp"
#include "glyve-library/src/model/list.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-library/src/model/terms.hpp"
#include "glyve-library/src/text/text_style.hpp"

namespace glyve {

namespace {

double layout_finite(double v) noexcept { return std::isfinite(v) ? v : 0.0; }

// Bullet lists, enumerations and term lists each record their nesting in the style chain in their
// own way, so all three are asked.
bool inside_list(const StyleChain& shared) {
    return list_depth_in(shared) != 0 || !enum_nesting_in(shared).view().empty() ||
           style_get<bool>(shared, TermsElem::kElement, kTermsWithinProperty, false);
}

// Without `all`, the indent marks a paragraph that follows another paragraph. With `all` it is
// also given after other content and at the start of a container, except in a list, where the
// first paragraph stands next to its marker.
bool first_line_indent_applies(const StyleChain& shared, std::optional<ParPosition> position, bool all) {
    if (!position) return false;
    switch (*position) {
    case ParPosition::FirstInContainer: return all && !inside_list(shared);
    case ParPosition::AfterParagraph: return true;
    case ParPosition::AfterOther: return all;
    }
    return false;
}

// The setting of every group of consecutive children under the same chain,
// when all agree with the shared chain's; none when they differ.
template <class T, class Read>
std::optional<T> uniform_over_groups(std::span<const Pair> children, const StyleChain& shared, Read read) {
    // With no children the shared value is returned, so an empty paragraph still has a definite
    // setting.
    const T outer = read(shared);
    const StyleChain* last = nullptr;
    for (const Pair& child : children) {
        // Neighbouring children often share a chain, and skipping those saves repeated reads.
        // Comparing with the previous group alone is enough: a chain that comes back later is
        // merely read again.
        if (last && style_chain_same(*last, child.styles)) continue;
        last = &child.styles;
        if (!(read(child.styles) == outer)) return std::nullopt;
    }
    return outer;
}

} // namespace

ParConfig par_config_for(std::span<const Pair> children, const StyleChain& shared,
                         std::optional<ParPosition> position, const ParConfigBase& base) {
    ParConfig config;
    config.font_size = style_get_text_size(shared);
    config.dir = text_dir_in_chain(shared);
    config.justification_limits = par_justification_limits_in(shared);
    config.costs = style_get_costs(shared);

    const Alignment alignment =
        style_get_alignment(shared, AlignElem::kElement, kAlignAlignmentField, kDefaultAlignment);
    // An alignment that sets only the vertical part counts as Start horizontally. Resolving
    // against the direction gives a physical side, so Start in right-to-left text becomes the
    // right.
    config.align = halignment_resolve(alignment.x().value_or(HAlignment::Start), config.dir);
    // The side where lines begin, in the same physical terms as `config.align`. Centred text or
    // text aligned to the far side differs from it and gets no first-line indent.
    const ResolvedAlignment start_side = dir_is_positive(config.dir) ? ResolvedAlignment::Start : ResolvedAlignment::End;

    const Length indent = base.first_line_indent.amount;
    if (!indent.is_zero() && config.align == start_side &&
        first_line_indent_applies(shared, position, base.first_line_indent.all)) {
        // The em part scales with the shared font size: 2pt + 1.5em at 10pt gives 17pt. Both the
        // product and the sum are checked, so an overflow in either cannot put a non-finite indent
        // into the line widths.
        const double em = layout_finite(indent.em.get() * config.font_size.to_raw());
        config.first_line_indent = Abs::from_raw(layout_finite(indent.abs.to_raw() + em));
    }
    // A missing position means this is no paragraph, so the hanging indent is dropped even if the
    // base has one.
    config.hanging_indent = position ? base.hanging_indent : Abs::zero();

    if (std::optional<Numbering> numbering = par_line_numbering_in(shared)) {
        config.numbering_marker = content_new<ParLineMarker>({std::move(*numbering), par_line_number_align_in(shared),
                                                              par_line_number_margin_in(shared),
                                                              par_line_number_clearance_in(shared)});
    }

    config.justify = base.justify;
    // Settings are compared before auto is resolved, so auto in the shared chain and an explicit
    // false in a child count as different. The result is then left unset, which says that the
    // children do not agree.
    const std::optional<Smart<bool>> hyphenate = uniform_over_groups<Smart<bool>>(children, shared, [](const StyleChain& s) {
        return style_get<Smart<bool>>(s, TextElem::kElement, kTextHyphenateField, Smart<bool>::auto_());
    });
    if (hyphenate) config.hyphenate = hyphenate->is_auto() ? base.justify : hyphenate->get();
    // Unset when a child's language differs from the shared one. Children that agree among
    // themselves but not with the shared chain also leave it unset.
    config.lang = uniform_over_groups<Lang>(children, shared, [](const StyleChain& s) {
        return style_get<Lang>(s, TextElem::kElement, kTextLangField, Lang{});
    });
    config.fallback = style_get<bool>(shared, TextElem::kElement, kTextFallbackField, true);
    config.cjk_latin_spacing =
        style_get<CjkLatinSpacing>(shared, TextElem::kElement, kTextCjkLatinSpacingField, CjkLatinSpacing::Auto) !=
        CjkLatinSpacing::None;
    // An explicit line breaking mode wins over justification; auto picks optimized breaking for
    // justified text and first fit otherwise.
    config.linebreaks = base.linebreaks.is_auto() ? (base.justify ? Linebreaks::Optimized : Linebreaks::Simple)
                                                  : base.linebreaks.get();
    return config;
}

namespace {

SourceResult<Fragment> layout_inline_lines(Engine& engine, std::span<const Pair> children, SplitLocator& locator,
                                           StyleChain shared, Size region, bool expand,
                                           std::optional<ParPosition> position, const ParConfigBase& base,
                                           Abs* width_free_from) {
    const ParConfig config = par_config_for(children, shared, position, base);
    ParCollection collected = TRY(collect_paragraph(engine, children, locator, region, config));
    // The text has a local of its own that lasts until the last line is committed, while segments
    // and spans are moved into the preparation.
    const std::string text = std::move(collected.text);
    const PreparedParagraph p =
        prepare_paragraph(engine, config, text, std::move(collected.segments), std::move(collected.spans));

    // The hanging indent is taken off the width of every line: 60pt with a 7pt indent leaves 53pt.
    // An infinite region stays infinite, but infinity minus infinity is NaN and counts as 0.
    const Abs available =
        Abs::from_raw(std::isnan(region.width.to_raw() - config.hanging_indent.to_raw())
                          ? 0.0
                          : region.width.to_raw() - config.hanging_indent.to_raw());
    const std::vector<BuiltLine> lines = break_paragraph(engine, p, available);

    const bool finite = std::isfinite(region.width.to_raw());
    // Fractional spacing or boxes need a definite width to share out, so they stretch the
    // paragraph as `expand` does.
    const bool fractional =
        std::any_of(lines.begin(), lines.end(), [](const BuiltLine& line) { return line.m.fractions.get() != 0; });
    Abs width = region.width;
    // An infinite region cannot be filled, so there the natural width is used even with `expand`.
    if (!finite || !(expand || fractional)) {
        double widest = 0;
        for (const BuiltLine& line : lines) widest = std::max(widest, line.width.to_raw());
        const double natural = lines.empty() ? 0.0 : layout_finite(config.hanging_indent.to_raw() + widest);
        // Natural width is the widest line plus the hanging indent, capped at the region so that
        // an overfull line does not widen the paragraph.
        width = Abs::from_raw(std::min(region.width.to_raw(), natural));
    }

    Fragment frames;
    frames.reserve(lines.size());
    // Lines are committed in order through the same locator that collection used. Each gets the
    // final paragraph width, which is why this waits until all lines have been measured.
    for (const BuiltLine& line : lines)
        frames.push_back(TRY(line_commit_frame(engine, p, line, width, region.height, locator)));
    // One line that fits breaks the same in any wider region when first fit
    // breaks it: the line's prefixes are no wider than it is, unless a
    // hyphen ends them.
    if (width_free_from && lines.size() == 1 && config.linebreaks == Linebreaks::Simple &&
        config.hyphenate == std::optional<bool>(false)) {
        const double natural = config.hanging_indent.to_raw() + lines.front().width.to_raw();
        // A width below `natural` means the line overflowed the region, and then nothing is
        // reported. If any condition fails the output keeps its earlier value, so the caller has
        // to set it before the call to tell the cases apart.
        if (std::isfinite(natural) && width.to_raw() >= natural &&
            line_commit_width_free(p, lines.front(), Abs::from_raw(natural)))
            *width_free_from = Abs::from_raw(natural);
    }
    return frames;
}

// Collects from the chain what a paragraph's caller would pass as its base. The entries combine it
// with a missing position, so `par_config_for` drops both indents read here.
ParConfigBase entry_base(const StyleChain& shared) {
    ParConfigBase base;
    base.justify = par_justify_in(shared);
    base.linebreaks = par_linebreaks_in(shared);
    base.first_line_indent = par_first_line_indent_in(shared);
    base.hanging_indent = resolve_length(shared, par_hanging_indent_in(shared));
    return base;
}

} // namespace

SourceResult<Fragment> layout_inline(Engine& engine, std::span<const Pair> children, SplitLocator& locator,
                                     StyleChain shared, Size region, bool expand,
                                     std::optional<ParPosition> position, const ParConfigBase& base) {
    return layout_inline_lines(engine, children, locator, shared, region, expand, position, base, nullptr);
}

SourceResult<Fragment> layout_inline_entry(Engine& engine, std::span<const Pair> children, SplitLocator& locator,
                                           StyleChain shared, Size region, bool expand) {
    return layout_inline_lines(engine, children, locator, shared, region, expand, std::nullopt, entry_base(shared),
                               nullptr);
}

SourceResult<Fragment> layout_inline_entry_measured(Engine& engine, std::span<const Pair> children,
                                                    SplitLocator& locator, StyleChain shared, Size region,
                                                    bool expand, Abs& width_free_from) {
    return layout_inline_lines(engine, children, locator, shared, region, expand, std::nullopt, entry_base(shared),
                               &width_free_from);
}

} // namespace glyve
