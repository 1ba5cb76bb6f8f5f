#pragma once
// Text shaping: one range of paragraph text, of one direction and one style
// chain, becomes a `ShapedText` of positioned glyphs tied to their bytes.
//
// `shape_range` reads the text settings once, then `shape_segment` walks the
// text's families: the first family whose font is not already in use on an
// enclosing level sets the text with HarfBuzz, and every run of glyphs it
// cannot cover (notdef, or outside the family's coverage restriction) is
// cut out whole, by clusters, and set again from the next families. With no
// family left the book's fallback font takes over, and with none of that
// either, notdef glyphs of the first font in use stand for the text. Then
// tracking and word spacing are applied, each glyph gets its justification
// adjustability, and adjacent CJK punctuation is compressed.
//
// Throughput: the glyphs go into one buffer reserved to the text's byte
// length, HarfBuzz works in a per-thread scratch buffer (one per recursion
// level, reused), and the shaper's plans come from a process-wide memo
// cache keyed by font identity, coordinates, direction, script, language
// and features, so a hit is a hash and a lookup. Clusters are byte offsets
// of the UTF-8 text at HarfBuzz's default (monotone grapheme) level.
//
// Only left-to-right and right-to-left text is shaped; anything else is a
// program fault.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "glyve-layout/src/inline/shaped.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/feature_setting.hpp"

struct hb_shape_plan_t;

namespace glyve {

struct Engine;
template <int CRounds, int DRounds, int OutBits>
class SipHasher;

// A HarfBuzz shape plan with the face it was made for, which the plan itself
// does not keep alive; shared by one plain count, so a cache hit costs one
// increment.
struct ShapePlanRecord : Counted {
    // Apart from the count, which every shaping thread changes (as a font's).
    alignas(64) hb_shape_plan_t* plan = nullptr;
    void* face = nullptr; // an `hb_face_t`
    ShapePlanRecord() = default;
    ShapePlanRecord(const ShapePlanRecord&) = delete;
    ShapePlanRecord& operator=(const ShapePlanRecord&) = delete;
    ~ShapePlanRecord();
};

class ShapePlan {
public:
    ShapePlan() noexcept = default;
    static ShapePlan adopt(IntrusivePtr<ShapePlanRecord> record) noexcept;

    hb_shape_plan_t* get() const noexcept { return record_ ? record_->plan : nullptr; }
    const void* face() const noexcept { return record_ ? record_->face : nullptr; }

private:
    IntrusivePtr<const ShapePlanRecord> record_;
};

// Shapes `text` (at byte `base` of the paragraph) under `styles`; `dir` is
// left to right or right to left. A text this thread shaped under the same
// chain a few runs before comes back in the earlier glyph buffer, shared,
// and so does a short one (a cell's word, a marker) shaped any time since
// the memo was last cleared (cache "shape run").
ShapedText shape_range(Engine& engine, std::size_t base, std::string_view text, const StyleChain& styles, Dir dir,
                       Lang lang, std::optional<Region> region);

// Turns the reuse of recent runs off (and on again), for the benchmarks that
// time the shaping of one text over and over.
void set_shaping_reuse_for_testing(bool on);

// The shaper's plan for the font (an instance's coordinates included), a
// direction, a script (an ISO 15924 tag as HarfBuzz numbers it), an optional
// language tag and the features; memoised process-wide. A font without a
// parsed face gets an empty plan.
ShapePlan shape_plan_memoized(const Font& font, Dir dir, uint32_t script, std::optional<std::string_view> language,
                              std::span<const FeatureSetting> features);

// Feeds the settings, each tag, value and range, into a cache key; every key
// over feature lists (shape plans, math glyphs) spells them the same way.
void hash_feature_settings(SipHasher<1, 3, 128>& h, std::span<const FeatureSetting> features);

// Whether justification may stretch or shrink at the glyph: spaces, Han and
// kana, the prolonged sound mark, and the CJK punctuation that may be set
// half wide (read with the glyph's advance and adjustability).
bool is_justifiable(const ShapedGlyph& glyph) noexcept;

} // namespace glyve
