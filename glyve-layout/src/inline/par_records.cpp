#include "glyve-layout/src/inline/par_records.hpp"

namespace glyve {

std::string_view par_item_text(const ParItem& item) noexcept {
    switch (item.index()) {
    case 0: return std::get<TextRun>(item).shaped.text;
    case 1:
    case 2: return " ";
    case 3: return kObjectReplacement;
    case 4: return {};
    default: return std::get<SkipText>(item).text.view();
    }
}

Abs par_item_natural_width(const ParItem& item) {
    if (const auto* run = std::get_if<TextRun>(&item)) return shaped_text_width(run->shaped);
    if (const auto* space = std::get_if<AbsoluteSpacing>(&item)) return space->amount;
    if (const auto* frame = std::get_if<InlineFrame>(&item)) return frame->frame.size.width;
    return Abs::zero();
}

} // namespace glyve
