#pragma once
// Link annotations and the destinations that they, named destinations and
// bookmarks jump to.
//
// Callers speak the coordinates they draw in: points, y down from the top
// left corner of a page. The writer flips everything into PDF's y-up space
// when the file is written, an annotation against the height of its own
// page and an XYZ destination against the height of the page it names, so
// a destination may name a page that has not been started yet (named
// destinations are registered before any page is drawn).
//
// A page lists its annotations in `/Annots` in the order they were added,
// after its content. Each annotation is an indirect object, so that a
// structure tree can refer to it by the `AnnotationId` handed out here.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "glyve-pdf/src/writer/content.hpp"
#include "glyve-pdf/src/writer/object.hpp"

namespace glyve::pdfw {

class DocState;

// A point on a page, by its index among the document's pages; the viewer
// keeps its zoom.
struct XyzDestination {
    uint32_t page = 0;
    float x = 0;
    float y = 0;
    friend bool operator==(const XyzDestination&, const XyzDestination&) = default;
};

struct UriTarget {
    std::string uri;
    friend bool operator==(const UriTarget&, const UriTarget&) = default;
};
// A name registered with `Document::add_named_destination`.
struct NamedTarget {
    std::string name;
    friend bool operator==(const NamedTarget&, const NamedTarget&) = default;
};
using LinkTarget = std::variant<UriTarget, NamedTarget, XyzDestination>;

// A quadrilateral's four corners in the order viewers read them.
using Quad = std::array<Point, 4>;

struct LinkAnnotation {
    Rect rect;
    // None for a plain rectangle; else the areas the link covers, which
    // `rect` encloses.
    std::vector<Quad> quads;
    LinkTarget target;
    // `/Contents`: what assistive technology reads for the link.
    std::optional<std::string> alt;
    // The caller's raw source location (0 = none), carried for errors.
    uint64_t location = 0;
    // `/StructParent`: the annotation's key in the parent tree, set when the
    // file is written for each annotation the structure tree claims.
    std::optional<uint32_t> struct_parent;
};

// The page of an annotation and its place in the page's `/Annots`.
struct AnnotationId {
    uint32_t page = 0;
    uint32_t index = 0;
    friend bool operator==(const AnnotationId&, const AnnotationId&) = default;
};

// `[page /XYZ x y null]`, flipped against the named page's height. A page
// the document does not have is a fault of the caller.
void write_xyz_destination(ObjWriter& w, const DocState& d, const XyzDestination& dest);

// Writes every annotation as an object of its own; the refs by page, in
// the order added.
std::vector<std::vector<Ref>> write_link_annotations(DocState& d,
                                                     const std::vector<std::vector<LinkAnnotation>>& by_page);

} // namespace glyve::pdfw
