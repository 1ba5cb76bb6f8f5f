#pragma once
// The small questions asked of shaped glyphs: how far a glyph may stretch
// or shrink for justification, which CJK punctuation class it belongs to,
// at which glyph a shaped text may be cut, and the glyphs of a paragraph's
// items in order.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "glyve-layout/src/inline/par_records.hpp"
#include "glyve-layout/src/inline/shaped.hpp"
#include "glyve-library/src/model/par.hpp"

namespace glyve {

// The classes read the glyph's first character; the quotes U+2018/U+2019
// and U+201C/U+201D count only when full-width (exactly 1 em with their
// stretchability), since Latin quotes share the code points.
bool is_cjk_left_aligned_punctuation(const ShapedGlyph& g, CjkPunctStyle style) noexcept;
bool is_cjk_right_aligned_punctuation(const ShapedGlyph& g) noexcept;
bool is_cjk_center_aligned_punctuation(const ShapedGlyph& g, CjkPunctStyle style) noexcept;
bool is_cjk_punctuation(const ShapedGlyph& g) noexcept;
// A Han, Hiragana or Katakana glyph, or the prolonged sound mark.
bool is_cj_glyph(const ShapedGlyph& g) noexcept;
bool is_cj_or_cjk_punctuation(const ShapedGlyph& g) noexcept;

// Spaces by the spacing and tracking limits (removing at most 0.75 of the
// advance), punctuation by class, other cluster ends by the tracking limits;
// everything else is fixed. `size` is the text size.
Adjustability base_adjustability(const ShapedGlyph& g, CjkPunctStyle style, const ResolvedJustificationLimits& limits,
                                 Abs size, bool cluster_end);

// The glyph boundary, counted in the kept glyphs, at which the text may be
// cut for the paragraph offset `text_index`, or none.
std::optional<std::size_t> find_safe_to_break(const ShapedText& text, std::size_t text_index);
// The same answer, for callers that ask about ascending offsets: `hint` is
// 0 or what an earlier call on the text left there (the first glyph of a
// cluster), and the glyphs from it on are stepped through for a few words'
// worth before the search, which reads far apart; it is left at the glyph
// found.
std::optional<std::size_t> find_safe_to_break_from(const ShapedText& text, std::size_t text_index, std::size_t& hint);

// The text style's shift class: the script kind of its shift settings
// (0 subscript, 1 superscript), 2 without them.
uint8_t text_shift_class(const StyleChain& styles);

// One element of `ParagraphGlyphs`: a glyph (writable) with its item's shift
// class, or no glyph for an item that breaks the run.
struct ParagraphGlyph {
    ShapedGlyph* glyph = nullptr;
    uint8_t shift_class = 2;
};

// Walks a prepared paragraph's items: tags are skipped, other non-text items
// yield one break, a text item's buffer is made unique (once) and its kept
// glyphs are yielded in order.
class ParagraphGlyphs {
public:
    explicit ParagraphGlyphs(std::span<ParItemEntry> items) noexcept : items_(items) {}
    std::optional<ParagraphGlyph> next();

private:
    std::span<ParItemEntry> items_;
    std::size_t item_ = 0;
    ShapedGlyph* cursor_ = nullptr;
    ShapedGlyph* stop_ = nullptr;
    uint8_t shift_ = 2;
};
inline ParagraphGlyphs paragraph_glyphs(std::span<ParItemEntry> items) noexcept { return ParagraphGlyphs(items); }

} // namespace glyve
