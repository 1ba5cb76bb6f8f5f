/*
 * Steps through a recorded log of parent groups while the content stream is drawn, so that the tag
 * tree, the per-level content contexts and the stream's marked sections change together. One
 * shared cursor in the tag builder moves a single entry at a time. Each move compares the entry it
 * reaches with the one before it and closes or enters groups to match. Text, shapes and boxes
 * drawn between moves belong to the group under the cursor and read the innermost context for
 * artifact, style and bounding box state. When the walk is over, the final check requires the
 * cursor, the contexts and the recorded pops to have all come out even.
 */
#include "glyve-pdf/src/tags/replay.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "glyve-library/src/foundations/internal_error.hpp"
#include "glyve-library/src/text/deco/deco.hpp"
#include "glyve-library/src/text/font.hpp"
#include "glyve-library/src/text/shift/shift.hpp"
#include "glyve-pdf/src/convert.hpp"
#include "glyve-pdf/src/frame.hpp"
#include "glyve-pdf/src/standards.hpp"
#include "glyve-pdf/src/tags/attrs.hpp"
#include "glyve-pdf/src/tags/close.hpp"

namespace glyve::tags {

// Tells how many groups to close and then enter between the log entry before `position` and the
// one at it, or nothing when the group stays the same. Position 0 faults because it has no entry
// before it.
std::optional<GroupCounts> transition_counts(const TagBuilder& b, uint32_t position) {
    if (position == 0 || position >= b.parents.size()) glyve_fault("a replay position inside the tag log");
    const GroupId before = b.parents[position - 1];
    const GroupId after = b.parents[position];
    // The binary search relies on `breaks` being sorted by position. A record found here is
    // consulted before the equality test, so a recorded split takes effect even when both entries
    // name the same group, closing and reopening it.
    const auto record = std::lower_bound(b.breaks.begin(), b.breaks.end(), position,
                                         [](const BreakRecord& r, uint32_t pos) { return r.position < pos; });
    if (record != b.breaks.end() && record->position == position) return record->counts;
    if (before == after) return std::nullopt;
    if (b.groups[after].parent == before) return GroupCounts{0, 1};
    if (b.groups[before].parent == after) return GroupCounts{1, 0};
    // An element that a logical child continued from an earlier one ends
    // (or starts) under the later child: its group hangs below the earlier
    // child, whose own close came at its end. The groups between are
    // closed and entered up to the nearest common one, never through a
    // logical child.
    auto stops = [&](GroupId id) { return id == kNoGroup || is<kinds::LogicalItem>(b.groups[id].kind); };
    // `up` lists the groups from `after` outwards, innermost first, so the index of a group in it
    // is the number of groups that must be entered below that group.
    std::vector<GroupId> up;
    for (GroupId at = after; !stops(at); at = b.groups[at].parent) up.push_back(at);
    uint32_t close = 0;
    GroupId at = before;
    while (!stops(at) && std::find(up.begin(), up.end(), at) == up.end()) {
        ++close;
        at = b.groups[at].parent;
    }
    // With `before` = C inside B inside A and `after` = D inside A, `up` starts D, A. C and B are
    // closed, the climb halts at A, and A's index 1 gives one group to enter. If the climb halts
    // at a stop instead, `find` returns the end and the whole of `up` is entered.
    const auto common = std::find(up.begin(), up.end(), at);
    const std::size_t enter = static_cast<std::size_t>(common - up.begin());
    if (close == 0 && enter == 0) glyve_fault("a recorded split where the current group changes");
    // Both counts are narrowed to 16 bits below, so a larger one would wrap silently without this
    // check.
    if (close > 0xffff || enter > 0xffff) glyve_fault("fewer groups between two current groups");
    return GroupCounts{static_cast<uint16_t>(close), static_cast<uint16_t>(enter)};
}

bool replay_active(const ExportContext& ctx) noexcept { return ctx.options.tagged && !ctx.tagging_suspended; }

namespace {

// Moves to the next log entry and returns its index. The result is at least 1, so callers may read
// the entry before it.
uint32_t advance(TagBuilder& b) {
    if (b.cursor + 1 >= b.parents.size()) glyve_fault("the tag cursor to stay inside the tag log");
    return ++b.cursor;
}

// The level's artifact section ends or starts in the stream.
void end_artifact(ContentContext& level, pdfw::Surface& surface) {
    // The level's own artifact record stays set, which lets the section be started again later
    // with the same type and box. The `open_marked` test avoids ending a section when the stream
    // has none open.
    if (level.artifact && surface.open_marked() > 0) surface.end_marked();
}

void start_artifact(const ContentContext& level, pdfw::Surface& surface) {
    if (level.artifact) surface.start_artifact(level.artifact->type, level.artifact->bbox);
}

// Every group from `id` out to the root, entered into a fresh level.
std::size_t chain_length(const Groups& groups, GroupId id) {
    std::size_t n = 0;
    // The root is not counted, and a chain that runs out at `kNoGroup` without meeting a root also
    // ends the count.
    for (GroupId at = id; at != kNoGroup && !is<kinds::Root>(groups[at].kind); at = groups[at].parent) ++n;
    return n;
}

} // namespace

// Undoes what the group put on the innermost level, then closes it in the tree. The return value
// is the group that becomes current, which `replay_tag` feeds back in to close several groups in a
// row.
GroupId close_group(ExportContext& ctx, GroupId group) {
    if (!ctx.contexts.empty()) {
        ContentContext& level = ctx.contexts.back();
        if (level.artifact && level.artifact->group == group) {
            level.artifact.reset();
            // The stream's section is ended by whoever owns the surface:
            // the transition that closes it passes through here only with
            // the page's surface current (see `replay_tag`).
        }
        const Group& g = ctx.tags.groups[group];
        std::optional<BBoxId> bbox;
        if (const auto* k = std::get_if<kinds::Table>(&g.kind)) bbox = k->bbox;
        if (const auto* k = std::get_if<kinds::Figure>(&g.kind)) bbox = k->bbox;
        if (const auto* k = std::get_if<kinds::Caption>(&g.kind)) bbox = k->bbox;
        if (const auto* k = std::get_if<kinds::Image>(&g.kind)) bbox = k->bbox;
        if (const auto* k = std::get_if<kinds::Equation>(&g.kind)) bbox = k->bbox;
        // Box ids and inline styles are stacks, so each is popped only if its top entry belongs to
        // this group. A group that pushed nothing leaves the enclosing group's entry in place.
        if (bbox && !level.bbox_ids.empty() && level.bbox_ids.back() == *bbox) level.bbox_ids.pop_back();
        if (!level.inline_styles.empty() && level.inline_styles.back().group == group) {
            level.inline_styles.pop_back();
        }
        // Drops the cached text attributes, as they may have come from a style that has just been
        // popped. The next text span derives them afresh.
        level.attrs = kNoAttrs;
    }
    return close_tree_group(ctx.tags, group);
}

void replay_tag(ExportContext& ctx, const WalkState& walk, pdfw::Surface& surface) {
    TagBuilder& b = ctx.tags;
    const uint32_t at = advance(b);
    const std::optional<GroupCounts> counts = transition_counts(b, at);
    if (!counts) return;
    ContentContext& level = ctx.contexts.back();
    // Read before the loop because `close_group` clears the level's artifact. Comparing before and
    // after shows whether one of the closed groups owned the section that is still open in the
    // stream.
    const bool had_artifact = level.artifact.has_value();
    const GroupId before = b.parents[at - 1];
    const GroupId after = b.parents[at];
    GroupId resume = before;
    for (uint16_t i = 0; i < counts->close; ++i) resume = close_group(ctx, resume);
    if (had_artifact && !ctx.contexts.back().artifact && surface.open_marked() > 0) surface.end_marked();
    // The close count is passed as 0 since the loop has already done that part. Entering starts
    // from `resume`, the group left current by the last close.
    enter_groups(ctx, walk, surface, resume, after, GroupCounts{0, counts->enter}, close_group);
}

// Moves into a logical parent on a context level of its own, so that styles, boxes and artifacts
// of the surrounding level don't apply to the content inside. `leave_logical_parent` takes the
// level off again.
void enter_logical_parent(ExportContext& ctx, const WalkState& walk, pdfw::Surface& surface) {
    TagBuilder& b = ctx.tags;
    const uint32_t at = advance(b);
    const GroupId after = b.parents[at];
    // An unchanged group pushes no level. `leave_logical_parent` makes the same test on its own
    // pair of entries and pops none, and the two have to agree for the levels to balance.
    if (after == b.parents[at - 1]) return;
    // Must come before the push, since afterwards `back()` would be the new, empty level and the
    // outer section would stay open around the new content.
    end_artifact(ctx.contexts.back(), surface);
    // A fresh level holds the chain from the new group out to the root;
    // the transition's entering rules build it, starting no artifact yet.
    ctx.contexts.push_back(ContentContext{});
    const std::size_t n = std::min<std::size_t>(chain_length(b.groups, after), 0xffff);
    enter_groups(ctx, walk, surface, after, after, GroupCounts{0, static_cast<uint16_t>(n)}, close_group);
}

void leave_logical_parent(ExportContext& ctx, const WalkState& walk, pdfw::Surface& surface) {
    TagBuilder& b = ctx.tags;
    const uint32_t at = advance(b);
    if (b.parents[at] == b.parents[at - 1]) return;
    GroupId closing = b.parents[at - 1];
    // A recorded pop at this position names the group to close in place of the previous entry.
    // Pops are consumed in order through `pops_done`, so they have to be stored in log order.
    if (b.pops_done < b.logical_pops.size() && b.logical_pops[b.pops_done].position == at) {
        closing = b.logical_pops[b.pops_done++].group;
    }
    ContentContext& level = ctx.contexts.back();
    const bool had_artifact = level.artifact.has_value();
    close_group(ctx, closing);
    // The level is about to be discarded, so its section ends whether or not `closing` was the
    // group that owned the artifact.
    if (had_artifact && surface.open_marked() > 0) surface.end_marked();
    // The bottom level has to survive, because the next line pops one and `back()` is read
    // straight after.
    if (ctx.contexts.size() <= 1) glyve_fault("a logical child's content context to leave");
    ctx.contexts.pop_back();
    // Starts the outer level's artifact again, the one whose section was ended on the way in.
    start_artifact(ctx.contexts.back(), surface);
    (void)walk;
}

// Reopens the artifact that is still in force when a page begins. A marked section can't run from
// one page's stream into the next, so `end_page_tags` ends it and this starts it anew, while the
// level's record persists between the two.
void start_page_tags(ExportContext& ctx, const WalkState& walk, pdfw::Surface& surface) {
    (void)walk;
    if (!ctx.options.tagged || ctx.contexts.empty()) return;
    start_artifact(ctx.contexts.back(), surface);
}

void end_page_tags(ExportContext& ctx, pdfw::Surface& surface) {
    if (!ctx.options.tagged || ctx.contexts.empty()) return;
    end_artifact(ctx.contexts.back(), surface);
}

// A complete walk leaves the cursor on the last entry, one context level and no unused pop. Any
// mismatch means enters and leaves didn't pair up or some entries weren't visited, and is reported
// as an internal error.
SourceResult<void> check_tag_traversal(const ExportContext& ctx) {
    const TagBuilder& b = ctx.tags;
    if (b.cursor + 1 != b.parents.size() || ctx.contexts.size() != 1 || b.pops_done != b.logical_pops.size()) {
        return err(hinted_error_at(Span::detached(), internal_error("tree traversal didn't complete properly")));
    }
    return {};
}

} // namespace glyve::tags

