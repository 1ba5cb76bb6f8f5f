#pragma once
// How values become content, and the small content builders that rules
// share.
//
// `value_display` is what a value shows when it lands in the document:
// numbers, versions and decimals as their display text (U+2212 for minus),
// strings as text, symbols as their current variant, content and modules as
// their content, none as the empty content; every other value as inline
// raw code in the language "glvc" holding its representation. The raw
// element's block flag is set on the element itself, so a set rule that
// makes raw text a block leaves displayed values inline; its other fields
// stay unset for set rules to fill. Made content carries the detached span.

#include <optional>
#include <variant>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/value.hpp"

namespace glyve {

struct Engine;
class Context;

// A figure's or reference's supplement: fixed content, or a function of
// the element.
using Supplement = std::variant<Content, Func>;

// Consumes the value: payloads that are content already move into the
// result.
Content value_display(Value value);

// Fixed content as a shared copy; a function is called with the element in
// a fresh context that knows `styles` and no location, and its result is
// displayed. The call's errors come back unchanged.
SourceResult<Content> supplement_resolve(const Supplement& supplement, Engine& engine, const StyleChain& styles,
                                         Content element);

// Calls `f` with `content` as its only positional argument (none at all
// when absent); the argument list and the argument carry the function's span.
SourceResult<Value> func_call_content(const Func& f, Engine& engine, Tracked<Context> context,
                                      std::optional<Content> content);

// The module's content (`Module::into_content`).
Content arc_take_or_clone(Module module);

// No piece: the empty content; one piece: that very piece; more: a new
// sequence over the list (not copied).
Content content_sequence_from_vec(ContentList pieces);

// Sets one property on content. A styled element gets it as its outermost
// entry (the front of its list), so the entries it already had keep
// precedence; any other content is wrapped in a new styled element.
Content content_styled(Content content, Property property);

} // namespace glyve
