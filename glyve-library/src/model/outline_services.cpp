/*
 * Turns the elements matched by an outline's target into entries, and its title setting into a
 * heading. Collecting runs the query once and fixes the depth limit and span in an
 * `OutlineEntries`; its cursor then hands out elements one by one, and each becomes an entry that
 * carries its own `shown` flag.
 */
#include "glyve-library/src/model/outline_services.hpp"

#include <limits>
#include <utility>

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/introspection/query.hpp"
#include "glyve-library/src/layout/terms.hpp"
#include "glyve-library/src/model/heading.hpp"
#include "glyve-library/src/model/outline.hpp"

namespace glyve {

namespace {

Content outline_term(const StyleChain& styles) {
    const Locale locale = style_get_lang_region(styles);
    return text_content_new(Str(local_name_lookup(locale.lang, locale.region, "outline")));
}

} // namespace

std::optional<Content> OutlineEntries::take_next() {
    if (cursor >= elements.size()) return std::nullopt;
    // The cursor moves on before the element is returned, while the list keeps its size, so the
    // bound check above stays valid after elements are moved out.
    const std::size_t at = cursor++;
    // The taken slot keeps the shared empty content, so the list stays whole.
    if (elements.is_unique()) return std::exchange(elements.make_mut()[at], content_empty_static());
    return elements[at];
}

std::optional<OutlineEntryItem> OutlineEntries::next(std::optional<Diagnostics>& first_error) {
    std::optional<Content> element = take_next();
    if (!element) return std::nullopt;
    SourceResult<OutlineEntryItem> item = outlinable_or_error(*this, std::move(*element));
    if (item) return std::move(item).value();
    first_error = std::move(item).error();
    // Makes each later call stop in `take_next`, so only `first_error` tells a failure from the
    // normal end.
    cursor = elements.size();
    return std::nullopt;
}

OutlineEntries outline_entries_collect(const Content& outline, Engine& engine, StyleChain styles) {
    const OutlineElem::Fields& f = content_fields<OutlineElem>(outline);
    LocatableSelector target = f.target ? *f.target : outline_target_get(styles);
    const Span span = outline.span();
    ElementList found = tracked_introspector_query(engine, QueryIntrospection(std::move(target.selector), span));
    const OutlineDepth depth =
        f.depth ? *f.depth : style_get<OutlineDepth>(styles, OutlineElem::kElement, kOutlineDepthField, std::nullopt);
    // With no depth, the maximum value lets the level test do without a special case.
    const uint64_t limit = depth ? depth->value : std::numeric_limits<uint64_t>::max();
    return OutlineEntries{outline, limit, span, std::move(found)};
}

SourceResult<OutlineEntryItem> outlinable_or_error(const OutlineEntries& entries, Content element) {
    const Outlinable* outlinable = outlinable_of(element);
    if (!outlinable) return err(hinted_error_at(entries.span, outline_cannot_outline(element)));
    const uint64_t level = outlinable->level(element);
    // The limit is inclusive: with depth 2, a level 2 element can be shown and a level 3 one is
    // hidden. Both reads of `element` must come before it is moved into the entry below.
    const bool shown = outlinable->outlined(element) && level <= entries.depth;
    Content entry = content_new<OutlineEntry>({PositiveUsize{level}, std::move(element), std::nullopt}, entries.span);
    return OutlineEntryItem{std::move(entry), entries.span, level, shown};
}

std::optional<Content> outline_title_resolve(const Content& outline, Span span, StyleChain styles) {
    // The outer optional means "not set here", so an explicit none on the outline still overrides
    // a title from the chain.
    const std::optional<OutlineTitle>& own = content_fields<OutlineElem>(outline).title;
    const OutlineTitle title = own ? *own : outline_title_get(styles);
    if (!title.is_auto() && !title.get()) return std::nullopt;
    Content body = title.is_auto() ? outline_term(styles) : *title.get();
    return content_new<HeadingElem>({.depth = PositiveUsize{1}, .body = std::move(body)}, span);
}

} // namespace glyve
