/*
 * Turns a bullet or numbered list into page frames in two stages. The element callbacks read the
 * fields through the style chain and build one settings record plus a label and body pair per
 * item. They hand both to `layout_list_items`, which completes the settings with the column widths
 * and then places the items one after another through a stack layouter. The widths must be known
 * before the first item is placed, because every item shares the same columns. One label or body
 * may be laid out several times, so its locator is made once up front and copied for each pass.
 * Any error from the engine, the flow or the stack returns at once.
 */
#include "glyve-layout/src/lists/list_layout.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "glyve-library/src/layout/child_frames.hpp"
#include "glyve-layout/src/containers/stack_layout.hpp"
#include "glyve-layout/src/shapes/field_read.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/parbreak.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/dir.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/layout/layout_routine.hpp"
#include "glyve-library/src/model/enum.hpp"
#include "glyve-library/src/model/list.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-library/src/pdf/accessibility/marker_tag.hpp"

namespace glyve {

namespace {

// The key of the item stack's own locator, apart from every span key.
constexpr Hash128 kStackKey{0x6c697374u, 0x737461636bu};

// The body frame that receives the label: the first, unless it holds only
// tags and a later one holds anything else.
std::size_t label_frame_index(const Fragment& body) {
    // A body of one frame keeps its label there even if that frame holds only tags, since there is
    // no later frame to move to.
    if (body.size() < 2 || !frame_holds_only_tags(body[0])) return 0;
    for (std::size_t k = 1; k < body.size(); ++k) {
        // The result is only ever 0 or 1: the scan settles whether a later frame has content, not
        // which one.
        if (!frame_holds_only_tags(body[k])) return 1;
    }
    return 0;
}

// Works on a copy of the locator, so the measuring pass and the placing passes over the same
// content all start from the same locator and the caller's stays as it was.
SourceResult<Frame> layout_one(Engine& engine, const Content& content, const Locator& locator,
                               const StyleChain& styles, LayoutRegion region, Span span) {
    Locator copy = locator;
    return layout_frame_routine(engine, content, copy, styles, region, span);
}

// The automatic spacing between items: the paragraph leading of a tight
// list, the paragraph spacing of a wide one.
Length item_gutter(const TermsSpacing& spacing, bool tight, const StyleChain& styles) {
    // An explicit spacing wins whether the list is tight or wide; `tight` only decides what
    // automatic spacing means.
    if (spacing.value.is_custom()) return spacing.value.get();
    return tight ? par_leading_in(styles) : par_spacing_in(styles);
}

// The setter is a plain function pointer, so bullet lists and numbered lists can share `item_body`
// while pushing different styles. It writes into a fresh map, so the content gains just this one
// change.
Content styled_one(Content content, void (*push)(Styles&, uint64_t), uint64_t value) {
    Styles styles;
    push(styles, value);
    return content_styled_with_map(std::move(content), std::move(styles));
}

// Drops the value so that the depth setter fits the pointer type `styled_one` takes; a bullet
// level has no number to hand down.
void push_depth_level(Styles& out, uint64_t) { list_depth_push_level(out); }

// The body as the list lays it out: with a paragraph break in a wide list,
// so that its text always forms paragraphs, and with the styles that tell
// nested lists where they stand.
Content item_body(Content body, bool tight, void (*push)(Styles&, uint64_t), uint64_t value) {
    // The break is appended before the styles are wrapped around the body, so it falls under them
    // like the rest of the body.
    if (!tight) content_append_static_elem(body);
    return styled_one(std::move(body), push, value);
}

// The shared fields have equal names in both elements but their own ids in each, so the ids travel
// beside the fields that `list_settings` reads.
struct ListFieldIds {
    uint8_t indent;
    uint8_t body_indent;
    uint8_t spacing;
};

// The settings both kinds of list share; their fields have the same names.
template <class Fields>
ListLayoutSettings list_settings(const Fields& f, const Element& e, ListFieldIds ids, const StyleChain& styles,
                                 Span span, bool tight, Alignment label_align) {
    ListLayoutSettings settings;
    settings.span = span;
    // The fallbacks are no indent, half an em of body indent and automatic spacing. Both indents
    // become absolute here because the column arithmetic needs plain widths, while the gutter
    // stays a `Length`.
    settings.indent = resolve_length(styles, field_read(f.indent, styles, e, ids.indent, Length{}));
    settings.body_indent =
        resolve_length(styles, field_read(f.body_indent, styles, e, ids.body_indent, Length{Abs::zero(), Em::of(0.5)}));
    settings.gutter =
        item_gutter(field_read(f.spacing, styles, e, ids.spacing, TermsSpacing{Smart<Length>::auto_()}), tight, styles);
    // A purely horizontal alignment such as `end` selects baseline matching; `horizon` or `end +
    // top` has a vertical part and selects alignment within the item's height instead.
    settings.baseline = label_align.kind() == Alignment::Kind::H;
    settings.rtl = text_dir_in_chain(styles) == Dir::Rtl;
    return settings;
}

// Label and body both carry the item's span into their tags, and `layout_list_items` later derives
// the locator keys from the spans of these tagged contents.
ListEntry entry_of(Content label, Content body, Span span) {
    return ListEntry{pdf_marker_tag_new(std::move(label), PdfMarkerKind::of(PdfMarkerKind::Variant::ListItemLabel), span),
                     pdf_marker_tag_new(std::move(body), PdfMarkerKind::of(PdfMarkerKind::Variant::ListItemBody), span)};
}

} // namespace

SourceResult<Fragment> layout_list_items(ListLayoutSettings& settings, std::span<const ListEntry> entries,
                                         Engine& engine, Locator& locator, const StyleChain& styles,
                                         const Regions& regions, FlowFragmentFn flow) {
    const Abs width = regions.size.width;
    // What label and body share once both indents are taken off. It stays infinite when the
    // region's width is.
    const Abs avail = abs_sub(abs_sub(width, settings.indent), settings.body_indent);

    // All locators are drawn before any layout, label before body and in item order, so the keys
    // don't depend on which passes run later. The stack takes its own child last.
    SplitLocator split(locator);
    std::vector<std::pair<Locator, Locator>> locators;
    locators.reserve(entries.size());
    for (const ListEntry& entry : entries) {
        Locator label = split.child(child_span_key(entry.label.span()));
        Locator body = split.child(child_span_key(entry.body.span()));
        locators.emplace_back(std::move(label), std::move(body));
    }
    const Locator stack_locator = split.child(kStackKey);

    // Nothing expands and the height is unbounded, so a measured frame reports its natural width,
    // limited only by the room available.
    const LayoutRegion measure{Size{avail, abs_inf()}, Axes<bool>{false, false}};
    Abs label_width;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Frame label = TRY(layout_one(engine, entries[i].label, locators[i].first, styles, measure, settings.span));
        label_width = abs_max(label_width, label.size.width);
    }
    // A label wider than the room can't push the bodies to a negative width: with a 100 pt region,
    // no indents and a 500 pt marker, the column becomes 100 pt and the bodies get 0.
    label_width = abs_min(label_width, avail);
    settings.label_width = label_width;

