/*
 * Turns export targets into markup strings and back, and keeps the current target as a style
 * property of a hidden element. The element's set rule writes the property as field 0, and
 * `target_of_styles` reads it back for the field accessors and for the contextual function
 * `target()`. An instance may also store its own target, which goes before the chain. Field id 0
 * ties the parts together: the property, the chain read, the name lookup and the position in the
 * field table must agree on it.
 */
#include "glyve-library/src/foundations/target.hpp"

#include <array>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/introspection/context.hpp"

namespace glyve {

namespace {

// The cast and its description both walk this list, so a target left out of it would neither cast
// nor be named in error messages. The order is the one in which the messages name the values:
// "paged", "html", "bundle".
constexpr std::array<Target, 3> kTargets = {Target::Paged, Target::Html, Target::Bundle};

constexpr std::string_view target_docs(Target target) noexcept {
    switch (target) {
    case Target::Paged: return "The target that is used for paged, fully laid-out content.";
    case Target::Html: return "The target that is used for HTML export.";
    case Target::Bundle: return "The target that is used for bundle export: several documents and assets from one project.";
    }
    // Reached only for a byte that is none of the three enumerators.
    return "";
}

// Case-sensitive: the text forms are lower case and nothing else names a
// target.
std::optional<Target> target_from_text(std::string_view text) noexcept {
    for (Target t : kTargets) {
        if (target_text(t) == text) return t;
    }
    return std::nullopt;
}

} // namespace

Value target_into_value(Target target) { return Value(target_text(target)); }

// Applies the same two tests as `from_value`, so the two agree on which values cast. The kind is
// checked first: a symbol whose text is "html" is refused.
bool Cast<Target>::castable(const Value& v) {
    return v.is(ValueKind::Str) && target_from_text(v.str().view()).has_value();
}
// A string of another text, such as "HTML", falls through to the same error as a value of another
// kind; `cast_info_error` words it from the accepted values and the one given.
HintedResult<Target> Cast<Target>::from_value(Value v) {
    if (v.is(ValueKind::Str)) {
        if (std::optional<Target> t = target_from_text(v.str().view())) return *t;
    }
    return err(cast_info_error(info(), v));
}
// Starts from the first target and adds the others one by one, hence the loop from 1.
CastInfo Cast<Target>::info() {
    CastInfo out = CastInfo::of_value(target_into_value(kTargets[0]), target_docs(kTargets[0]));
    for (std::size_t i = 1; i < kTargets.size(); ++i) {
        out = cast_info_add(std::move(out), CastInfo::of_value(target_into_value(kTargets[i]), target_docs(kTargets[i])));
    }
    return out;
}

void property_debug(DebugFormatter& f, Target target) { f.write(target_debug_name(target)); }
// Hashes the enumerator's number, so renumbering `Target` changes the hashes of styles.
void property_hash(Sip13Hasher128& h, Target target) { h.write_u8(static_cast<uint8_t>(target)); }

SourceResult<std::optional<Target>> target_args_take(Args& args) { return args_named<Target>(args, "target"); }

Target target_of_styles(const StyleChain& chain) {
    return style_get<Target>(chain, TargetElem::kElement, 0, Target::Paged);
}

namespace {

// The target held by the instance itself, nullopt when its byte is the unset mark. The accessors
// below start from it and differ in what they do when it is empty.
std::optional<Target> stored(const Content& c) { return content_fields<TargetElem>(c).get(); }

// The field's accessors. Reads from the chain fall back to paged, so that
// every reader sees a target.
CastInfo field_input() { return Cast<Target>::info(); }
Value field_default() { return target_into_value(Target::Paged); }
bool field_has(const Content& c) { return stored(c).has_value(); }
std::optional<Value> field_get(const Content& c) {
    const std::optional<Target> t = stored(c);
    if (!t) return std::nullopt;
    return target_into_value(*t);
}
// The instance's own target wins over the chain: under an html chain an unset element gives
// "html", one holding bundle gives "bundle". The result is never empty.
std::optional<Value> field_get_with_styles(const Content& c, const StyleChain& chain) {
    const std::optional<Target> t = stored(c);
    return target_into_value(t ? *t : target_of_styles(chain));
}
std::optional<Value> field_get_from_styles(const StyleChain& chain) { return target_into_value(target_of_styles(chain)); }
// Fixes the target an unset element would read from the chain, paged if the chain has none. An
// element that already holds one returns early, before mutable access is asked for.
void field_materialize(Content& c, const StyleChain& chain) {
    if (stored(c)) return;
    content_fields_mut<TargetElem>(c).set(target_of_styles(chain));
}
// Compares what is stored, not what would be read: an unset element differs from one storing
// paged, though both read as paged under an empty chain.
bool field_eq(const Content& a, const Content& b) { return stored(a) == stored(b); }

constexpr ElementField target_field() {
    ElementField f;
    f.name = "target";
    f.docs = "The compilation target.";
    f.definition_path = __FILE__;
    f.qualified_name = "TargetElem::target";
    f.settable = true;
    f.input = &field_input;
    f.default_value = &field_default;
    f.has = &field_has;
    f.get = &field_get;
    f.get_with_styles = &field_get_with_styles;
    f.get_from_styles = &field_get_from_styles;
    f.materialize = &field_materialize;
    f.eq = &field_eq;
    return f;
}

// Leaving the argument out is no error; the element is then built unset. A failed cast returns
// before any content is made.
SourceResult<Content> target_construct(Engine&, Args& args) {
    const std::optional<Target> target = TRY(target_args_take(args));
    TargetElem::Fields fields;
    fields.set(target);
    return content_new<TargetElem>(fields);
}

SourceResult<Styles> target_set(Engine&, Args& args) {
    Styles styles;
    const std::optional<Target> target = TRY(target_args_take(args));
    // Without a `target` argument the list stays empty, so an outer target remains visible. The
    // property carries the span of the whole argument list.
    if (target) styles.push_back(StyleEntry(Property{&TargetElem::kElement, 0, PropertyValue::of(*target), args.span}));
    return styles;
}

void target_debug(const Content& c, DebugFormatter& f) {
    auto s = f.struct_("TargetElem");
    s.field("target", [&] {
        const std::optional<Target> t = stored(c);
        if (!t) {
            f.write("None");
            return;
        }
        f.tuple("Some").entry([&] { f.write(target_debug_name(*t)); }).finish();
    });
    s.finish();
}

} // namespace

// Written by hand rather than from a field list: the one field keeps its
// target in a byte and reads the chain when unset.
template <>
struct ElementImpl<TargetElem> {
    // The position in this table is the field id, so the entry must stay at 0.
    static constexpr ElementField kTable[] = {target_field()};
    static constexpr std::span<const ElementField> fields() { return std::span<const ElementField>(kTable); }
    static std::optional<uint8_t> field_id(std::string_view name) {
        if (name == "target") return uint8_t{0};
        return std::nullopt;
    }
    // Writes whether a target is present before its byte. Unset gives just 0, paged gives 1 and
    // then byte 0, so the two feed different input to the hasher, in line with `field_eq`.
    static Hash128 hash(const Content& c) {
        Sip13Hasher128 h;
        const std::optional<Target> t = stored(c);
        h.write_u64(t ? 1 : 0);
        if (t) h.write_u8(static_cast<uint8_t>(*t));
        return h.finish128();
    }
};

constinit const Element TargetElem::kElement = element_descriptor<TargetElem>({
    .name = "target",
    .title = "Target",
    .docs = "This element exists solely to host the `target` style chain field. It is never constructed and not "
            "visible to users.",
    .definition_path = __FILE__,
    .type_name = "TargetElem",
    .construct = &target_construct,
    .set = &target_set,
    .debug = &target_debug,
});

// ---------------------------------------------------------------------------
// `target()`: the target of the styles the call sees. Outside a context
// there are none to read, so the call fails rather than guessing paged.

namespace {

// Takes no arguments, and leftover ones are reported before the context is looked at. An error
// from the context is placed at the call's argument span.
SourceResult<Value> target_native_wrapper(Engine&, Tracked<Context> context, Args& args) {
    TRY(args_finish(args));
    HintedResult<StyleChain> styles = context_styles(context);
    if (!styles) return err(hinted_error_at(args.span, std::move(styles).error()));
    return target_into_value(target_of_styles(styles.value()));
}

CastInfo target_native_returns() { return Cast<Target>::info(); }

constinit const NativeFunc kTargetNative{
    .name = "target",
    .title = "Target",
    .docs = "Returns the current export target.\n\nThis function returns either \"paged\" (for PDF, PNG, and SVG "
            "export), \"html\" (for HTML export) or \"bundle\" (for bundle export).",
    .qualified_name = "target",
    .definition_path = "glyve-library/src/foundations/target.cpp",
    .contextual = true,
    .wrapper = &target_native_wrapper,
    .build_returns = &target_native_returns,
};

} // namespace

const NativeFunc& target_native() { return kTargetNative; }

} // namespace glyve
