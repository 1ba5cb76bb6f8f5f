// `hash_value` and the hashes it is built from.

#include <vector>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/closure.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/gradient.hpp"
#include "glyve-library/src/foundations/module.hpp"
#include "glyve-library/src/foundations/plugin.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/symbol.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

namespace {

void process_color_hash(const ProcessColor& color, Sip13Hasher128& h) {
    h.write_u64(static_cast<uint64_t>(color.space));
    for (float c : color_to_components(color)) h.write_f32(c);
}

template <class T>
void optional_hash(const std::optional<T>& v, Sip13Hasher128& h) {
    h.write_u64(v ? 1 : 0);
    if (v) h.write_u64(static_cast<uint64_t>(*v));
}

void optional_str_hash(const std::optional<Str>& v, Sip13Hasher128& h) {
    h.write_u64(v ? 1 : 0);
    if (v) h.write_str(v->view());
}

// The form decides the layout: a Single symbol is its text alone, the others write their variant
// list, and Modified adds its owned flag before that list and its modifiers after it. The same
// variants in another order hash differently.
void symbol_hash(const Symbol& symbol, Sip13Hasher128& h) {
    h.write_u64(static_cast<uint64_t>(symbol.form()));
    if (symbol.form() == SymbolForm::Single) {
        h.write_str(symbol.single_text());
        return;
    }
    if (symbol.form() == SymbolForm::Modified) h.write_u64(symbol.record().owned ? 1 : 0);
    const SymbolVariants variants(symbol);
    h.write_len(variants.size());
    for (std::size_t i = 0; i < variants.size(); ++i) {
        const SymbolVariantView v = variants[i];
        h.write_str(v.modifiers);
        h.write_str(v.value);
        h.write_u64(v.deprecation ? 1 : 0);
        if (v.deprecation) h.write_str(*v.deprecation);
    }
    if (symbol.form() == SymbolForm::Modified) h.write_str(symbol.record().modifiers.view());
}

// Auto 0; else 1, then 0 self or 1 parent.
void relative_to_hash(RelativeTo r, Sip13Hasher128& h) {
    h.write_u64(r == RelativeTo::Auto ? 0 : 1);
    if (r != RelativeTo::Auto) h.write_u64(r == RelativeTo::Self ? 0 : 1);
}

void datetime_hash(const Datetime& d, Sip13Hasher128& h) {
    h.write_u64(static_cast<uint64_t>(d.kind()));
    if (d.has_date()) {
        h.write_u32(static_cast<uint32_t>(d.year()));
        h.write_u8(d.month());
        h.write_u8(d.day());
    }
    if (d.has_time()) {
        h.write_u8(d.hour());
        h.write_u8(d.minute());
        h.write_u8(d.second());
        h.write_u32(d.nanosecond());
    }
}

// Declared ahead because the recursion runs both ways: the two functions below hash their items
// through it, and it hashes nested collections through them.
void item_hash(const Value& item, Sip13Hasher128& h);

// The count goes ahead of the items to fix where the array ends in the stream, whatever is written
// after it. A change here also changes the digests that body_digest caches for nested arrays.
void array_items_hash(const Array& array, Sip13Hasher128& h) {
    h.write_len(array.size());
    for (const Value& item : array) item_hash(item, h);
}

// Entries go in the order the map yields them, without sorting, so the hash depends on that order.
void dict_entries_hash(const Dict& dict, Sip13Hasher128& h) {
    h.write_len(dict.size());
    for (const auto& entry : dict.map()) {
        h.write_str(entry.key.view());
        item_hash(entry.value, h);
    }
}

// Digests a collection body with a hasher of its own, so the result depends on the body alone and
// not on what the outer hasher has taken in. That is what lets the slot keep it for later calls. A
// slot holds one value, so a given slot must go with the same write function each time.
template <class Collection, class Write>
Hash128 body_digest(const Collection& c, const HashSlot128* slot, Write write) {
    auto compute = [&] {
        return grow_stack([&] {
            Sip13Hasher128 fresh;
            write(c, fresh);
            return fresh.finish128();
        });
    };
    return slot ? slot->get_or_compute(compute) : compute();
}

// An item of an array or dictionary: a nested collection by its body's
// cached digest, anything else as itself.
void item_hash(const Value& item, Sip13Hasher128& h) {
    // The digests leave out the kind, so the tag written here is needed: an empty array and an
    // empty dictionary both digest a single zero length and would otherwise be equal. For the
    // array (1, (2, 3)) the outer stream holds length 2, the integer 1, then the Array tag and the
    // digest of length 2 with the integers 2 and 3.
    switch (item.kind()) {
    case ValueKind::Array:
        h.write_u64(static_cast<uint64_t>(ValueKind::Array));
        h.write_hash128(body_digest(item.array(), item.array().hash_slot(), array_items_hash));
        return;
    case ValueKind::Dict:
        h.write_u64(static_cast<uint64_t>(ValueKind::Dict));
        h.write_hash128(body_digest(item.dict(), item.dict().hash_slot(), dict_entries_hash));
        return;
    default: hash_value(item, h);
    }
}

// Leaves out the span of the argument list itself, which args_hash and func_hash write first. The
// spans of each argument and its value take part, so equal arguments from different places in the
// source hash differently.
void args_items_hash(const Args& args, Sip13Hasher128& h) {
    h.write_len(args.items.size());
    for (const Arg& arg : args.items) {
        arg.span.hash(h);
        h.write_u64(arg.name ? 1 : 0);
        if (arg.name) h.write_str(arg.name->view());
        hash_value(arg.value, h);
        arg.value_span.hash(h);
    }
}

void args_hash(const Args& args, Sip13Hasher128& h) {
    args.span.hash(h);
    args_items_hash(args, h);
}

void module_hash(const Module& module, Sip13Hasher128& h) {
    const Str* name = module.name();
    h.write_u64(name ? 1 : 0);
    if (name) h.write_str(name->view());
    const ModuleBody& body = module.body();
    scope_hash(body.scope, h);
    content_hash(body.content, h);
    h.write_u64(body.file ? 1 : 0);
    if (body.file) h.write_u16(body.file->raw());
}

// Writes the value without its kind; hash_value puts the kind in first. None and Auto add nothing
// here, so only that tag tells them apart.
void payload_hash(const Value& v, Sip13Hasher128& h) {
    using K = ValueKind;
    switch (v.kind()) {
    case K::None:
    case K::Auto: return;
    case K::Bool: h.write_bool(v.as_bool()); return;
    case K::Int: h.write_i64(v.as_int()); return;
    case K::Float: h.write_f64(v.as_float()); return;
    case K::Length: v.length().hash(h); return;
    case K::Angle: v.angle().hash(h); return;
    case K::Ratio: v.ratio().hash(h); return;
    case K::Relative: v.relative().hash(h); return;
    case K::Fraction: v.fraction().hash(h); return;
    case K::Color: color_hash(v.color(), h); return;
    case K::Gradient: gradient_hash(v.gradient(), h); return;
    case K::Tiling: tiling_hash(v.tiling(), h); return;
    case K::Symbol: symbol_hash(v.symbol(), h); return;
    case K::Version:
        h.write_len(v.version().size());
        for (uint32_t c : v.version().components()) h.write_u32(c);
        return;
    case K::Str: h.write_str(v.str().view()); return;
    case K::Bytes: h.write_hash128(v.bytes().hash128()); return;
    case K::Label: h.write_u64(v.label().raw()); return;
    case K::Datetime: datetime_hash(v.datetime(), h); return;
    case K::Decimal:
        h.write_len(16);
        v.decimal().hash(h);
        return;
    case K::Duration:
        h.write_i64(v.duration().seconds());
        h.write_u32(static_cast<uint32_t>(v.duration().nanoseconds()));
        return;
    case K::Content: content_hash(v.content(), h); return;
    case K::Styles: styles_hash(v.styles(), h); return;
    // A collection passed to hash_value itself streams its items straight into h and leaves its
    // slot alone; only collections nested in another go through item_hash and the cached digest.
    case K::Array: array_items_hash(v.array(), h); return;
    case K::Dict: dict_entries_hash(v.dict(), h); return;
    // func_hash leaves out the function's own span, so it is added here: as values, the same
    // function with two spans hashes differently.
    case K::Func:
        func_hash(v.func(), h);
        v.func().span().hash(h);
        return;
    case K::Args: args_hash(v.args(), h); return;
    case K::Type:
        // By name, as elements are: an address differs from run to run.
        h.write_str(v.type().long_name);
        h.write_str(v.type().short_name);
        return;
    case K::Module: module_hash(v.module(), h); return;
    case K::Dynamic: v.dynamic().hash(h); return;
    }
}

} // namespace

