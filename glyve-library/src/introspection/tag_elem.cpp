/*
 * Builds the content node that carries a `Tag` and supplies the callbacks its descriptor
 * `kElement` points to. `tag_elem_new` wraps the tag, and the callbacks read it back through
 * `content_fields<TagElem>`. The tag's kind then decides which of its fields count for equality,
 * debug output and location.
 */
#include "glyve-library/src/introspection/tag_elem.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/location.hpp"

namespace glyve {

#define GLYVE_TAG_TABLE(F)
GLYVE_ELEMENT_IMPL(TagElem, GLYVE_TAG_TABLE)

namespace {

// The marker's address means yes and null means no; `LabelTransparent` is the one capability
// answered with yes.
const void* tag_capability(CapabilityId id) {
    if (id == capability_id<LabelTransparent>()) return &kCapabilityMarker;
    return nullptr;
}

Hash128 tag_hash(const Content& c) {
    Sip13Hasher128 h;
    tag_hash(content_fields<TagElem>(c).tag, h);
    return h.finish128();
}

// Compares just the fields that belong to the shared kind, so `element` is dereferenced for start
// tags alone. Two starts with equal content still differ when `introspectable` or `tagged`
// differs.
bool tag_eq(const Content& a, const Content& b) {
    const Tag& x = content_fields<TagElem>(a).tag;
    const Tag& y = content_fields<TagElem>(b).tag;
    if (x.kind != y.kind) return false;
    if (x.kind == Tag::Kind::Start)
        return content_eq(*x.element, *y.element) && x.introspectable == y.introspectable && x.tagged == y.tagged;
    return x.location == y.location && x.key == y.key;
}

void tag_debug(const Content& c, DebugFormatter& f) {
    const Tag& tag = content_fields<TagElem>(c).tag;
    auto s = f.struct_("TagElem");
    s.field("tag", [&] {
        if (tag.kind == Tag::Kind::Start) {
            auto t = f.tuple("Start");
            t.entry([&] { debug_content(*tag.element, f); });
            t.finish();
        } else {
            auto t = f.tuple("End");
            t.entry([&] { debug_value(location_value(tag.location), f); });
            t.finish();
        }
    });
    s.finish();
}

} // namespace

constinit const Element TagElem::kElement = internal_element_descriptor<TagElem>({
    .name = "tag",
    .title = "Tag",
    .docs = "Holds a tag for a locatable element that was realized.",
    .definition_path = __FILE__,
    .type_name = "TagElem",
    .capability = &tag_capability,
    .hash = &tag_hash,
    .debug = &tag_debug,
    .eq = &tag_eq,
});

Content tag_elem_new(Tag tag) {
    Content c = content_new<TagElem>({std::move(tag)});
    // Entry 0 of `lifecycle` is what marks the element as prepared.
    content_header_mut(c).lifecycle.insert(0);
    return c;
}

Location tag_location(const Tag& tag) {
    return tag.kind == Tag::Kind::Start ? tag.element->header().location : tag.location;
}

} // namespace glyve
