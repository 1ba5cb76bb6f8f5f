#pragma once
// The title element ("title", "Title"): the document's main title on the
// page, once per document. Its one field, `body` (id 0, positional and
// settable), is unset, auto or content; by default the title shows the
// title of the document set rule, so the title is written once and serves
// both the metadata and the page. None is no way back to that default: it
// is an empty title.

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/styles.hpp"

namespace glyve {

class Args;

using TitleBody = Smart<Content>;

#define GLYVE_TITLE_FIELDS(F)                                                                      \
    F(TitleElem, body, std::optional<TitleBody>, kFieldPositional | kFieldSettable,                \
      "The content of the title; auto shows the document's title.")
struct TitleElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_TITLE_FIELDS)
    static const Element kElement;
};

// Takes the first positional argument that is auto, none, a symbol, a
// string or content, wherever it stands; others stay for the final check.
SourceResult<std::optional<TitleBody>> args_find_title_body(Args& args);
SourceResult<Styles> title_set(Engine& engine, Args& args);
// The chain's body, auto when it holds none.
TitleBody title_body_get(StyleChain styles);
// Text size 1.7em and weight 700, a block with 1.125em above and 0.75em
// below that sticks to the next one.
Styles title_show_set(const Content& elem, StyleChain styles);

// What a title shows: its own content; unset, the set rule's content; for
// auto (own or set), the document's title; else "document title was not
// set" with its two hints.
HintedResult<Content> document_title_or_error(const Content& title, StyleChain styles);

// Auto as auto; none, a string, a symbol or content as content; else the
// cast error naming content and auto. The title's body and a caption's
// separator read it.
HintedResult<TitleBody> cast_smart_content(Value value);

// Auto or content as a field (the title's body, a caption's separator).
void field_hash(Sip13Hasher128& h, const TitleBody& v);
bool field_eq(const TitleBody& a, const TitleBody& b);
Value field_into_value(const TitleBody& v);
class CastInfo;
template <class T>
struct FieldInput;
template <>
struct FieldInput<TitleBody> {
    // Content or auto.
    static CastInfo input();
};
void property_debug(DebugFormatter& f, const TitleBody& v);
void property_hash(Sip13Hasher128& h, const TitleBody& v);

} // namespace glyve