// Every node of the subtree in pre-order: kind, span, form, the message and
// hints of an error or outermost warning, then a leaf's or error's text or
// an inner node's children. A loop, not recursion: syntax trees nest far
// deeper than values do.
void syntax_node_hash(const SyntaxNode& root, Sip13Hasher128& h) {
    std::vector<const SyntaxNode*> stack{&root};
    while (!stack.empty()) {
        const SyntaxNode& node = *stack.back();
        stack.pop_back();
        h.write_u64(static_cast<uint64_t>(node.kind()));
        node.span().hash(h);
        h.write_u64(static_cast<uint64_t>(node.form()));
        h.write_str(node.message());
        h.write_len(node.hints().size());
        for (const SyntaxHint& hint : node.hints()) {
            h.write_str(hint.text.view());
            h.write_u64(hint.sub_range ? 1 : 0);
            if (hint.sub_range) {
                h.write_u32(hint.sub_range->start);
                h.write_u32(hint.sub_range->end);
            }
        }
        const SyntaxForm form = node.inner_form();
        h.write_u64(static_cast<uint64_t>(form));
        if (form != SyntaxForm::Inner) {
            h.write_str(node.text());
            continue;
        }
        const auto children = node.children();
        // The child count keeps the flat sequence unambiguous: without it, a node's second child
        // and its next sibling would give the same stream.
        h.write_len(children.size());
        // Pushed last to first because the stack gives back the newest entry: children A, B, C are
        // pushed as C, B, A, so A and all its descendants are hashed before B.
        for (std::size_t i = children.size(); i-- > 0;) stack.push_back(&children[i]);
    }
}

