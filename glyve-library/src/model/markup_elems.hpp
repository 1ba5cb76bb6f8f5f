#pragma once
// The document model elements that markup produces directly (strong and
// emphasized text and headings have their own files): links, references, list and enumeration
// items (term items live with their list in terms.hpp, the paragraph break
// with the foundations). Only the fields that markup sets exist so far; the model subsystem grows these descriptors in
// place. Fields markup leaves unset are optional, so styles apply to them.

#include <optional>
#include <string_view>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/parbreak.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/math/equation_elem.hpp"
#include "glyve-library/src/model/enum.hpp"
#include "glyve-library/src/model/link.hpp"
#include "glyve-library/src/model/list.hpp"
#include "glyve-library/src/model/emph.hpp"
#include "glyve-library/src/model/heading.hpp"
#include "glyve-library/src/model/numbering.hpp"
#include "glyve-library/src/model/strong.hpp"

namespace glyve {


// How a reference is shown: as the element's supplement and number, or as
// the number of the page the element is on.
enum class RefForm : uint8_t { Normal, Page };

#define GLYVE_REF_FIELDS(F)                                                                        \
    F(RefElem, target, Label, kFieldPositional | kFieldRequired, "The target label that should be referenced.") \
    F(RefElem, supplement, std::optional<SupplementSetting>, kFieldSettable, "A supplement for the reference.") \
    F(RefElem, form, std::optional<RefForm>, kFieldSettable, "The kind of reference to produce.")  \
    F(RefElem, citation, std::optional<std::optional<Content>>, kFieldSynthesized, "The citation the reference becomes for a bibliography key.") \
    F(RefElem, element, std::optional<std::optional<Content>>, kFieldSynthesized, "The element the label marks, or none.")
struct RefElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_REF_FIELDS)
    static const Element kElement;
};

inline constexpr uint8_t kRefSupplementField = 1;
inline constexpr uint8_t kRefFormField = 2;

} // namespace glyve
