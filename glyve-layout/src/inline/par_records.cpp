/*
 * Gives each item its piece of paragraph text and its natural width, and maps paragraph offsets
 * back to source spans through run starts and a cursor that remembers the last hit.
 */
#include "glyve-layout/src/inline/par_records.hpp"

#include <algorithm>

namespace glyve {

std::string_view par_item_text(const ParItem& item) noexcept {
    // The cases follow the order of alternatives in ParItem, so reordering the variant means
    // renumbering them.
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

std::vector<uint32_t> span_run_starts(std::span<const SpanRun> runs) {
    std::vector<uint32_t> out;
    out.reserve(runs.size());
    uint32_t at = 0;
    for (const SpanRun& run : runs) {
        out.push_back(at);
        at += run.len;
    }
    return out;
}

SpanCursor::Hit SpanCursor::find(std::size_t offset) noexcept {
    std::size_t i = at_;
    if (!contains(i, offset)) {
        // The neighbours first (an empty run may sit in between), then the
        // last run starting at or before the offset, the only candidate.
        if (contains(i + 1, offset)) i = i + 1;
        else if (contains(i + 2, offset)) i = i + 2;
        else if (i > 0 && contains(i - 1, offset)) i = i - 1;
        else {
            // Empty runs share their start with the next run, and upper_bound passes all of them:
            // lengths 3, 0, 4 start at 0, 3, 3, so offset 3 lands on the third run.
            const auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
            if (it == starts_.begin()) return Hit{};
            i = static_cast<std::size_t>(it - starts_.begin()) - 1;
            if (!contains(i, offset)) return Hit{};
        }
    }
    // Reached on a hit alone; a miss leaves the cursor where it was.
    at_ = i;
    return Hit{runs_[i].span, offset - starts_[i]};
}

} // namespace glyve
