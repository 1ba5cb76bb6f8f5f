/*
 * Defines the stack element: reading its arguments, turning set rules into style entries, and
 * hashing, comparing and reading back its children and spacing. The constructor and the set rule
 * share one reader for the direction and the spacing; the constructor then casts the positional
 * arguments into children. The spacing has two optional layers, the outer for unset and the inner
 * for none, and the functions here that take a `StackSpacing` see the inner one only.
 */
#include "glyve-library/src/layout/stack.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/layout/spacing.hpp"

namespace glyve {

// The length and each child's kind go in before the payload, so that different lists do not feed
// the same words. A 5pt spacing followed by a block feeds 2, then 0 and the spacing's words, then
// 2 and the content's hash.
void field_hash(Sip13Hasher128& h, const StackChildren& v) {
    h.write_len(v.size());
    for (const StackChild& c : v) {
        h.write_u8(static_cast<uint8_t>(c.kind));
        if (c.kind == StackChild::Kind::Block) content_hash(*c.block, h);
        else field_hash(h, c.spacing);
    }
}

bool field_eq(const StackChildren& a, const StackChildren& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Kinds must match before the payloads are compared, since `block` is set only for block
        // children and is dereferenced below.
        if (a[i].kind != b[i].kind) return false;
        if (a[i].kind == StackChild::Kind::Block ? !content_eq(*a[i].block, *b[i].block)
                                                  : !(a[i].spacing == b[i].spacing)) {
            return false;
        }
    }
    return true;
}

// Spacings come back in their simplest form, so a child held as 0% + 5pt reads as the length 5pt.
Value field_into_value(const StackChildren& v) {
    Array items;
    items.reserve(v.size());
    for (const StackChild& c : v) {
        items.push_back(c.kind == StackChild::Kind::Block ? Value(*c.block) : spacing_into_value(c.spacing));
    }
    return Value::from_array(std::move(items));
}

Value field_into_value(const StackSpacing& v) { return v ? spacing_into_value(*v) : Value::none(); }

void property_debug(DebugFormatter& f, const StackSpacing& v) {
    if (!v) {
        f.write("None");
        return;
    }
    auto t = f.tuple("Some");
    t.entry([&] { debug_spacing(*v, f); });
    t.finish();
}
// None feeds a single 0; 2fr feeds 1 for presence, 1 for the fraction kind and then 2.0.
void property_hash(Sip13Hasher128& h, const StackSpacing& v) {
    h.write_u64(v ? 1 : 0);
    if (v) field_hash(h, *v);
}

template <>
struct FieldInput<StackSpacing> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::Relative), CastInfo::of_kind(ValueKind::Fraction),
                                CastInfo::of_kind(ValueKind::None)});
    }
};
template <>
struct FieldInput<StackChildren> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::Relative), CastInfo::of_kind(ValueKind::Fraction),
                                CastInfo::of_kind(ValueKind::Content)});
    }
};

template <>
struct FieldStyle<&StackElem::Fields::dir> {
    static constexpr bool kEnabled = true;
    // The ids 0 and 1 here are repeated as literals in `stack_set` and must stay in step with it.
    static constexpr uint8_t kId = 0;
    static constexpr bool kFolded = false;
    static Dir default_value() { return Dir::Ttb; }
};
template <>
struct FieldStyle<&StackElem::Fields::spacing> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = 1;
    static constexpr bool kFolded = false;
    static StackSpacing default_value() { return StackSpacing(); }
};

GLYVE_ELEMENT_IMPL(StackElem, GLYVE_STACK_FIELDS)

namespace {

// The input descriptions name only the relative kind, but a bare length or ratio counts as one
// too.
bool stack_is_rel(const Value& v) {
    return v.is(ValueKind::Length) || v.is(ValueKind::Ratio) || v.is(ValueKind::Relative);
}

// The kind is tested before the cast so that a wrong value gets an error naming none as well; the
// message of `cast_spacing` would leave it out. The value is moved only in the branch that
// returns, so it is still whole for the error.
HintedResult<StackSpacing> stack_cast_spacing(Value v) {
    if (v.is(ValueKind::None)) return StackSpacing();
    if (stack_is_rel(v) || v.is(ValueKind::Fraction)) return StackSpacing(TRY(cast_spacing(std::move(v))));
    return err(cast_info_error(FieldInput<StackSpacing>::input(), v));
}

// Spacing kinds are tried first, and what remains becomes a block if it can be cast to content.
HintedResult<StackChild> stack_cast_child(Value v) {
    if (stack_is_rel(v) || v.is(ValueKind::Fraction)) return StackChild::of_spacing(TRY(cast_spacing(std::move(v))));
    if (Cast<Content>::castable(v)) return StackChild::of_block(TRY(Cast<Content>::from_value(std::move(v))));
    return err(cast_info_error(FieldInput<StackChildren>::input(), v));
}

struct StackSettable {
    std::optional<Dir> dir;
    // `spacing: none` sets the outer optional and leaves the inner one empty; an absent argument
    // leaves the outer one empty.
    std::optional<StackSpacing> spacing;
};

// The direction is read first, so when both arguments are bad its error is the one returned.
SourceResult<StackSettable> stack_read_settable(Args& args) {
    StackSettable s;
    s.dir = TRY(args_named_dir(args));
    s.spacing = TRY(args_named_with<StackSpacing>(args, "spacing", stack_cast_spacing));
    return s;
}

// A bad named argument ends the call before any child is looked at.
SourceResult<Content> stack_construct(Engine&, Args& args) {
    StackSettable s = TRY(stack_read_settable(args));
    // Every positional argument is a child; all failures are reported.
    CowVec<Arg> taken = detail::args_take_positional(args);
    StackChildren children;
    children.reserve(taken.size());
    Diagnostics errors;
    // Values are moved out of the list, which needs mutable access to it. The span is a separate
    // member and can still be read once the value is gone.
    for (Arg& item : taken.make_mut()) {
        HintedResult<StackChild> child = stack_cast_child(std::move(item.value));
        if (child) children.push_back(std::move(child).value());
        else diagnostics_extend(errors, detail::args_cast_error(item.value_span, std::move(child).error()));
    }
    // One bad child is enough to drop the good ones: with two bad arguments out of three, two
    // errors come back and no stack.
    if (!errors.empty()) return err(std::move(errors));
    return content_new<StackElem>({s.dir, std::move(s.spacing), std::move(children)});
}

SourceResult<Styles> stack_set(Engine&, Args& args) {
    StackSettable s = TRY(stack_read_settable(args));
    Styles out;
    if (s.dir) style_push<Dir>(out, StackElem::kElement, 0, *s.dir);
    // The dereference strips the outer optional only, so `spacing: none` writes an entry holding
    // none, while an absent argument writes no entry.
    if (s.spacing) style_push<StackSpacing>(out, StackElem::kElement, 1, std::move(*s.spacing));
    return out;
}

} // namespace

// Unlike vertical spacing, the stack names no hash function of its own: all its stored fields
// stand in the field table.
constinit const Element StackElem::kElement = element_descriptor<StackElem>({
    .name = "stack",
    .title = "Stack",
    .docs = "Arranges content and spacing horizontally or vertically.\n\nThe stack places a list of items along an "
            "axis, with optional spacing between each item.",
    .definition_path = __FILE__,
    .type_name = "StackElem",
    .construct = &stack_construct,
    .set = &stack_set,
});

} // namespace glyve