    // Without a finite width to fill, the bodies decide the width themselves. Bodies of 10 and 30
    // pt give a body width of 30, and with a 5 pt label and a 5 pt body indent each item is 40 pt
    // wide.
    if (!abs_finite(width) || !regions.expand.x) {
        Abs widest;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Frame body = TRY(layout_one(engine, entries[i].body, locators[i].second, styles, measure, settings.span));
            widest = abs_max(widest, body.size.width);
        }
        settings.body_width = abs_min(widest, abs_sub(avail, label_width));
    }

    StackLayouter stack(settings.span, Dir::Ttb, stack_locator, styles, regions);
    // Left edge of the bodies in left-to-right text: an indent of 7, a label column of 5 and a
    // body indent of 5 put them at 17.
    const Abs x = abs_add(abs_add(settings.indent, label_width), settings.body_indent);
    // Comes from the styles around the list, not from the marker or number alignment, which the
    // callbacks set on the label content alone.
    const StackAlign align = alignment_resolve(
        style_get_alignment(styles, AlignElem::kElement, kAlignAlignmentField, kDefaultAlignment), styles);

    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The gutter goes between items only, and before the check for a full region, because it
        // may use up what was left. The regions are read after both steps, so the body sees the
        // space that really remains.
        if (i > 0) stack_push_spacing(stack, Spacing::of_rel(Rel{Ratio{}, settings.gutter}));
        if (stack_region_is_full(stack)) TRY(stack_finish_region(stack));

        // A copy, so that narrowing the width for the body leaves the stack's own regions alone.
        Regions body_regions = stack.regions;
        if (settings.body_width) {
            body_regions.size.width = *settings.body_width;
            // Makes each body fill the measured width, so shorter bodies give items as wide as the
            // widest one even where the outer region does not expand.
            body_regions.expand.x = true;
        } else {
            body_regions.size.width = abs_sub(width, x);
        }

        // Expands across but not down: the label fills the column, so its horizontal alignment
        // takes effect, while its height stays natural for the baseline comparison.
        const LayoutRegion label_region{Size{label_width, stack.regions.full}, Axes<bool>{true, false}};
        Frame label = TRY(layout_one(engine, entries[i].label, locators[i].first, styles, label_region, settings.span));
        Locator body_locator = locators[i].second;
        Fragment body = TRY(flow(engine, entries[i].body, body_locator, styles, body_regions));
        // Guarantees a frame for the label to sit beside, and keeps `body[f]` and the later
        // `body.size() - 1` in range.
        if (body.empty()) body.push_back(frame_new(Size{}));
        std::size_t f = label_frame_index(body);

        Abs label_offset;
        Abs body_offset;
        if (settings.baseline) {
            // If either frame has no baseline, both offsets stay zero and label and body start at
            // the same top edge.
            if (label.baseline && body[f].baseline) {
                // Positive when the body's baseline is the lower one. A body baseline of 15 and a
                // label baseline of 6 move the label down by 9.
                const Abs d = abs_sub(*body[f].baseline, *label.baseline);
                if (d.to_raw() > 0.0) {
                    label_offset = d;
                } else if (d.to_raw() < 0.0) {
                    // The marker sits lower than the body's first line:
                    // push the body down, into what is left of the region.
                    Regions shortened = body_regions;
                    // `d` is negative here, so adding it shortens the region: a label baseline of
                    // 18 over a body baseline of 8 turns 100 pt into 90 and shifts the body down
                    // by 10.
                    shortened.size.height = abs_add(shortened.size.height, d);
                    // The first flow call was given `body_locator` by reference, so it is reset to
                    // the saved one before the body is laid out again.
                    body_locator = locators[i].second;
                    body = TRY(flow(engine, entries[i].body, body_locator, styles, shortened));
                    if (body.empty()) body.push_back(frame_new(Size{}));
                    body_offset = Abs::from_raw(-d.to_raw());
                    // The choice moves forward only, and stays within a
                    // body that came back with fewer frames.
                    f = std::min(std::max(f, label_frame_index(body)), body.size() - 1);
                }
            }
        } else {
            // Lays the label out again in a region as tall as the taller of the two frames,
            // expanding both ways, so its own alignment places it. A centred 8 pt marker beside a
            // 30 pt body lands at 11. Both offsets stay zero.
            const LayoutRegion aligned{Size{label_width, abs_max(label.size.height, body[f].size.height)},
                                       Axes<bool>{true, true}};
            label = TRY(layout_one(engine, entries[i].label, locators[i].first, styles, aligned, settings.span));
        }

        Fragment items;
        items.reserve(body.size());
        for (std::size_t k = 0; k < body.size(); ++k) {
            Frame& part = body[k];
            Size size{abs_add(x, part.size.width), abs_add(body_offset, part.size.height)};
            // Only the frame that carries the label must make room for it. The label's height is
            // read here, before the label is moved into the item below.
            if (k == f) size.height = abs_max(size.height, abs_add(label_offset, label.size.height));
            Frame item = frame_new(size);
            if (k == f) {
                // Mirrored items measure from the right edge: at a width of 100 with no indent and
                // a 5 pt column the label starts at 95, and the body starts at 0.
                const Abs label_x = settings.rtl ? abs_sub(abs_sub(size.width, settings.indent), label_width) : settings.indent;
                frame_push_frame(item, Point{label_x, label_offset}, std::move(label));
            }
            frame_push_frame(item, Point{settings.rtl ? Abs::zero() : x, body_offset}, std::move(part));
            items.push_back(std::move(item));
        }
        // All frames of one item go in together, so the next round starts from the region in which
        // this item ended.
        TRY(stack_push_frames(stack, std::move(items), align));
    }
    // With no entries the loops are skipped and the stack still yields one frame of zero height.
    return stack_finish(std::move(stack));
}

