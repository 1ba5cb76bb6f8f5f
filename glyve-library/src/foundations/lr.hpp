#pragma once
// Callable math symbols and the element they build.
//
// `LrElem` ("lr", "Left/Right") scales the delimiters around its body in
// math layout; its layout is math's, its fields are `size` (id 0: an
// optional relative length) and `body` (id 1: the delimited content, the
// delimiters included).
//
// A symbol that is called becomes a function (`func_from_value`): an accent
// through the accent table, ⌈ and ⌊ through `ceil` and `floor`, an opening
// delimiter through the delimiter table, whose 33 functions wrap their body
// in the pair like `floor` does. Both tables are built once, on first use.

#include <optional>
#include <string_view>
#include <vector>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/length.hpp"

namespace glyve {

struct NativeFunc;
class DebugFormatter;

// A relative length stored in a style property (the set rule's `size`).
void property_debug(DebugFormatter& f, const Rel& v);
void property_hash(Sip13Hasher128& h, const Rel& v);

#define GLYVE_LR_FIELDS(F)                                                                         \
    F(LrElem, size, std::optional<Rel>, kFieldSettable,                                            \
      "The size of the brackets, relative to the height of the wrapped content.")                 \
    F(LrElem, body, Content, kFieldPositional | kFieldRequired, "The delimited content, including the delimiters.")

struct LrElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_LR_FIELDS)
    static const Element kElement;
};

// An `LrElem` around the sequence (open, body, close), the two delimiters
// as symbol elements; it takes the body's span.
Content lr_delimited_content(char32_t open, Content body, char32_t close, std::optional<Rel> size);

// The arguments every delimiting function takes: `size` (named, optional;
// only a given one is set on the `lr`), then `body` (required); the result
// is the body between `open` and `close`.
SourceResult<Value> lr_delimit_args(Args& args, char32_t open, char32_t close);
std::vector<ParamInfo> lr_delimited_params();

// `floor` and `ceil`: their bodies between ⌊ ⌋ and ⌈ ⌉.
const NativeFunc& floor_native();
const NativeFunc& ceil_native();

// The function of a symbol's text, if it has one: an accent, ⌈, ⌊ or an
// opening delimiter. Null for any other text.
const NativeFunc* symbol_function(std::string_view text);
// The generated function of the delimiter pair that `open` starts.
const NativeFunc* delimiter_function(char32_t open);
// The other side of a pair in the delimiter table, looked up by either
// side (an opening character gives its closing one and back); none for a
// character outside the table.
std::optional<char32_t> lr_delimiter_partner(char32_t c);
// The generated function of an accent given as a one-character string.
const NativeFunc* accent_function(std::string_view accent);

} // namespace glyve