// Bindings go in map order. Each value goes through hash_value, so a scope that holds closures or
// modules recurses into their scopes.
void scope_hash(const Scope& scope, Sip13Hasher128& h) {
    h.write_len(scope.size());
    for (const auto& entry : scope.map()) {
        const Binding& b = entry.value;
        h.write_str(entry.key.view());
        hash_value(b.value, h);
        // 0 normal; 1 captured, then 0 by a function or 1 by a context expression.
        h.write_u64(b.kind == BindingKind::Normal ? 0 : 1);
        if (b.kind != BindingKind::Normal) h.write_u64(b.kind == BindingKind::CapturedByContext ? 1 : 0);
        b.span.hash(h);
        optional_hash(b.category, h);
        h.write_u64(b.deprecation ? 1 : 0);
        if (b.deprecation) {
            h.write_str(b.deprecation->message.view());
            optional_str_hash(b.deprecation->until, h);
        }
    }
    h.write_bool(scope.setting);
    optional_hash(scope.category, h);
}

void color_hash(const Color& color, Sip13Hasher128& h) {
    h.write_u64(static_cast<uint64_t>(color.kind()));
    if (!color.is_spot()) {
        process_color_hash(color.process(), h);
        return;
    }
    spot_colorant_hash_fields(color.colorant(), h);
    color.tint().hash(h);
}

// Shared by spot colours and by gradients that mix in a spot space, so a change here moves both
// hashes.
void spot_colorant_hash_fields(const SpotColorant& colorant, Sip13Hasher128& h) {
    // An optional name: presence, then the kind (All 0, Custom 1), then the text.
    const bool named = colorant.name_kind() != SpotNameKind::None;
    h.write_bool(named);
    if (named) h.write_u64(colorant.name_kind() == SpotNameKind::All ? 0 : 1);
    if (colorant.name_kind() == SpotNameKind::Custom) h.write_str(colorant.name().view());
    process_color_hash(colorant.fallback(), h);
}

