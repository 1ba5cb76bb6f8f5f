/*
 * Resolves an `lr` group: its body goes onto the working list, the new tail is taken off again,
 * and delimited items replace it. Delimiters at the two ends, and `mid` glyphs between them,
 * receive the group's stretch request before the pieces are spaced by `process_items`. A body on
 * one row becomes a single `Delimited`; one with kept line breaks or alignment points becomes one
 * per segment, all sharing an `LrBody`. Pieces already on the list before the call are not
 * touched.
 */
#include "glyve-library/src/math/ir/resolve/lr.hpp"

#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/math/ir/resolve/styles.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

namespace {

// `size` in effect: own value, else the set rule's, else 100 %.
Rel lr_size(const Content& lr, const StyleChain& styles) {
    const LrElem::Fields& f = content_fields<LrElem>(lr);
    return f.size ? *f.size : style_get<Rel>(styles, LrElem::kElement, 0, Rel{Ratio::one(), {}});
}

// A size written out as 100% + 0pt compares equal to the default and is treated the same.
bool is_default_size(const Rel& size) noexcept {
    return size.rel.get() == 1.0 && size.abs.abs.is_zero() && size.abs.em.is_zero();
}

// Tags and ignorant items do not count as the ends of a group, so a tag before an opening
// parenthesis cannot hide it. Line breaks and alignment points do count.
bool lr_ignorable(const MathPiece& piece) noexcept {
    const MathItem* item = std::get_if<MathItem>(&piece);
    return item && (item->is_tag() || item->is_ignorant());
}

// Null for markers and for items without a component, so the class tests built on it are simply
// false for them.
MathComponent* piece_component(MathPiece& piece) noexcept {
    MathItem* item = std::get_if<MathItem>(&piece);
    return item ? item->component() : nullptr;
}

bool has_class(MathPiece& piece, MathClass cls) noexcept {
    const MathComponent* c = piece_component(piece);
    return c && c->header.has_class(cls);
}

bool is_delimiter_class(const MathComponent& c) noexcept {
    return c.header.has_class(MathClass::Opening) || c.header.has_class(MathClass::Closing) ||
           c.header.has_class(MathClass::Fence);
}

bool is_weak(const MathPiece& piece) noexcept {
    const MathItem* item = std::get_if<MathItem>(&piece);
    return item && item->is_spacing() && std::get<MathSpacing>(item->value).weak;
}

void request_glyph(MathComponent& c, const StretchRequest& request) {
    if (GlyphPayload* g = c.get<GlyphPayload>()) g->vertical = request;
}

void request_sized_mid(MathItem& item, const StretchRequest& request) {
    MathComponent* c = item.component();
    GlyphPayload* g = c ? c->get<GlyphPayload>() : nullptr;
    // `mid` has three states: unset for ordinary glyphs, false for one awaiting its group, true
    // once a group has sized it. Only the last is resized here.
    if (g && g->mid == true) g->vertical = request;
}

// An inner group met as the whole body: its delimiters and sized `mid`
// glyphs take this group's request.
void resize_delimited(DelimitedPayload& d, const StretchRequest& request) {
    for (MathItemPtr* end : {&d.open, &d.close}) {
        if (*end && (*end)->component()) request_glyph(*(*end)->component(), request);
    }
    // The body is either owned or one segment of a shared record, and it stays null when the
    // segment cannot be found.
    MathItem* body = nullptr;
    if (MathItemPtr* own = std::get_if<MathItemPtr>(&d.body)) body = own->get();
    else if (LrShare& share = std::get<LrShare>(d.body); share.body && share.segment < share.body->segments.size())
        body = &share.body->segments[share.segment];
    if (!body) return;
    // A group's direct items are visited, but nothing deeper, so a delimited group nested further
    // in keeps its own sizes.
    if (MathComponent* c = body->component(); c && c->get<GroupPayload>()) {
        for (MathItem& item : c->get<GroupPayload>()->items) request_sized_mid(item, request);
    } else {
        request_sized_mid(*body, request);
    }
}

MathItem delimited_item(const StyleChain& styles, Span span, MathItemPtr open, MathItemPtr close,
                        std::variant<MathItemPtr, LrShare> body) {
    DelimitedPayload d;
    d.open = std::move(open);
    d.close = std::move(close);
    d.body = std::move(body);
    d.from_lr = true;
    return math_component(math_header_new(styles, kMathClassNone, span), std::move(d), styles);
}

MathItemPtr take_item(MathPiece& piece) { return math_item_box(std::move(std::get<MathItem>(piece))); }

// The body between the delimiters of a row-less group: one item, or a
// group of them.
MathItem single_row_body(std::vector<MathPiece>& items, const StyleChain& styles) {
    // Every piece must be an item here, as `std::get` throws on a marker; the caller checks that
    // no break or alignment point was kept. An empty list gives an empty group, as for a bare pair
    // of parentheses.
    MathItemList list;
    list.reserve(items.size());
    for (MathPiece& piece : items) list.push_back(std::move(std::get<MathItem>(piece)));
    if (list.size() == 1) return std::move(list[0]);
    return math_component(math_header_new(styles, kMathClassNone, Span::detached()), GroupPayload{std::move(list)},
                          styles);
}

// The parts of a group over several rows or segments: one `Delimited`
// per segment sharing one record, with the markers between them.
std::vector<MathPiece> segment_parts(std::vector<MathPiece> items, const StyleChain& styles, Span span,
                                     MathItemPtr open, MathItemPtr close) {
    std::vector<std::size_t> row_lengths;
    IntrusivePtr<LrBody> shared = make_counted<LrBody>();
    shared->styles = styles;
    std::vector<MathPiece> row;
    // Closes the current row: its segments are appended to the shared list and their number is
    // noted, so the second pass can rebuild the row structure.
    auto end_row = [&] {
        MathItemList segments = split_segments(std::move(row), styles);
        row_lengths.push_back(segments.size());
        for (MathItem& s : segments) shared->segments.push_back(std::move(s));
        row.clear();
    };
    for (MathPiece& piece : items) {
        if (std::holds_alternative<MathLinebreak>(piece)) end_row();
        else row.push_back(std::move(piece));
    }
    // The last row has no break after it, so n breaks give n + 1 rows.
    end_row();

    // For rows `a & b` and `c`, the lengths are 2 and 1 and the parts come out as segment 0,
    // alignment point, segment 1, line break, segment 2. Segment 0 carries the opening delimiter,
    // segment 2 the closing one.
    std::vector<MathPiece> parts;
    std::size_t index = 0;
    for (std::size_t row_no = 0; row_no < row_lengths.size(); ++row_no) {
        if (row_no > 0) parts.emplace_back(MathLinebreak{});
        for (std::size_t seg = 0; seg < row_lengths[row_no]; ++seg, ++index) {
            if (seg > 0) parts.emplace_back(MathAlignPoint{});
            const bool first = index == 0;
            // Meaningful only because all segments were collected before this pass began.
            const bool last = index + 1 == shared->segments.size();
            parts.emplace_back(delimited_item(styles, span, first ? std::move(open) : nullptr,
                                              last ? std::move(close) : nullptr, LrShare{shared, index}));
        }
    }
    return parts;
}

} // namespace