SourceResult<Fragment> layout_list_elem_with(const Content& elem, Engine& engine, Locator& locator,
                                             const StyleChain& styles, const Regions& regions, FlowFragmentFn flow) {
    const ListElem::Fields& f = content_fields<ListElem>(elem);
    const Element& e = ListElem::kElement;
    const bool tight = field_read(f.tight, styles, e, kListTightField, true);
    const Alignment marker_align = field_read(f.marker_align, styles, e, kListMarkerAlignField, Alignment::h(HAlignment::End));
    ListLayoutSettings settings = list_settings(f, e, ListFieldIds{kListIndentField, kListBodyIndentField, kListSpacingField},
                                                styles, elem.span(), tight, marker_align);

    // One marker for the whole list, chosen by its depth.
    const Context context(std::nullopt, styles);
    // A function is called with the depth here and its answer displayed, so at depth 2 `d => d *
    // 10` shows 20. Other markers are picked by `list_marker_for_depth`.
    const BulletMarker markers = field_read(f.marker, styles, e, kListMarkerField, list_default_marker());
    const uint64_t depth = list_depth_in(styles);
    // A marker function may answer any value: it is shown as it displays.
    Content marker = std::holds_alternative<Func>(markers)
                         ? value_display(TRY(call_func_with_usize(engine, Tracked<Context>(context),
                                                                  std::get<Func>(markers), depth)))
                         : TRY(list_marker_for_depth(markers, depth, engine, Tracked<Context>(context)));
    Styles marker_styles;
    // The alignment is set on the marker itself, since the passes that expand the label region
    // rely on the content to align within it.
    style_push(marker_styles, AlignElem::kElement, kAlignAlignmentField, marker_align);
    marker = content_styled_with_map(std::move(marker), std::move(marker_styles));

    std::vector<ListEntry> entries;
    entries.reserve(f.children.size());
    for (const Content& child : f.children) {
        // Adds one depth level around the body only, so a list nested in it picks the marker for
        // the next level while the marker here keeps its own.
        Content body = item_body(content_fields<ListItem>(child).body, tight, &push_depth_level, 1);
        entries.push_back(entry_of(marker, std::move(body), child.span()));
    }
    return layout_list_items(settings, entries, engine, locator, styles, regions, flow);
}