namespace glyve::tags {

GroupId current_node(const TagBuilder& b) {
    if (b.cursor >= b.parents.size()) glyve_fault("the tag cursor inside the tag log");
    return b.parents[b.cursor];
}

bool in_artifact(const ExportContext& ctx) noexcept { return !ctx.contexts.empty() && ctx.contexts.back().artifact; }

namespace {

// A product that is not finite counts 0: a run of spaces has an empty
// box of infinite corners, which thus adds its origin alone.
double product(double factor, double v) {
    const double p = factor * v;
    return std::isfinite(p) ? p : 0;
}

double nan_zero(double v) { return std::isnan(v) ? 0 : v; }

} // namespace

// Lets callers skip measuring when no box would take the result: boxes are gathered only for
// PDF/UA-1, on a page, with tagging active and a group with a box open.
bool wants_bbox(const ExportContext& ctx, const WalkState& walk) noexcept {
    return ctx.options.ua1 && walk.page && replay_active(ctx) && !ctx.contexts.empty() &&
           !ctx.contexts.back().bbox_ids.empty();
}

void extend_open_bbox(ExportContext& ctx, const WalkState& walk, double x0, double y0, double x1, double y1) {
    if (!wants_bbox(ctx, walk)) return;
    const ContentContext& level = ctx.contexts.back();
    BBoxRecord& record = ctx.tags.bboxes[level.bbox_ids.back()];
    // Once a record is marked as spanning several pages, further extents are ignored.
    if (record.multi_page) return;
    const Transform& t = walk.transform;
    const double tx = t.tx.to_raw(), ty = t.ty.to_raw();
    double lo_x = INFINITY, lo_y = INFINITY, hi_x = -INFINITY, hi_y = -INFINITY;
    // All four corners are transformed because rotation or skew can make any of them the extreme
    // one. With sx = sy = 0, kx = -1, ky = 1 and no translation, the box (0, 0) to (10, 2) becomes
    // (-2, 0) to (0, 10).
    for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}) {
        const double px = nan_zero(product(t.sx.get(), x) + product(t.kx.get(), y) + product(1, tx));
        const double py = nan_zero(product(t.ky.get(), x) + product(t.sy.get(), y) + product(1, ty));
        lo_x = std::min(lo_x, px), lo_y = std::min(lo_y, py), hi_x = std::max(hi_x, px), hi_y = std::max(hi_y, py);
    }
    record.extend(walk.page->index, Abs::from_raw(lo_x), Abs::from_raw(lo_y), Abs::from_raw(hi_x),
                  Abs::from_raw(hi_y));
}