SourceResult<std::monostate> resolve_lr(MathResolver& r, const Content& elem, StyleChain styles) {
    const Rel size = lr_size(elem, styles);
    const bool sized = !is_default_size(size);
    const StretchRequest request = delimiter_request(sized ? std::optional<Rel>(size) : std::nullopt, size.rel.get(),
                                                     math_absolute_part(styles, size.abs), 0.1, true);

    // The unwrapping changes only which content is resolved; the size in use stays the outer
    // element's.
    const Content* body = &content_fields<LrElem>(elem).body;
    if (content_is<EquationElem>(*body)) body = &content_fields<EquationElem>(*body).body;
    // A group of the default size around a group is one group.
    if (content_is<LrElem>(*body) && is_default_size(lr_size(*body, styles)))
        body = &content_fields<LrElem>(*body).body;

    // Everything from this index on belongs to this group once the body is resolved.
    const std::size_t mark = r.working.size();
    // Nested groups recurse here without passing `resolve_item`.
    TRY(grow_stack([&] { return resolve_content(r, *body, styles); }));
    std::vector<MathPiece>& w = r.working;
    std::size_t first = mark;
    while (first < w.size() && lr_ignorable(w[first])) ++first;
    // Nothing but ignorable pieces: an empty group without delimiters is appended after them.
    if (first == w.size()) {
        const MathHeader header = math_header_new(styles, kMathClassNone, Span::detached());
        w.emplace_back(delimited_item(styles, elem.span(), nullptr, nullptr,
                                      math_item_box(math_component(header, GroupPayload{}, styles))));
        return std::monostate{};
    }
    // Needs no lower bound, since the piece at `first` is not ignorable and stops it.
    std::size_t last = w.size() - 1;
    while (lr_ignorable(w[last])) --last;

    // A body of one piece is adjusted in place and not wrapped again, so an inner group keeps
    // being one group and only its sizes change.
    if (first == last) {
        MathComponent* c = piece_component(w[first]);
        if (!c) return std::monostate{};
        if (DelimitedPayload* d = c->get<DelimitedPayload>()) {
            resize_delimited(*d, request);
        } else if (GlyphPayload* g = c->get<GlyphPayload>()) {
            StretchRequest lone = request;
            lone.target_ratio = 0.0; // a lone glyph has nothing to be measured against
            g->vertical = lone;
        }
        return std::monostate{};
    }

    // A fence such as a vertical bar has no direction of its own; its position at the start or end
    // settles it. The new class is what the extraction further down looks for.
    if (MathComponent* c = piece_component(w[first]); c && is_delimiter_class(*c)) {
        request_glyph(*c, request);
        c->header.math_class = math_class_byte(MathClass::Opening);
    }
    if (MathComponent* c = piece_component(w[last]); c && is_delimiter_class(*c)) {
        request_glyph(*c, request);
        c->header.math_class = math_class_byte(MathClass::Closing);
    }
    for (std::size_t i = first; i <= last; ++i) {
        MathComponent* c = piece_component(w[i]);
        GlyphPayload* g = c ? c->get<GlyphPayload>() : nullptr;
        // Marking the glyph as sized keeps an enclosing group from claiming it here, while
        // `resize_delimited` can still find it.
        if (g && g->mid == false) {
            g->vertical = request;
            g->mid = true;
        }
    }

    // Ignorable pieces before `first` and after `last` stay on the list and end up outside the
    // delimiters.
    std::vector<MathPiece> pieces(std::make_move_iterator(w.begin() + static_cast<std::ptrdiff_t>(first)),
                                  std::make_move_iterator(w.begin() + static_cast<std::ptrdiff_t>(last + 1)));
    w.erase(w.begin() + static_cast<std::ptrdiff_t>(first), w.begin() + static_cast<std::ptrdiff_t>(last + 1));
    // Weak spacing just inside a delimiter goes; remove the later one first
    // so the earlier index holds.
    const std::size_t n = pieces.size();
    // There are at least two pieces, as `first` and `last` differ, so indices 1 and n - 2 exist.
    const bool drop_before_close = has_class(pieces[n - 1], MathClass::Closing) && is_weak(pieces[n - 2]);
    const bool drop_after_open = has_class(pieces[0], MathClass::Opening) && is_weak(pieces[1]);
    if (drop_before_close) pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(n - 2));
    // With an opening delimiter, one weak space and a closing delimiter, n is 3 and both tests
    // mean the piece at index 1. It is already gone, and erasing again would remove the closing
    // delimiter.
    if (drop_after_open && !(drop_before_close && n - 2 == 1)) pieces.erase(pieces.begin() + 1);

    MathItemPtr open, close;
    if (has_class(pieces.front(), MathClass::Opening)) {
        open = take_item(pieces.front());
        pieces.erase(pieces.begin());
    }
    // The list can be empty by now, for example when an opening delimiter was followed only by
    // weak spacing.
    if (!pieces.empty() && has_class(pieces.back(), MathClass::Closing)) {
        close = take_item(pieces.back());
        pieces.pop_back();
    }

    // Spacing runs after the delimiters are taken out, so they do not take part in it as
    // neighbours.
    ProcessedItems done =
        process_items(std::move(pieces), Breaks::Allowed, close ? TrailingBreak::Keep : TrailingBreak::Drop);
    if (close) {
        // Punctuation before the closing delimiter keeps its thin space.
        for (std::size_t i = done.items.size(); i-- > 0;) {
            // Looks past tags to the last piece that matters; only that one is considered,
            // whatever it is.
            if (lr_ignorable(done.items[i])) continue;
            MathComponent* c = piece_component(done.items[i]);
            if (c && c->header.has_class(MathClass::Punctuation) && c->header.size >= MathSize::Text &&
                !c->header.rspace)
                c->header.rspace = kThinSpace;
            break;
        }
    }

    // Computed after the erase above, which invalidated earlier iterators. The index `first` still
    // marks where the group stood.
    const auto at = w.begin() + static_cast<std::ptrdiff_t>(first);
    // Counts kept breaks, so a trailing break that was dropped still leaves a single-row group.
    if (done.breaks == 0 && !done.has_align) {
        MathItem inner = single_row_body(done.items, styles);
        w.insert(at, MathPiece(delimited_item(styles, elem.span(), std::move(open), std::move(close),
                                              math_item_box(std::move(inner)))));
        return std::monostate{};
    }
    std::vector<MathPiece> parts =
        segment_parts(std::move(done.items), styles, elem.span(), std::move(open), std::move(close));
    w.insert(at, std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
    return std::monostate{};
}

} // namespace glyve
