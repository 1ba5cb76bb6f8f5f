/*
 * Spaces a flat run of math pieces by the classes of neighbouring atoms, then cuts such a run into
 * segments at its alignment points. One forward pass builds the output while remembering the last
 * atom and the last written space; each new atom settles the gap before it, either as side space
 * on one of the two atoms or as an inserted space item. Weak spacing and trailing breaks are
 * cleaned up once the pass ends. Segment splitting expects a run without line breaks, so breaks
 * must have been forbidden or split off beforehand.
 */
#include "glyve-library/src/math/ir/multiline/process.hpp"


namespace glyve {

namespace {

// Names the side of the gap on which the item stands, not the side of the item being looked at.
enum class Neighbour : uint8_t { Left, Right };

// Gives the class an item shows towards the gap. A delimited group without a class of its own
// shows its near delimiter: left of the gap it counts as Closing if it has a closing delimiter,
// right of it as Opening if it has an opening one, and otherwise as Normal.
MathClass side_class(const MathItem& item, Neighbour side) noexcept {
    if (item.is_spacing() || item.is_space()) return MathClass::Space;
    if (item.is_tag()) return MathClass::Special;
    const MathComponent& c = *item.component();
    if (c.header.math_class == kMathClassNone) {
        if (const DelimitedPayload* d = c.get<DelimitedPayload>()) {
            if (side == Neighbour::Left && d->close) return MathClass::Closing;
            if (side == Neighbour::Right && d->open) return MathClass::Opening;
        }
        return MathClass::Normal;
    }
    return static_cast<MathClass>(c.header.math_class);
}

bool in_script_size(const MathItem& item) noexcept {
    const MathComponent* c = item.component();
    return c && c->header.size < MathSize::Text;
}

// Fills the side space only when none is there yet, so a value set earlier wins over the class
// rule.
void apply_left(MathItem& left, double em) {
    if (MathComponent* c = left.component(); c && !c->header.rspace) c->header.rspace = em;
}
void apply_right(MathItem& right, double em) {
    if (MathComponent* c = right.component(); c && !c->header.lspace) c->header.lspace = em;
}

// Decides whether a written space next to this item may survive. A fence always allows it; plain
// atoms need their spaced flag, and the other classes leave the gap to the class rules.
bool keeps_written_space(const MathItem& item) noexcept {
    const MathComponent* c = item.component();
    if (!c) return false;
    const uint8_t k = c->header.math_class;
    if (k == math_class_byte(MathClass::Fence)) return true;
    const bool plain = k == kMathClassNone || k == math_class_byte(MathClass::Normal) ||
                       k == math_class_byte(MathClass::Alphabetic);
    return plain && c->header.spaced;
}

const MathItem* piece_item(const MathPiece& p) noexcept { return std::get_if<MathItem>(&p); }

// Tags and ignorant components are passed over by every look-back.
bool transparent(const MathPiece& p) noexcept {
    const MathItem* item = piece_item(p);
    return item && (item->is_tag() || item->is_ignorant());
}

// Alignment points and line breaks count as opaque, so a look-back stops at them instead of
// reaching the atom before.
std::optional<std::size_t> last_opaque(const std::vector<MathPiece>& out) noexcept {
    for (std::size_t i = out.size(); i-- > 0;) {
        if (!transparent(out[i])) return i;
    }
    return std::nullopt;
}

bool is_weak_spacing(const MathPiece& p) noexcept {
    const MathItem* item = piece_item(p);
    return item && item->is_spacing() && std::get<MathSpacing>(item->value).weak;
}

} // namespace

MathItem math_empty_group(const StyleChain& styles) {
    return math_component(math_header_new(styles, kMathClassNone, Span::detached()), GroupPayload{}, styles);
}

// Settles the gap between two adjacent atoms. The first matching rule wins, so the order matters:
// a Binary followed by a Relation gets thick space on the Relation, not medium space on the
// Binary. Class space is written into the atoms' headers and the result is empty; only the last
// rule hands the written space back for insertion.
std::optional<MathItem> atom_spacing(MathItem& left, std::optional<MathItem> pending, MathItem& right) {
    const MathClass l = side_class(left, Neighbour::Left);
    const MathClass r = side_class(right, Neighbour::Right);
    const bool left_script = in_script_size(left);
    const bool right_script = in_script_size(right);
    using C = MathClass;
    if (r == C::Punctuation) return std::nullopt;
    if (l == C::Opening) return std::nullopt;
    // Script size switches off the space around punctuation, relations and binary operators, but
    // not the thin space around Large ones.
    if (l == C::Punctuation && !left_script) return apply_left(left, kThinSpace), std::nullopt;
    if (r == C::Closing) return std::nullopt;
    if (l == C::Relation && r == C::Relation) return std::nullopt;
    if (l == C::Relation && !left_script) return apply_left(left, kThickSpace), std::nullopt;
    if (r == C::Relation && !right_script) return apply_right(right, kThickSpace), std::nullopt;
    if (l == C::Binary && !left_script) return apply_left(left, kMediumSpace), std::nullopt;
    if (r == C::Binary && !right_script) return apply_right(right, kMediumSpace), std::nullopt;
    if (l == C::Large && (r == C::Opening || r == C::Fence)) return std::nullopt;
    if (l == C::Large) return apply_left(left, kThinSpace), std::nullopt;
    if (r == C::Large) return apply_right(right, kThinSpace), std::nullopt;
    if (keeps_written_space(left) || keeps_written_space(right)) return pending;
    return std::nullopt;
}

ProcessedItems process_items(std::vector<MathPiece> pieces, Breaks breaks, TrailingBreak trailing) {
    ProcessedItems out;
    out.items.reserve(pieces.size());
    constexpr std::size_t kNoAtom = SIZE_MAX;
    // Only components that are not ignorant are recorded here, so the component lookups through
    // this index never meet a null.
    std::size_t previous = kNoAtom; // index of the previous atom in the output
    std::optional<MathItem> pending;
    for (MathPiece& piece : pieces) {
        if (std::holds_alternative<MathAlignPoint>(piece)) {
            // The last atom and the pending space are left alone, so atoms on either side of an
            // alignment point are still spaced against each other.
            out.items.push_back(MathAlignPoint{});
            out.has_align = true;
            continue;
        }
        if (std::holds_alternative<MathLinebreak>(piece)) {
            out.saw_break = true;
            // A forbidden break leaves no trace but the flag; the atoms around it are spaced as
            // direct neighbours.
            if (breaks == Breaks::Forbidden) continue;
            pending.reset();
            out.items.push_back(MathLinebreak{});
            ++out.breaks;
            previous = kNoAtom;
            continue;
        }
        MathItem& item = std::get<MathItem>(piece);
        if (item.is_tag()) {
            out.items.push_back(std::move(piece));
            continue;
        }
        if (item.is_space()) {
            // A written space before the first atom is dropped, and of several in a row only the
            // last is kept.
            if (previous != kNoAtom) pending.emplace(std::move(item));
            continue;
        }
        if (item.is_spacing()) {
            pending.reset();
            // Explicit spacing, weak or not, ends the pairing: the next atom gets no class space
            // against the one before it.
            previous = kNoAtom;
            MathSpacing& spacing = std::get<MathSpacing>(item.value);
            if (!spacing.weak) {
                out.items.push_back(std::move(piece));
                continue;
            }
            const std::optional<std::size_t> back = last_opaque(out.items);
            if (!back) continue; // weak spacing vanishes at the start
            if (is_weak_spacing(out.items[*back])) {
                MathSpacing& earlier = std::get<MathSpacing>(std::get<MathItem>(out.items[*back]).value);
                // Adjacent weak spacings merge into the wider one: raw widths 2 and then 5 leave
                // one item of 5, in the place of the first.
                if (spacing.width_raw() > earlier.width_raw()) {
                    earlier.amount = spacing.amount;
                    earlier.font_size = spacing.font_size;
                }
                continue;
            }
            out.items.push_back(std::move(piece));
            continue;
        }
        MathComponent& c = *item.component();
        // A Vary atom turns Binary after an operand, and this must happen before the gap is
        // settled, since the spacing rules read the class. With two Vary atoms after a Normal one,
        // the first becomes Binary and the second keeps its class because a Binary precedes it.
        if (c.header.has_class(MathClass::Vary) && previous != kNoAtom) {
            const uint8_t k = std::get<MathItem>(out.items[previous]).component()->header.math_class;
            using C = MathClass;
            if (k == kMathClassNone || k == math_class_byte(C::Normal) || k == math_class_byte(C::Alphabetic) ||
                k == math_class_byte(C::Closing) || k == math_class_byte(C::Fence))
                c.header.math_class = math_class_byte(C::Binary);
        }
        // An ignorant component neither becomes the last atom nor uses up the pending space, so
        // the atoms around it are spaced as if it were absent.
        if (c.header.ignorant) {
            out.items.push_back(std::move(piece));
            continue;
        }
        if (previous != kNoAtom) {
            std::optional<MathItem> space = atom_spacing(std::get<MathItem>(out.items[previous]), std::move(pending),
                                                         item);
            // Moving from an optional leaves it engaged, so without this reset the used space
            // would be offered again at the next gap.
            pending.reset();
            // The space goes right behind the last atom, ahead of any tags or alignment points
            // since. With an atom at 0 and a tag at 1, it lands at 1, the tag moves to 2 and the
            // new atom is recorded at 3.
            if (space) out.items.insert(out.items.begin() + static_cast<std::ptrdiff_t>(previous + 1),
                                        MathPiece(std::move(*space)));
        }
        out.items.push_back(std::move(piece));
        previous = out.items.size() - 1;
    }
    pending.reset();
    // Weak spacing goes before the trailing break is looked for, as it would otherwise hide it: a
    // run ending in a break and then weak spacing loses both under Drop.
    if (std::optional<std::size_t> back = last_opaque(out.items); back && is_weak_spacing(out.items[*back]))
        out.items.erase(out.items.begin() + static_cast<std::ptrdiff_t>(*back));
    if (std::optional<std::size_t> back = last_opaque(out.items);
        trailing == TrailingBreak::Drop && back && std::holds_alternative<MathLinebreak>(out.items[*back])) {
        out.items.erase(out.items.begin() + static_cast<std::ptrdiff_t>(*back));
        --out.breaks;
    }
    return out;
}

// Each alignment point opens a new segment, so two points give three segments even if some are
// empty, and an empty row gives one.
MathItemList split_segments(std::vector<MathPiece> row, const StyleChain& styles) {
    std::vector<MathItemList> segments(1);
    for (MathPiece& piece : row) {
        if (std::holds_alternative<MathAlignPoint>(piece)) {
            segments.emplace_back();
            continue;
        }
        GLV_ASSERT(!std::holds_alternative<MathLinebreak>(piece), "a line break inside a row's segment");
        segments.back().push_back(std::move(std::get<MathItem>(piece)));
    }
    MathItemList out;
    out.reserve(segments.size());
    for (std::size_t n = 0; n < segments.size(); ++n) {
        MathItemList& segment = segments[n];
        // Segments are numbered from 1: the even ones follow an alignment
        // point and may open with an operator.
        if ((n + 1) % 2 == 0) {
            // Only the first item that is neither tag nor ignorant is tested; an operator further
            // in is not marked.
            for (MathItem& item : segment) {
                if (item.is_tag() || item.is_ignorant()) continue;
                if (MathComponent* c = item.component();
                    c && (c->header.has_class(MathClass::Binary) || c->header.has_class(MathClass::Relation)))
                    c->header.after_align = true;
                break;
            }
        }
        // A lone item stands for itself, while an empty segment still becomes a group so that it
        // keeps its place in the count.
        if (segment.size() == 1) {
            out.push_back(std::move(segment[0]));
        } else {
            out.push_back(math_component(math_header_new(styles, kMathClassNone, Span::detached()),
                                         GroupPayload{std::move(segment)}, styles));
        }
    }
    return out;
}

} // namespace glyve
