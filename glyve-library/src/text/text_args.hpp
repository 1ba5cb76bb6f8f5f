#pragma once
// The arguments of `text(..)` and `set text(..)`: `text_setter` turns every
// argument naming a text property (and, for size and fill, one positional
// argument each) into one style property of `TextElem`, in ascending field
// id, and leaves every other argument for the caller's final check.
// `text_constructor` applies those styles to the body.
//
// A given font list is compared with the host's font book: a family no font
// provides draws a warning at the list, never an error.

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/styles.hpp"

namespace glyve {

struct Engine;

inline constexpr std::string_view kTextFillRelativeMessage = "gradients and tilings on text must be relative to the parent";
inline constexpr std::string_view kTextFillRelativeHint = "make sure to set `relative: auto` on your text fill";
inline constexpr std::string_view kUnknownFontFamilyMessage = "unknown font family: ";

SourceResult<Styles> text_setter(Engine& engine, Args& args);
SourceResult<Content> text_constructor(Engine& engine, Args& args);

} // namespace glyve