void gradient_hash(const Gradient& gradient, Sip13Hasher128& h) {
    const GradientBody& g = gradient.body();
    h.write_u64(static_cast<uint64_t>(gradient.kind()));
    h.write_len(g.stops.size());
    for (const GradientStop& stop : g.stops) {
        color_hash(stop.color, h);
        stop.offset.hash(h);
    }
    // Only the geometry the kind uses goes in: values left in the radial fields of a linear
    // gradient do not change its hash.
    switch (gradient.kind()) {
    case GradientKind::Linear: g.angle.hash(h); break;
    case GradientKind::Radial:
        g.center.x.hash(h);
        g.center.y.hash(h);
        g.radius.hash(h);
        g.focal_center.x.hash(h);
        g.focal_center.y.hash(h);
        g.focal_radius.hash(h);
        break;
    case GradientKind::Conic:
        g.angle.hash(h);
        g.center.x.hash(h);
        g.center.y.hash(h);
        break;
    }
    h.write_u64(g.space.is_spot() ? 1 : 0);
    if (g.space.is_spot()) spot_colorant_hash_fields(*g.space.colorant, h);
    else h.write_u64(static_cast<uint64_t>(g.space.space));
    relative_to_hash(g.relative, h);
    h.write_bool(g.anti_alias);
}

// The frame goes in as its own digest; the lengths and placement around it are written field by
// field.
void tiling_hash(const Tiling& tiling, Sip13Hasher128& h) {
    const TilingBody& t = tiling.body();
    h.write_hash128(frame_hash128(t.frame));
    t.size.width.hash(h);
    t.size.height.hash(h);
    t.spacing.x.hash(h);
    t.spacing.y.hash(h);
    t.offset.x.hash(h);
    t.offset.y.hash(h);
    relative_to_hash(t.relative, h);
}

// The digest is kept in the closure, so nothing it covers may change after the first call.
// Captured values and defaults take part beside the syntax, so the same source text with other
// captured values gives another digest.
Hash128 closure_hash128(const Closure& closure) {
    return closure.hash.get_or_compute([&] {
        Sip13Hasher128 h;
        h.write_u64(static_cast<uint64_t>(closure.origin));
        syntax_node_hash(closure.node, h);
        h.write_len(closure.defaults.size());
        for (const Value& v : closure.defaults) hash_value(v, h);
        scope_hash(closure.captured, h);
        h.write_len(closure.num_pos_params);
        return h.finish128();
    });
}

// Hashes which function this is, without the span of func itself; payload_hash adds that for
// values.
void func_hash(const Func& func, Sip13Hasher128& h) {
    h.write_u64(static_cast<uint64_t>(func.kind()));
    switch (func.kind()) {
    case FuncKind::Native: {
        // By names, as elements are: an address differs from run to run.
        const NativeFunc& native = func.as_native();
        h.write_str(native.qualified_name);
        h.write_str(native.name);
        h.write_str(native.definition_path);
        return;
    }
    case FuncKind::Element: element_identity_hash(func.as_element(), h); return;
    case FuncKind::Closure: h.write_hash128(closure_hash128(func_as_closure(func))); return;
    case FuncKind::Plugin: {
        const PluginFuncBody& p = func_as_plugin(func);
        h.write_hash128(p.plugin->module.hash128());
        h.write_str(p.name.view());
        return;
    }
    case FuncKind::With: {
        const WithBody& w = func_as_with(func);
        // A With may wrap another With, one call deeper per layer: f.with(1).with(2) descends
        // twice before it reaches f, so each layer checks the stack.
        grow_stack([&] { func_hash(w.inner, h); });
        // The recursive call leaves out the inner function's span, so it is written here, followed
        // by the same stream args_hash would write.
        w.inner.span().hash(h);
        w.args.span.hash(h);
        args_items_hash(w.args, h);
        return;
    }
    }
}

// The tag goes in before the payload, so the integer 1 and the float 1.0 give the hasher different
// input.
void hash_value(const Value& value, Sip13Hasher128& h) {
    h.write_u64(static_cast<uint64_t>(value.kind()));
    switch (value.kind()) {
    case ValueKind::Content:
    case ValueKind::Styles:
    case ValueKind::Array:
    case ValueKind::Dict:
    case ValueKind::Func:
    case ValueKind::Args:
    case ValueKind::Module:
    case ValueKind::Dynamic:
        // These nest further values: each level checks the stack first.
        grow_stack([&] { payload_hash(value, h); });
        return;
    // The remaining kinds are hashed without a stack check here. A new kind that can hold values
    // belongs in the list above, or deep nesting could use up the stack.
    default: payload_hash(value, h);
    }
}

// Runs hash_value in a fresh hasher. For an array this is not the digest body_digest caches, which
// lacks the kind tag.
Hash128 hash_value128(const Value& value) {
    Sip13Hasher128 h;
    hash_value(value, h);
    return h.finish128();
}

} // namespace glyve