// Returns whether a section was started, so the caller knows if there is one to end. Inside an
// artifact nothing is started, as the open section already covers the shape.
bool start_shape_artifact(ExportContext& ctx, pdfw::Surface& surface, pdfw::ArtifactType type) {
    if (!replay_active(ctx) || in_artifact(ctx)) return false;
    if (type == pdfw::ArtifactType::Background && ctx.options.version != PdfVersion::Pdf20) {
        type = pdfw::ArtifactType::Other;
    }
    surface.start_artifact(type, std::nullopt);
    return true;
}

namespace {

// A length at the run's text size, in points; an em part that is zero or
// gives no finite product counts nothing.
float points_at(const Length& length, Abs size) {
    // Adds the absolute and em parts: 1pt + 0.5em at a size of 12pt gives 7.
    const double em = length.em.is_zero() ? 0.0 : length.em.get() * size.to_pt();
    return static_cast<float>(length.abs.to_pt() + (std::isfinite(em) ? em : 0.0));
}

// The font's script size and offset in em (offset positive upwards); a
// font without them takes the usual values.
FontScriptMetrics script_metrics(const Font& font, bool super) {
    const FontMetrics& m = font.metrics();
    if (super) return m.superscript.value_or(FontScriptMetrics{0.6, 0.6, 0, 0.5});
    return m.subscript.value_or(FontScriptMetrics{0.6, 0.6, 0, -0.2});
}

TextAttrs::ScriptShift script_shift_of(const Content& elem, bool super, const TextItem& text) {
    const ShiftFields& f = super ? content_fields<SuperElem>(elem) : content_fields<SubElem>(elem);
    const FontScriptMetrics metrics = script_metrics(text.font, super);
    const double size_pt = text.size.to_pt();
    TextAttrs::ScriptShift shift;
    // A custom size or baseline takes precedence over the font's metrics, each independently of
    // the other. The custom baseline is negated because it counts downwards while the metrics
    // count upwards. With the usual values, a superscript in 10pt text gets a height of 6 and a
    // shift of 5.
    shift.line_height = f.size && f.size->is_custom() ? points_at(f.size->get().length, text.size)
                                                      : static_cast<float>(metrics.height * size_pt);
    shift.baseline_shift = f.baseline && f.baseline->is_custom() ? -points_at(f.baseline->get(), text.size)
                                                                 : static_cast<float>(metrics.vertical_offset * size_pt);
    return shift;
}

// The highlight's fill: its own, else the default one; none when set to none.
std::optional<Rgb8> highlight_rgb(const Content& elem) {
    const auto& fill = content_fields<HighlightElem>(elem).fill;
    if (!fill) return paint_rgb(highlight_default_fill());
    if (!*fill) return std::nullopt;
    return paint_rgb(**fill);
}

// The colour and thickness a line's stroke sets, folded as the element
// holds it.
void decoration_stroke(const Content& elem, const TextItem& text, TextAttrs::Decoration& deco) {
    const SmartStroke stroke = line_deco_stroke_in(elem, StyleChain());
    // An automatic stroke leaves colour and thickness unset. The same holds for either part alone
    // when the stroke doesn't give it.
    if (stroke.is_auto()) return;
    const Stroke& s = stroke.get();
    if (s.paint) deco.color = paint_rgb(*s.paint);
    if (s.thickness) deco.thickness = points_at(*s.thickness, text.size);
}

} // namespace

