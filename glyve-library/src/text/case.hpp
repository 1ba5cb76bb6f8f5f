#pragma once
// Letter case and small capitals: the `Case` the text element's internal
// `case` property holds (set by `upper` and `lower` on content, applied when
// the text is shaped), the small-capitals mode of its internal property, the
// `smallcaps` element, and the `upper`/`lower` functions.
//
// Strings change case at once with the full Unicode mapping, which may grow
// them (ß becomes SS): the result is held to the string cap before it is
// built.

#include <cstdint>
#include <optional>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

enum class Case : uint8_t { Lower = 0, Upper = 1 };
// Small capitals for lower-case letters only, or for every letter.
enum class Smallcaps : uint8_t { Minuscules = 0, All = 1 };


void property_debug(DebugFormatter& f, Case v);
void property_hash(Sip13Hasher128& h, Case v);
void property_debug(DebugFormatter& f, Smallcaps v);
void property_hash(Sip13Hasher128& h, Smallcaps v);
// The small-capitals property is stored optional; written out here so that
// readers outside the element's library need no more than this header.
inline void property_debug(DebugFormatter& f, const std::optional<Smallcaps>& v) {
    if (!v) {
        f.write("None");
        return;
    }
    f.tuple("Some").entry([&] { f.write(*v == Smallcaps::Minuscules ? "Minuscules" : "All"); }).finish();
}
inline void property_hash(Sip13Hasher128& h, const std::optional<Smallcaps>& v) {
    h.write_u8(v ? 1 : 0);
    if (v) h.write_u8(static_cast<uint8_t>(*v));
}

struct SmallcapsElem {
    struct Fields {
        std::optional<bool> all;
        Content body;
    };
    static const Element kElement;
};

// `all` of the element, else of the chain, else false.
bool smallcaps_all_in(const Content& elem, const StyleChain& styles);

const NativeFunc& lower_native();
const NativeFunc& upper_native();

} // namespace glyve
