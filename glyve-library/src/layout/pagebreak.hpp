#pragma once
// `PagebreakElem` ("pagebreak"): a manual page break, optionally weak
// (skipped on an empty page) and optionally to an even or odd page; and
// `FlushElem` ("flush", reached as `place.flush`), which asks the layout to
// place pending floats first. Both only steer the page layout.
//
// `boundary` is hidden: no field id, no markup form, never settable; only
// the shared break that ends a `page(body)` or a page set rule's content
// holds it.

#include <optional>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/element.hpp"

namespace glyve {

enum class Parity : uint8_t { Even, Odd };

// Every named "to" removed and cast ("even", "odd" or none), the last one
// counting; the first failure placed at its value.
SourceResult<std::optional<std::optional<Parity>>> args_named_parity(Args& args);

#define GLYVE_PAGEBREAK_FIELDS(F)                                                                  \
    F(PagebreakElem, weak, std::optional<bool>, kFieldSettable,                                    \
      "If true, the page break is skipped if the current page is already empty.")                 \
    F(PagebreakElem, to, std::optional<std::optional<Parity>>, kFieldSettable,                    \
      "If given, ensures that the next page will be an even/odd page, with an empty page in between if necessary.")
struct PagebreakElem {
    struct Fields {
        GLYVE_PAGEBREAK_FIELDS(GLYVE_FIELD_MEMBER)
        std::optional<bool> boundary;
    };
    static const Element kElement;
};

// The two breaks built once and shared by every use: weak; weak and
// boundary.
const Content& pagebreak_shared_weak();
const Content& pagebreak_shared_boundary();

struct FlushElem {
    struct Fields {};
    static const Element kElement;
};

} // namespace glyve