// Folds the open inline styles into one set of attributes, walking from the innermost outwards so
// that the first value found for script, highlight or decoration wins.
TextAttrs derive_text_attrs(const ContentContext& level, const TextItem& text, bool ua1, Diagnostics& diagnostics) {
    TextAttrs attrs;
    std::optional<Span> deco_span;
    bool combined = false, highlight_seen = false;
    for (auto it = level.inline_styles.rbegin(); it != level.inline_styles.rend(); ++it) {
        using D = TextAttrs::Decoration;
        std::optional<D::Line> line;
        switch (it->style) {
        case InlineStyle::Strong: attrs.strong = true; break;
        case InlineStyle::Emph: attrs.emph = true; break;
        case InlineStyle::Super:
        case InlineStyle::Sub:
            if (!attrs.script && it->elem) attrs.script = script_shift_of(*it->elem, it->style == InlineStyle::Super, text);
            break;
        case InlineStyle::Highlight:
            // The innermost highlight decides, also when it has no colour.
            if (!highlight_seen && it->elem) attrs.highlight = highlight_rgb(*it->elem);
            highlight_seen = true;
            break;
        case InlineStyle::Underline: line = D::Line::Underline; break;
        case InlineStyle::Overline: line = D::Line::Overline; break;
        case InlineStyle::Strike: line = D::Line::Strike; break;
        }
        if (!line) continue;
        // Only one line kind can be held. For an underline inside a strike, the underline is kept
        // and `combined` is set; a second underline further out changes nothing.
        if (!attrs.decoration) {
            attrs.decoration = D{*line, std::nullopt, std::nullopt};
            if (it->elem) decoration_stroke(*it->elem, text, *attrs.decoration);
            deco_span = it->elem ? it->elem->span() : Span::detached();
        } else if (attrs.decoration->line != *line) {
            combined = true;
        }
    }
    // Outside PDF/UA-1 the outer line is dropped without a message. `deco_span` is set here, since
    // `combined` can only become true after a decoration was stored.
    if (combined && ua1) {
        diagnostics.push_back(SourceDiagnostic::error(
            *deco_span, Str(std::string(kPdfUa1Name) + " error: cannot combine underline, overline, or strike")));
    }
    return attrs;
}

