/*
 * Hashes style lists, edits them, looks properties up through chains and applies show-rule recipes
 * to content. An entry's hash covers its whole style, spans and flags included, and is cached in
 * the entry, so the passes that change entries here also clear it. Property lookup goes from the
 * innermost link outwards and from the last entry of a list to the first, which makes the first
 * match the one in force. Joining lists, flattening a chain and adding a recipe to a styled
 * element therefore all put outer entries in front.
 */
#include "glyve-library/src/foundations/styles.hpp"

#include <algorithm>
#include <string>

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/src/span_byte_range.hpp"

namespace glyve {

void property_debug(DebugFormatter& f, const Value& v) { debug_value(v, f); }
void property_hash(Sip13Hasher128& h, const Value& v) { hash_value(v, h); }
void property_debug(DebugFormatter& f, bool v) { f.write(v ? "true" : "false"); }
void property_hash(Sip13Hasher128& h, bool v) { h.write_bool(v); }
void property_debug(DebugFormatter& f, Usize v) { f.write(std::to_string(v.value)); }
void property_hash(Sip13Hasher128& h, Usize v) { h.write_u64(v.value); }
void property_debug(DebugFormatter& f, PositiveUsize v) { f.write(std::to_string(v.value)); }
void property_hash(Sip13Hasher128& h, PositiveUsize v) { h.write_u64(v.value); }
void property_debug(DebugFormatter& f, const std::optional<Str>& v) {
    debug_option(v, f, [&](const Str& s) { f.write_quoted(s.view()); });
}
void property_hash(Sip13Hasher128& h, const std::optional<Str>& v) {
    // The leading tag keeps an absent string apart from a present but empty one.
    h.write_u8(v ? 1 : 0);
    if (v) h.write_str(v->view());
}

void styles_reserve(Styles& list, std::size_t additional) { list.reserve(list.size() + additional); }

// Builds the result in `outer` and then hands it to `list`, because the outer entries must come
// first. With `list` = {1, 2} and `outer` = {8, 9} the result is {8, 9, 1, 2}, so the list's own
// entries still win when read from the back.
void styles_extend(Styles& list, Styles outer) {
    if (outer.empty()) return;
    if (list.empty()) {
        list = std::move(outer);
        return;
    }
    styles_reserve(outer, list.size());
    // Entries may be moved out only when no other holder shares the list. A shared list is cloned
    // entry by entry so that the other holders keep theirs. Both ways carry the cached hashes
    // along, which stay valid because the styles do not change.
    if (list.is_unique()) {
        for (StyleEntry& entry : list.make_mut()) outer.push_back(std::move(entry));
    } else {
        for (const StyleEntry& entry : list) outer.push_back(clone_style(entry));
    }
    list = std::move(outer);
}

Hash128 style_hash(const Style& style) {
    Sip13Hasher128 h;
    // The kind goes in first, so that styles of different kinds do not feed the same words to the
    // hasher.
    h.write_u64(static_cast<uint64_t>(style.kind()));
    switch (style.kind()) {
    case StyleKind::Property: {
        const Property& p = style.property();
        element_identity_hash(*p.element, h);
        h.write_u8(p.field_id);
        // The box writes the low word of its type identity before the value, so equal bits stored
        // as two different types hash apart.
        p.value.box().value_hash(h);
        p.span.hash(h);
        // These flags and the span are part of the hash, so code that sets them on an entry must
        // clear the cached hash.
        h.write_bool(p.liftable);
        h.write_bool(p.outside);
        break;
    }
    case StyleKind::Recipe: {
        const Recipe& r = style.recipe();
        // Writes whether a selector is present before the selector itself, so a recipe without one
        // has its own form.
        h.write_u64(r.selector ? 1 : 0);
        if (r.selector) hash_selector(*r.selector, h);
        const Transformation& t = r.transformation;
        h.write_u64(static_cast<uint64_t>(t.kind()));
        switch (t.kind()) {
        case TransformationKind::Content: content_hash(t.content(), h); break;
        case TransformationKind::Func:
            func_hash(t.func(), h);
            // The span is fed in separately from `func_hash`, so functions that differ only in
            // their span give different recipe hashes.
            t.func().span().hash(h);
            break;
        case TransformationKind::Styles: styles_hash(t.styles(), h); break;
        }
        r.span.hash(h);
        h.write_bool(r.outside);
        break;
    }
    case StyleKind::Revocation: h.write_u64(style.revocation().index); break;
    }
    return h.finish128();
}

Hash128 style_entry_hash(const StyleEntry& entry) {
    // The slot is filled through a const entry: the first call pays for the hash, and later calls
    // and copies of the entry reuse it.
    return entry.entry_hash.get_or_compute([&] { return style_hash(entry.style); });
}

void styles_hash(const Styles& list, Sip13Hasher128& h) {
    // Writing the count first marks where the list ends within a longer hash. The entries follow
    // in order, so {1, 2} and {2, 1} differ.
    h.write_len(list.size());
    for (const StyleEntry& entry : list) h.write_hash128(style_entry_hash(entry));
}

void styles_stamp_set_rule(Styles& list, Span span) {
    // `make_mut` copies a list that has other holders, so the stamp does not reach them.
    for (StyleEntry& entry : list.make_mut()) {
        // The hash is cleared before the kind is checked, so recipes and revocations lose theirs
        // too although they are not stamped.
        entry.entry_hash.clear();
        if (entry.style.kind() != StyleKind::Property) continue;
        Property& p = entry.style.property_mut();
        p.span = span;
        p.liftable = true;
    }
}

void styles_mark_all(Styles& list) {
    for (StyleEntry& entry : list.make_mut()) {
        entry.entry_hash.clear();
        switch (entry.style.kind()) {
        case StyleKind::Property: entry.style.property_mut().outside = true; break;
        case StyleKind::Recipe: entry.style.recipe_mut().outside = true; break;
        // A revocation has no such flag to set, though its cached hash has been cleared above.
        case StyleKind::Revocation: break;
        }
    }
}

// The returned pointer leads into the borrowed list and is valid only while that list lives
// unchanged.
const PropertyValue* style_chain_find_property(const StyleChain& chain, const Element& elem, uint8_t field_id) {
    for (const StyleChain* link = &chain; link; link = link->outer) {
        // The test comes before the decrement, so the unsigned index runs from `len - 1` down to 0
        // and an empty link is skipped.
        for (std::size_t i = link->len; i-- > 0;) {
            const Style& style = link->entries[i].style;
            if (style.kind() != StyleKind::Property) continue;
            const Property& p = style.property();
            // Elements are compared by address, not by name.
            if (p.element == &elem && p.field_id == field_id) return &p.value;
        }
    }
    return nullptr;
}

namespace {

std::size_t chain_links(const StyleChain& c) noexcept {
    std::size_t n = 0;
    for (const StyleChain* l = &c; l; l = l->outer) ++n;
    return n;
}

const StyleChain* chain_link_at(const StyleChain& c, std::size_t links, std::size_t from_outside) noexcept {
    const StyleChain* l = &c;
    // Links point outwards only, so a depth counted from outside is turned into steps from the
    // innermost link. With 3 links, depth 0 takes two steps to the outermost and depth 2 takes
    // none. `from_outside` must be below `links`.
    for (std::size_t k = links; k-- > from_outside + 1;) l = l->outer;
    return l;
}

// How many outer links two chains share, counted from the outermost, by
// `same(x, y)` for the links at each depth.
template <class Same>
std::size_t shared_links(const StyleChain& a, const StyleChain& b, Same same) {
    const std::size_t na = chain_links(a);
    const std::size_t nb = chain_links(b);
    std::size_t shared = 0;
    for (std::size_t i = 0; i < std::min(na, nb); ++i) {
        // Counting ends at the first difference, since links further in no longer stand on the
        // same outer styles even if they match again.
        if (!same(*chain_link_at(a, na, i), *chain_link_at(b, nb, i))) break;
        ++shared;
    }
    return shared;
}

} // namespace

std::size_t style_chain_shared_prefix(const StyleChain& a, const StyleChain& b) noexcept {
    return shared_links(a, b, [](const StyleChain& x, const StyleChain& y) {
        return x.entries == y.entries && x.len == y.len;
    });
}

std::size_t style_chain_alike_prefix(const StyleChain& a, const StyleChain& b) {
    return shared_links(a, b, [](const StyleChain& x, const StyleChain& y) {
        if (x.len != y.len) return false;
        // The same storage means the same entries, which saves hashing them; otherwise entries are
        // compared through their cached hashes.
        if (x.entries == y.entries) return true;
        for (std::size_t k = 0; k < x.len; ++k)
            if (style_entry_hash(x.entries[k]) != style_entry_hash(y.entries[k])) return false;
        return true;
    });
}

Content content_styled_one(Content content, const Styles& styles) {
    // Returning early avoids wrapping the content in a styled element that carries no styles.
    if (styles.empty()) return content;
    return content_styled_with_map(std::move(content), styles);
}

Styles styles_from_chain(const StyleChain& chain, std::size_t outer_links) {
    std::size_t links = 0;
    for (const StyleChain* link = &chain; link; link = link->outer) ++links;
    Styles out;
    if (outer_links >= links) return out;
    std::size_t take = links - outer_links;
    std::size_t count = 0;
    const StyleChain* link = &chain;
    // A first walk adds up the lengths so that the list is allocated once before it is filled.
    for (std::size_t i = 0; i < take; ++i, link = link->outer) count += link->len;
    out.reserve(count);
    link = &chain;
    for (std::size_t i = 0; i < take; ++i, link = link->outer) {
        // Links can only be walked from the inside out, so each list is pushed back to front and
        // the whole is reversed afterwards. For an outer {1, 2} and an inner {3, 4}, the pushes
        // give 4, 3, 2, 1 and the reversal gives 1, 2, 3, 4.
        for (std::size_t k = link->len; k-- > 0;) out.push_back(clone_style(link->entries[k]));
    }
    std::span<StyleEntry> entries = out.make_mut();
    std::reverse(entries.begin(), entries.end());
    return out;
}

void styles_assert_fail() { glyve_fault("assertion failed: the style lists differ"); }

namespace detail {

void property_type_mismatch(const Element& elem, uint8_t field_id, const PropertyValue& value) {
    DebugFormatter f;
    value.box().debug(f);
    std::string message = "attempted to read a value of a different type than was written ";
    message += elem.name;
    message += '.';
    message += element_field_name(elem, field_id);
    message += ": ";
    message += f.text();
    glyve_fault(message);
}

} // namespace detail

SourceResult<Content> recipe_apply(Engine& engine, Tracked<Context> context, const Recipe& recipe, Content content) {
    const Transformation& t = recipe.transformation;
    // The lambda gathers the outcomes of the three kinds, so `TRY` can pass a failure on from one
    // place and the span step below runs for each success.
    Content output = TRY([&]() -> SourceResult<Content> {
        switch (t.kind()) {
        case TransformationKind::Content: return t.content();
        case TransformationKind::Styles: return content_styled_with_map(std::move(content), t.styles());
        case TransformationKind::Func: break;
        }
        // The name is taken before the content is moved into the call, because the trace point may
        // need it afterwards.
        const Str matched(content.elem().name);
        SourceResult<Value> result = func_call_with_value(t.func(), engine, context, Value(std::move(content)));
        if (!result) {
            Diagnostics errors = std::move(result).error();
            // A failure inside the rule's own text needs no pointer back to
            // the rule; one raised elsewhere (another file, another place)
            // is traced to the show rule that led there.
            if (recipe.selector) {
                diagnostics_trace_tracked(errors, engine.world, TracepointKind::Show, matched, recipe.span);
            }
            return err(std::move(errors));
        }
        return value_display(std::move(result).value());
    }());
    // Only a result without a place of its own takes the rule's span; content that already points
    // into a source keeps its position.
    if (output.span().is_detached()) output.set_span(recipe.span);
    return output;
}

SourceResult<Content> content_styled_with_recipe(Engine& engine, Tracked<Context> context, Content content,
                                                 Recipe recipe) {
    // With nothing to match, there is no reason to store the recipe, so it acts on this content
    // now.
    if (!recipe.selector) return recipe_apply(engine, context, recipe, std::move(content));
    StyleEntry entry{Style(std::move(recipe))};
    if (content_is<StyledElem>(content)) {
        Styles& styles = content_fields_mut<StyledElem>(content).styles;
        // Position 0 makes the recipe the outermost entry, behind the styles already on the
        // element in lookup order. Reusing the element also avoids nesting one styled element in
        // another.
        styles.insert(0, std::move(entry));
        return content;
    }
    Styles styles;
    styles.push_back(std::move(entry));
    return content_new<StyledElem>({std::move(content), std::move(styles)});
}

} // namespace glyve
