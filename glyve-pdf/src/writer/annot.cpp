/*
 * Stores link annotations by page and turns them into PDF objects. Document::add_link only files
 * the annotation and hands out its place; write_link_annotations later builds the bodies in
 * parallel, one task per page, and then gives them object numbers on the calling thread. The index
 * in an AnnotationId therefore also finds the annotation's ref in the lists returned.
 */
#include "glyve-pdf/src/writer/annot.hpp"

#include "glyve-pdf/src/writer/document.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/parallel.hpp"

namespace glyve::pdfw {

namespace {

// A URI becomes an action dictionary, the other two a destination: a name as a string, or an
// explicit array. The last branch takes whatever is left to be an XyzDestination, so a new kind of
// target needs a branch before it.
void annot_target(ObjWriter& w, const DocState& d, const LinkTarget& target) {
    if (const auto* uri = std::get_if<UriTarget>(&target)) {
        w.key("A");
        w.dict_begin();
        w.entry_name("S", "URI");
        w.key("URI");
        w.literal(uri->uri);
        w.dict_end();
    } else if (const auto* named = std::get_if<NamedTarget>(&target)) {
        w.key("Dest");
        w.literal(named->name);
    } else {
        w.key("Dest");
        write_xyz_destination(w, d, std::get<XyzDestination>(target));
    }
}

} // namespace

void write_xyz_destination(ObjWriter& w, const DocState& d, const XyzDestination& dest) {
    if (dest.page >= d.page_count()) glyve_fault("destination on a page the document does not have");
    w.array_begin();
    w.ref(d.page_ref(dest.page));
    w.name("XYZ");
    w.real(dest.x);
    w.real(d.page_settings(dest.page).height - dest.y);
    w.null();
    w.array_end();
}

AnnotationId Document::add_link(uint32_t page, LinkAnnotation annotation) {
    if (page >= state_->page_count()) glyve_fault("link annotation on a page that was not started");
    // Grows only as far as the page needs, so the list can be shorter than the document: a first
    // link on page index 4 makes five lists, four of them empty.
    if (annotations_.size() <= page) annotations_.resize(std::size_t{page} + 1);
    std::vector<LinkAnnotation>& list = annotations_[page];
    list.push_back(std::move(annotation));
    return AnnotationId{page, static_cast<uint32_t>(list.size() - 1)};
}

std::vector<std::vector<Ref>> write_link_annotations(DocState& d,
                                                     const std::vector<std::vector<LinkAnnotation>>& by_page) {
    const bool pretty = d.settings().pretty;
    const bool check = d.check_limits();
    // A long document links by the thousand: each page's bodies are written
    // on the pool (they only read the document), then take their objects in
    // page order, as one writer going through them would have.
    struct PageBodies {
        std::vector<std::string> bodies;
        LimitHit hit = LimitHit::None;
    };
    // Tasks run at the same time, so they use this const view and leave changes to the document to
    // the loop below.
    const DocState& reading = d;
    std::vector<PageBodies> written = run_in_order(by_page.size(), [&](std::size_t page) {
        PageBodies out;
        const float height = reading.page_settings(page).height;
        out.bodies.reserve(by_page[page].size());
        for (const LinkAnnotation& a : by_page[page]) {
            std::string body;
            ObjWriter w(body, pretty, check);
            w.dict_begin();
            w.entry_name("Type", "Annot");
            w.entry_name("Subtype", "Link");
            w.key("Rect");
            // The flip swaps top and bottom, so y1 goes first to keep the lower value in front: on
            // a page 800 high, y from 100 to 120 becomes 680 to 700.
            w.reals({a.rect.x0, height - a.rect.y1, a.rect.x1, height - a.rect.y0});
            if (!a.quads.empty()) {
                w.key("QuadPoints");
                w.array_begin();
                for (const Quad& q : a.quads) {
                    for (const Point& p : q) {
                        w.real(p.x);
                        w.real(height - p.y);
                    }
                }
                w.array_end();
            }
            // No border: the link's content shows where it is.
            w.key("Border");
            w.array_begin();
            for (int i = 0; i < 3; ++i) w.integer(0);
            w.array_end();
            // Printed, as PDF/A asks of every annotation.
            w.entry_int("F", 4);
            if (a.alt) w.key("Contents"), w.text(*a.alt);
            if (a.struct_parent) w.entry_int("StructParent", *a.struct_parent);
            annot_target(w, reading, a.target);
            w.dict_end();
            // Keeps the page's first limit hit, which is reported to the document after the
            // parallel part.
            if (out.hit == LimitHit::None) out.hit = w.limit_hit();
            out.bodies.push_back(std::move(body));
        }
        return out;
    });
    std::vector<std::vector<Ref>> refs(by_page.size());
    for (std::size_t page = 0; page < written.size(); ++page) {
        d.note(written[page].hit);
        refs[page].reserve(written[page].bodies.size());
        for (std::string& body : written[page].bodies) {
            // Reserving here and not in the tasks keeps object numbers independent of which page
            // finishes first.
            const Ref ref = d.reserve_ref();
            d.fill_reserved(ref, std::move(body));
            refs[page].push_back(ref);
        }
    }
    return refs;
}

} // namespace glyve::pdfw