SourceResult<Fragment> layout_enum_elem_with(const Content& elem, Engine& engine, Locator& locator,
                                             const StyleChain& styles, const Regions& regions, FlowFragmentFn flow) {
    const EnumElem::Fields& f = content_fields<EnumElem>(elem);
    const Element& e = EnumElem::kElement;
    const bool tight = field_read(f.tight, styles, e, kEnumTightField, true);
    const bool reversed = field_read(f.reversed, styles, e, kEnumReversedField, false);
    const bool full = field_read(f.full, styles, e, kEnumFullField, false);
    const Numbering numbering = field_read(f.numbering, styles, e, kEnumNumberingField, enum_default_numbering());
    const Smart<uint64_t> start = field_read(f.start, styles, e, kEnumStartField, Smart<uint64_t>::auto_());
    const Alignment number_align =
        field_read(f.number_align, styles, e, kEnumNumberAlignField, Alignment::h(HAlignment::End));
    ListLayoutSettings settings = list_settings(f, e, ListFieldIds{kEnumIndentField, kEnumBodyIndentField, kEnumSpacingField},
                                                styles, elem.span(), tight, number_align);

    // Keeps one slot per item, empty where no number was given, so that `numbers` lines up with
    // the children by index.
    std::vector<std::optional<uint64_t>> own;
    own.reserve(f.children.size());
    for (const Content& child : f.children) {
        const Smart<uint64_t> n = field_read(content_fields<EnumItem>(child).number, styles, EnumItem::kElement,
                                             kEnumItemNumberField, Smart<uint64_t>::auto_());
        own.push_back(n.is_custom() ? std::optional<uint64_t>(n.get()) : std::nullopt);
    }
    // Numbers are settled for the whole list at once because an item depends on those before it:
    // with 5 given to the second of three items, the result is 1, 5, 6.
    const std::vector<uint64_t> numbers = enum_item_numbers(start, reversed, own);
    // The numbers of the enclosing items, which each outer numbered list pushes around its bodies.
    // With `full` set, a parent 2 and the pattern `1.a)`, the first item shows `2.a)`.
    const EnumParentNumbers parents = enum_nesting_in(styles);
    const Context context(std::nullopt, styles);

    std::vector<ListEntry> entries;
    entries.reserve(f.children.size());
    for (std::size_t i = 0; i < f.children.size(); ++i) {
        const Content& child = f.children[i];
        // An item made from a plain content argument has no span of its
        // own; a warning about its number then points at the list.
        const Span at = child.span().is_detached() ? elem.span() : child.span();
        const Value shown = TRY(enum_number_display(engine, Tracked<Context>(context), numbering, full, parents.view(),
                                                    numbers[i], at));
        Styles label_styles;
        style_push(label_styles, AlignElem::kElement, kAlignAlignmentField, number_align);
        // Applies to the label only; the body keeps the overhang setting of the surrounding
        // styles.
        style_push(label_styles, TextElem::kElement, kTextOverhangField, false);
        Content label = content_styled_with_map(value_display(shown), std::move(label_styles));
        // Pushes this item's number around its body, which is how a nested numbered list finds it
        // among its parents.
        Content body = item_body(content_fields<EnumItem>(child).body, tight, &enum_parent_number_push, numbers[i]);
        entries.push_back(entry_of(std::move(label), std::move(body), child.span()));
    }
    return layout_list_items(settings, entries, engine, locator, styles, regions, flow);
}

// Ties the callback signature, which has no room for a flow argument, to the real flow; the
// `_with` form does the work. The numbered list below does the same.
SourceResult<Fragment> layout_list_elem(const Content& elem, Engine& engine, Locator& locator,
                                        const StyleChain& styles, const Regions& regions) {
    return layout_list_elem_with(elem, engine, locator, styles, regions, &flow_layout_fragment);
}

SourceResult<Fragment> layout_enum_elem(const Content& elem, Engine& engine, Locator& locator,
                                        const StyleChain& styles, const Regions& regions) {
    return layout_enum_elem_with(elem, engine, locator, styles, regions, &flow_layout_fragment);
}

} // namespace glyve
