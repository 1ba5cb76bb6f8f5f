/*
 * Turns a frame tree into text by appending to one string that is passed down through each helper.
 * `frame_dump` writes the head line of the outer frame, then `dump_frame_at` writes the indent and
 * position of each item and `dump_item` the rest of the line. For a group, `dump_item` calls
 * `dump_frame_at` again one level deeper, so lines follow the order of the items, with a group's
 * children right below it.
 */
#include "glyve-layout/src/flow/frame_dump.hpp"

#include <cstdio>
#include <variant>

#include "glyve-library/src/pdf/accessibility/marker_tag.hpp"

namespace glyve {

namespace {

// Rounds to three decimals, so 50.5 gives "50.500" and lengths that differ by less than that can
// read the same. `snprintf` cuts a longer number off at 47 characters.
void dump_pt(std::string& out, Abs v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.3f", v.to_pt());
    out += buf;
}

void dump_size(std::string& out, Size s) {
    dump_pt(out, s.width);
    out += 'x';
    dump_pt(out, s.height);
}

// A location with the space before it, unless locations are left out.
void dump_location(std::string& out, Location loc, const FrameDumpOptions& options) {
    if (!options.locations) return;
    char buf[16];
    // The mask keeps the value within what `%08x` prints: 0x71234abcd gives " 1234abcd". Locations
    // that differ only in higher bits read alike.
    std::snprintf(buf, sizeof buf, " %08x", static_cast<unsigned>(loc.lo & 0xFFFFFFFFu));
    out += buf;
}

void dump_frame_at(std::string& out, const Frame& frame, int depth, const FrameDumpOptions& options);

// Serves the outer frame and groups alike. It leaves the line open, since a group still adds its
// label, parent and clipping.
void dump_head(std::string& out, const Frame& frame) {
    dump_size(out, frame.size);
    out += frame.kind == FrameKind::Hard ? " hard" : " soft";
    if (frame.baseline) {
        out += " baseline ";
        dump_pt(out, *frame.baseline);
    }
}

void dump_item(std::string& out, const FrameItem& item, int depth, const FrameDumpOptions& options) {
    if (const auto* group = std::get_if<GroupItem>(&item)) {
        out += "group ";
        dump_head(out, group->frame);
        if (group->label) {
            out += " <";
            out += group->label->resolve().inline_str_as_slice();
            out += '>';
        }
        if (group->parent) {
            // The word stays when locations are left out, so the dump still shows that the group
            // has a parent.
            out += " parent";
            dump_location(out, group->parent->location, options);
        }
        if (group->clip) out += " clipped";
        // The group's own line must end before its children are written, hence the early return
        // past the shared newline at the end.
        out += '\n';
        dump_frame_at(out, group->frame, depth + 1, options);
        return;
    }
    if (const auto* text = std::get_if<TextItem>(&item)) {
        out += "text \"";
        out += text->text.view();
        out += "\" ";
        dump_pt(out, text->size);
        out += " glyphs " + std::to_string(text->glyphs.size());
    } else if (const auto* shape = std::get_if<Shape>(&item)) {
        out += "shape ";
        if (const auto* line = std::get_if<LineGeometry>(&shape->geometry)) {
            out += "line to ";
            dump_pt(out, line->to.x);
            out += ',';
            dump_pt(out, line->to.y);
        } else if (const auto* rect = std::get_if<Size>(&shape->geometry)) {
            out += "rect ";
            dump_size(out, *rect);
        } else {
            out += "curve";
        }
        if (shape->fill) out += " filled";
        if (shape->stroke) out += " stroked";
    } else if (const auto* image = std::get_if<ImageItem>(&item)) {
        out += "image ";
        dump_size(out, image->size);
    } else if (const auto* link = std::get_if<LinkItem>(&item)) {
        out += "link ";
        dump_size(out, link->size);
        // No space follows the arrow because each destination brings its own; without locations, a
        // link to a location ends here.
        out += " ->";
        if (const auto* url = std::get_if<Url>(&link->destination)) {
            out += ' ';
            out += url->view();
        } else if (const auto* pos = std::get_if<PagedPosition>(&link->destination)) {
            out += " page " + std::to_string(pos->page) + " at ";
            dump_pt(out, pos->point.x);
            out += ',';
            dump_pt(out, pos->point.y);
        } else {
            dump_location(out, std::get<Location>(link->destination), options);
        }
    } else if (const auto* tag = std::get_if<Tag>(&item)) {
        if (tag->kind == Tag::Kind::Start) {
            out += "tag start ";
            if (tag->element) {
                out += tag->element->elem().name;
                // A marker tag says what it marks: a list item's label or body, ...
                if (content_is<PdfMarkerTag>(*tag->element))
                    out += " " + pdf_marker_kind_debug(content_fields<PdfMarkerTag>(*tag->element).kind);
                // An element without a location in its header gets none here, rather than a
                // meaningless number.
                if (tag->element->header().location_present) dump_location(out, tag->element->header().location, options);
            }
        } else {
            out += "tag end";
            dump_location(out, tag->location, options);
        }
    }
    out += '\n';
}

// Positions are written as stored, relative to the enclosing frame: a group's own position and
// transform are not added in. An empty frame adds no lines.
void dump_frame_at(std::string& out, const Frame& frame, int depth, const FrameDumpOptions& options) {
    for (const PositionedItem& item : frame_items(frame)) {
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
        dump_pt(out, item.first.x);
        out += ',';
        dump_pt(out, item.first.y);
        out += ' ';
        dump_item(out, item.second, depth, options);
    }
}

} // namespace

std::string frame_dump(const Frame& frame, const FrameDumpOptions& options) {
    std::string out = "frame ";
    dump_head(out, frame);
    out += '\n';
    // Depth 1 puts the outermost items two spaces in, below the unindented head line.
    dump_frame_at(out, frame, 1, options);
    return out;
}

} // namespace glyve
