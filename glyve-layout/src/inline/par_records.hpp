#pragma once
// The records one paragraph layout hands from step to step: the caller's
// configuration and the one computed for the paragraph, the collected
// segments and items, and the span map. Byte offsets into the one
// paragraph text identify items, breaks and lines, so every item stands for
// a fixed piece of that text.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "glyve-layout/src/inline/shaped.hpp"
#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-library/src/text/font/features.hpp"
#include "glyve-syntax/src/span.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

// Given by the caller.
struct ParConfigBase {
    ResolvedFirstLineIndent first_line_indent;
    Abs hanging_indent; // its em part resolved already
    bool justify = false;
    Smart<Linebreaks> linebreaks = Smart<Linebreaks>::auto_();
};

// Where flow layout places the paragraph; absent for inline content that is
// not a paragraph.
enum class ParPosition : uint8_t { FirstInContainer, AfterParagraph, AfterOther };

// Computed once per paragraph, in this order.
struct ParConfig {
    ResolvedJustificationLimits justification_limits;
    Costs costs;
    Abs first_line_indent;
    Abs hanging_indent; // zero without a position
    std::optional<Content> numbering_marker; // a `ParLineMarker` when lines are numbered
    Abs font_size;
    bool justify = false;
    Linebreaks linebreaks = Linebreaks::Simple;
    std::optional<Lang> lang; // none when the children's languages differ
    bool fallback = true;
    bool cjk_latin_spacing = true;
    ResolvedAlignment align = ResolvedAlignment::Start; // start side, centre or end side
    std::optional<bool> hyphenate;                      // none: mixed
    Dir dir = Dir::Ltr;
};

// The six item kinds, each with its piece of paragraph text.
struct TextRun {
    ShapedText shaped; // its segment's text
};
struct AbsoluteSpacing { // one U+0020
    Abs amount;
    bool weak = false;
};
struct FractionalBox {
    Content elem;
    Locator locator;
    StyleChain styles;
};
struct FractionalSpacing { // one U+0020; the box is laid out at commit
    Fraction fraction;
    std::optional<FractionalBox> box;
};
struct InlineFrame { // U+FFFC
    Frame frame;
    StyleChain styles;
};
struct TagMarker { // nothing
    Tag tag;
};
struct SkipText { // that text
    Str text;
};
using ParItem = std::variant<TextRun, AbsoluteSpacing, FractionalSpacing, InlineFrame, TagMarker, SkipText>;

struct TextSegment {
    uint32_t len = 0; // bytes of the paragraph text
    StyleChain styles;
};
using ParSegment = std::variant<TextSegment, ParItem>;

// An item with the bytes of the paragraph text it stands for (half-open),
// as preparation lists them.
struct ParItemEntry {
    ByteRange range;
    ParItem item;
};

// One span run: a stretch of the paragraph text from one source span. The
// lengths add up to the text's.
struct SpanRun {
    uint32_t len = 0;
    Span span = Span::detached();
};
using SpanMap = std::vector<SpanRun>;

// The runs' first bytes, in order: built once per paragraph.
std::vector<uint32_t> span_run_starts(std::span<const SpanRun> runs);

// The span map with its starts, and where the last lookup landed. A
// paragraph offset lies in the first run whose [start, start + len)
// contains it; none contains an offset past the text (detached span,
// offset 0). Glyph offsets move monotonically within a run in either
// direction, so a lookup first tries the cursor's run and its neighbours
// and only then searches the starts: a frame stays linear in its glyphs.
class SpanCursor {
public:
    SpanCursor(std::span<const SpanRun> runs, std::span<const uint32_t> starts) noexcept
        : runs_(runs), starts_(starts) {}

    struct Hit {
        Span span = Span::detached();
        std::size_t offset = 0; // within the span
    };
    Hit find(std::size_t offset) noexcept;

private:
    bool contains(std::size_t i, std::size_t offset) const noexcept {
        return i < runs_.size() && starts_[i] <= offset && offset < starts_[i] + std::size_t(runs_[i].len);
    }

    std::span<const SpanRun> runs_;
    std::span<const uint32_t> starts_;
    std::size_t at_ = 0;
};

inline constexpr std::string_view kObjectReplacement = "\xEF\xBF\xBC"; // U+FFFC

// The item's piece of paragraph text.
std::string_view par_item_text(const ParItem& item) noexcept;
// The amount, the frame's width, the text's width, else zero.
Abs par_item_natural_width(const ParItem& item);

} // namespace glyve
