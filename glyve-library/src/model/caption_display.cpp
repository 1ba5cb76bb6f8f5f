/*
 * Assembles a caption from supplement, number, separator and body, or returns the body alone when
 * the figure's details are incomplete. The number is the counter's display at the figure's
 * location, not at the caption's.
 */
#include "glyve-library/src/model/caption_display.hpp"

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-library/src/model/figure.hpp"

namespace glyve {

SourceResult<Content> show_figure_caption(const Content& caption, Span span, Engine& engine, StyleChain styles) {
    const FigureCaption::Fields& f = content_fields<FigureCaption>(caption);
    // The optionals are nested: the outer one says whether the field was filled in, the inner one
    // whether it is none. A supplement set to none thus counts as unnumbered.
    const bool numbered = f.supplement && *f.supplement && f.numbering && *f.numbering && f.counter &&
                          f.figure_location && *f.figure_location;
    if (!numbered) return f.body;
    const Content number =
        TRY(counter_display_at_location(f.counter->key, engine, **f.figure_location, styles, **f.numbering, span));
    Content shown = **f.supplement;
    // Only an empty sequence counts as empty, giving "2: Body" without a leading space.
    const bool empty = content_is<SequenceElem>(shown) && content_fields<SequenceElem>(shown).children.empty();
    if (!empty) shown = content_add(std::move(shown), text_content_new(Str("\u00a0")));
    const Content separator = f.separator && f.separator->is_custom() ? f.separator->get()
                                                                      : figure_caption_separator_resolve(styles);
    shown = content_add(std::move(shown), number);
    shown = content_add(std::move(shown), separator);
    return content_add(std::move(shown), f.body);
}

} // namespace glyve