namespace {

// The group's language slot: none for kinds that take their language
// from elsewhere (the run's goes on the Span).
std::optional<Locale>* lang_slot(TagBuilder& b, GroupId id, std::optional<Locale>& scratch) {
    // The returned pointer may aim at the group itself or at `scratch`, which the caller must keep
    // alive. Figures, images and equations hold a plain locale whose empty language means unset,
    // so they are presented as an optional copy.
    GroupKind& kind = b.groups[id].kind;
    if (auto* r = std::get_if<kinds::Root>(&kind)) return &r->locale;
    auto own = [&](Locale& l) -> std::optional<Locale>* {
        scratch = l.lang.view().empty() ? std::nullopt : std::optional<Locale>(l);
        return &scratch;
    };
    if (auto* f = std::get_if<kinds::Figure>(&kind)) return own(f->locale);
    if (auto* i = std::get_if<kinds::Image>(&kind)) return own(i->locale);
    if (auto* e = std::get_if<kinds::Equation>(&kind)) return own(e->locale);
    if (is<kinds::Artifact>(kind) || is<kinds::LogicalChild>(kind) || is<kinds::LogicalItem>(kind) ||
        is<kinds::FigureWrapper>(kind) || is<kinds::Inline>(kind) || is<kinds::CellOutsideGrid>(kind)) {
        return nullptr;
    }
    return &b.groups[id].lang;
}

// Whether the Span must name the run's language.
bool offer_lang(TagBuilder& b, GroupId id, const Locale& run) {
    std::optional<Locale> scratch;
    std::optional<Locale>* slot = lang_slot(b, id, scratch);
    if (!slot) return true;
    // For a payload the slot is a copy, and writing to it would not reach the group. The locale is
    // therefore stored through the group's kind.
    const bool payload = slot == &scratch;
    if (!*slot) {
        if (payload) {
            GroupKind& kind = b.groups[id].kind;
            if (auto* f = std::get_if<kinds::Figure>(&kind)) f->locale = run;
            if (auto* i = std::get_if<kinds::Image>(&kind)) i->locale = run;
            if (auto* e = std::get_if<kinds::Equation>(&kind)) e->locale = run;
        } else {
            *slot = run;
        }
        return false;
    }
    return !(**slot == run);
}

} // namespace

