/*
 * Defines the `layout` function and the element it yields. Both entry points, the function's
 * wrapper and the element's constructor, only store the callback in a `LayoutElem`; nothing here
 * runs it. The two static descriptors tie names, docs and callbacks together.
 */
#include "glyve-library/src/layout/layout.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/introspection/context_elem.hpp"

namespace glyve {

GLYVE_ELEMENT_IMPL(LayoutElem, GLYVE_LAYOUT_FIELDS)

namespace {

// Takes `func` and leaves the other arguments where they are, while `layout_wrapper` also finishes
// the list itself.
SourceResult<Content> layout_elem_construct(Engine&, Args& args) {
    Func func = TRY(args_expect<Func>(args, "func"));
    return content_new<LayoutElem>({std::move(func)});
}

// A non-null answer marks the element as locatable.
const void* layout_elem_capability(CapabilityId id) {
    return id == capability_id<Locatable>() ? &kCapabilityMarker : nullptr;
}

SourceResult<Value> layout_wrapper(Engine&, Tracked<Context>, Args& args) {
    // The span of the call goes onto the element, so a later message about it can point at the
    // place where `layout` was called.
    const Span span = args.span;
    Func func = TRY(args_expect<Func>(args, "func"));
    // A leftover argument fails here, before an element exists.
    TRY(args_finish(args));
    return Value(content_new<LayoutElem>({std::move(func)}, span));
}

// The list allocates, so it cannot sit in the `constinit` descriptor, which holds a pointer to
// this builder instead.
std::vector<ParamInfo> layout_params() {
    return {param_positional("func", "A function to call with the outer container's size. Its return value is "
                                     "displayed in the document. The size is a dictionary with the keys `width` "
                                     "and `height`, both lengths. The function is called once for each time the "
                                     "returned content is laid out.",
                             CastInfo::of_kind(ValueKind::Func))};
}
CastInfo layout_returns() { return CastInfo::of_kind(ValueKind::Content); }

constinit const NativeFunc kLayout{
    .name = "layout",
    .title = "Layout",
    .docs = "Provides access to the current outer container's (or page's, if none) dimensions (width and "
            "height).",
    .definition_path = __FILE__,
    .wrapper = &layout_wrapper,
    .build_params = &layout_params,
    .build_returns = &layout_returns,
};

} // namespace

constinit const Element LayoutElem::kElement = element_descriptor<LayoutElem>({
    .name = "layout",
    .title = "Layout",
    .docs = "Executes a `layout` call.",
    .definition_path = __FILE__,
    .type_name = "LayoutElem",
    .construct = &layout_elem_construct,
    .capability = &layout_elem_capability,
});

// The descriptor has static storage, so the reference stays valid for the whole run.
const NativeFunc& layout_native() { return kLayout; }

} // namespace glyve
