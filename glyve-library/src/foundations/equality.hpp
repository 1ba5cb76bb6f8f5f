#pragma once
// Equality and hashing of values: the markup language's `==` (also what
// deduplication, membership tests, equality assertions, selector field
// filters and the convergence check of introspection use), and what
// memoisation keys its caches on.
//
// Equality (`value_eq`) is total and never fails. Values of different
// variants are unequal except for four mixed pairs: int and float (the
// integer as a 64-bit float), int and decimal (the integer as a decimal),
// length and relative length (no ratio part), ratio and relative length (no
// length part). A float never equals a decimal. Shared payloads are tested
// for identity first, so a value equals its copy without walking it; bytes,
// closures and style entries are compared through their cached 128-bit
// digests. Gradients, tilings and style lists compare structurally (the
// rules leave them open): gradients field by field, tilings by their frame's
// digest and geometry, style lists by their entries' cached hashes.
//
// Hashing (`hash_value`) writes the variant number as a 64-bit word, then the
// payload by the engine's writing conventions. Arrays and dictionaries that
// sit inside an array or a dictionary are written as their variant number
// and their body's cached 128-bit digest (the same rule applied to a fresh
// hasher), so a value that shares sub-collections costs each body once.
//
// Equal values can hash differently: 1 and 1.0, the versions 1.2 and 1.2.0,
// dictionaries in another order, the decimals 1.0 and 1.00, luma colours on
// one 8-bit step, a symbol list held statically and its owned copy. For memo
// keys that is only a miss, but it means these hashes must never bucket a
// set or map that is keyed by equality.

#include <array>
#include <span>

#include "glyve-utils/src/cow_vec.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

class Value;
class Scope;
class SyntaxNode;
class Func;
class Args;
class Closure;
class CastInfo;
class Color;
struct ProcessColor;
class SpotColorant;
class Gradient;
class Tiling;
struct Frame;
struct StyleEntry;
using Styles = CowVec<StyleEntry>;

bool value_eq(const Value& a, const Value& b);
void hash_value(const Value& value, Sip13Hasher128& h);
// A fresh hasher fed with the value: the value's 128-bit digest.
Hash128 hash_value128(const Value& value);
// A scope as module scopes and closure captures are hashed: its bindings in
// order (name, value, kind, span, category, deprecation), then its own
// setting flag and category.
void scope_hash(const Scope& scope, Sip13Hasher128& h);
// A syntax subtree as closures hash their bodies: every node in pre-order,
// its kind, span, form, messages and text.
void syntax_node_hash(const SyntaxNode& root, Sip13Hasher128& h);

// Functions: same kind, then the same descriptor, the same closure or equal
// closure digests, equal plugin identities and names, or the same inner
// function with equal stored arguments. Spans take no part.
bool func_eq(const Func& a, const Func& b);
// A function without its span.
void func_hash(const Func& func, Sip13Hasher128& h);
// The closure's digest, cached in its body: origin, syntax node, defaults,
// captured scope, number of positional parameters.
Hash128 closure_hash128(const Closure& closure);

// Positional items pairwise; named items as dictionaries (a repeated name
// keeps its first position and its last value). Spans take no part.
bool args_eq(const Args& a, const Args& b);

// Two process colours, by the rules of their common space.
bool color_eq(const ProcessColor& a, const ProcessColor& b);
// Colour values: the same kind, then process colours by `color_eq` and spot
// colours by equal colorants and tints.
bool color_value_eq(const Color& a, const Color& b);
bool spot_colorant_eq(const SpotColorant& a, const SpotColorant& b);
// The four components colours hash by: luma spread over three, hues
// normalised.
std::array<float, 4> color_to_components(const ProcessColor& color);
// A component as an 8-bit channel: times 255, rounded half away from zero,
// capped at 255; a negative component and NaN give 0, +infinity 255.
uint8_t color_channel_byte(float x) noexcept;
// The four components as channels, in component order. A spot colour gives
// those of its fallback.
std::array<uint8_t, 4> color_to_rgba8(const Color& color) noexcept;
void color_hash(const Color& color, Sip13Hasher128& h);
// The colorant's kind of name, its name when it has one, its fallback.
void spot_colorant_hash_fields(const SpotColorant& colorant, Sip13Hasher128& h);

struct GradientStop;
// Stop by stop (the lists are of equal length): colours by
// `color_value_eq`, then offsets.
bool color_stops_eq(std::span<const GradientStop> a, std::span<const GradientStop> b);
// The same kind, the same body, else stops, geometry, space, placement and
// anti-aliasing. The stop comparison is a parameter so that the identity
// shortcut can be observed; `gradient_eq` passes `color_stops_eq`.
using StopsEq = bool (*)(std::span<const GradientStop>, std::span<const GradientStop>);
bool gradient_eq_with(const Gradient& a, const Gradient& b, StopsEq stops_eq);
bool gradient_eq(const Gradient& a, const Gradient& b);
// The same body, else the frames' digests, then size, spacing, offset and
// placement.
bool tiling_eq(const Tiling& a, const Tiling& b);
// The words of gradients and tilings, shared by the value hash and the
// paint hash: a space is 0 and the process space's index or 1 and the
// colorant; a placement is 0 for auto or 1 and 0 self, 1 parent.
void gradient_hash(const Gradient& gradient, Sip13Hasher128& h);
void tiling_hash(const Tiling& tiling, Sip13Hasher128& h);
// A frame's 128-bit digest (size, baseline, items' cached hash, kind).
Hash128 frame_hash128(const Frame& frame);

// Same length and pairwise equal entry hashes.
bool styles_eq(const Styles& a, const Styles& b);

// Same kind, then equal values and documentation, the same type, or equal
// members in order.
bool cast_info_eq(const CastInfo& a, const CastInfo& b);

} // namespace glyve