// Opens a marked span for a text run and records its content id under the current group. False
// means no span was opened: tagging is inactive, there is no context, or an artifact is open.
bool start_text_span(ExportContext& ctx, const WalkState& walk, pdfw::Surface& surface, const TextItem& text) {
    if (!replay_active(ctx) || ctx.contexts.empty() || in_artifact(ctx)) return false;
    ContentContext& level = ctx.contexts.back();
    // Compared as they stand: hashing them for a key cost more than the
    // comparison it spared.
    const Hash128 font = text.font.hash128();
    const Abs size = text.size;
    // Font and size are part of the test because script shifts and em thicknesses depend on them.
    // Deriving only on a change also keeps the diagnostic for combined lines from being repeated
    // for each run that shares the attributes.
    if (level.attrs == kNoAttrs || !(level.attrs_font == font) || !(level.attrs_size == size)) {
        level.attrs_cached = derive_text_attrs(level, text, ctx.options.ua1, ctx.tags.diagnostics);
        level.attrs_font = font;
        level.attrs_size = size;
        level.attrs = 0;
    }
    TagBuilder& b = ctx.tags;
    const GroupId node = current_node(b);
    const Locale run{text.lang, text.region};
    pdfw::SpanProps props;
    if (offer_lang(b, node, run)) props.lang = lang_region_text(text.lang, text.region);
    const uint32_t mcid = surface.start_span(props);
    // The marked content id is paired with the page index, with 0 standing in when the walk has no
    // page.
    const ContentId id{walk.page ? static_cast<uint32_t>(walk.page->index) : 0, mcid};
    GroupChildren& children = b.groups[node].children;
    // Text without attributes goes straight into the group. Otherwise a run joins the last child
    // if that is a `TextRun` with equal attributes, so neighbouring runs share one entry. Any
    // other child in between starts a new entry, which keeps the children in drawing order.
    const TextAttrs& attrs = level.attrs_cached;
    if (attrs.empty()) {
        children.push_back(GroupChild::of_content(id));
    } else if (auto* run_child = children.empty() ? nullptr : std::get_if<TextRun>(&children.back().node);
               run_child && run_child->attrs == attrs) {
        run_child->ids.push_back(id);
    } else {
        children.push_back(GroupChild{TextRun{{id}, attrs}});
    }
    return true;
}

// Finds the link group that a link annotation belongs to. Under PDF/UA-1 a link within an artifact
// or suspended tagging is an error; otherwise the result carries a flag for that state.
SourceResult<LinkTag> link_tag(const ExportContext& ctx) {
    const auto artifacts_error = [](Span span, bool tiling) {
        SourceDiagnostic d =
            SourceDiagnostic::error(span, Str(std::string(kPdfUa1Name) + " error: PDF artifacts may not contain links"));
        if (tiling) diag_add_hint(d, Str("a link was used within a tiling"));
        diag_add_hint(d, Str("references, citations, and footnotes are also considered links in PDF"));
        return Diagnostics{std::move(d)};
    };
    if (ctx.tagging_suspended) {
        if (ctx.options.ua1) return err(artifacts_error(Span::detached(), true));
        // While tagging is suspended the cursor doesn't follow the content, so no group is looked
        // up.
        return LinkTag{true, kNoGroup, false, Span::detached()};
    }
    const TagBuilder& b = ctx.tags;
    // The current group may lie deeper than the link, for instance in a style inside it, so the
    // search climbs through the parents to the nearest link group.
    GroupId at = current_node(b);
    while (at != kNoGroup && !is<kinds::Link>(b.groups[at].kind)) at = b.groups[at].parent;
    if (at == kNoGroup) {
        return err(hinted_error_at(Span::detached(), internal_error("expected link ancestor in logical tree")));
    }
    const Span span = b.groups[at].span;
    const bool artifact = in_artifact(ctx);
    if (artifact && ctx.options.ua1) return err(artifacts_error(span, false));
    return LinkTag{false, at, artifact, span};
}

// The annotation is appended after the children recorded so far. A text run that follows it in the
// same group therefore starts a new entry.
void attach_link_annotation(ExportContext& ctx, GroupId node, uint32_t slot) {
    ctx.tags.groups[node].children.push_back(GroupChild{AnnotationIndex{slot}});
}

} // namespace glyve::tags
