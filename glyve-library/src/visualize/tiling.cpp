/*
 * Builds a tiling value from the arguments of a `tiling` call. The cast functions turn each named
 * argument into a typed value, the constructor rejects bad lengths, and the body is then laid out
 * into a frame. The frame's final size fixes the tile step, so the offset can be resolved only
 * after layout. The result is a counted record holding the frame and its geometry. The parameter
 * list and the constant function record at the end describe the same constructor to callers, and
 * share the accepted values of `relative` with its cast.
 */
#include "glyve-library/src/visualize/tiling.hpp"

#include <cmath>
#include <vector>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/src/routines.hpp"

namespace glyve {

namespace {

// Two values as an array (pushed one by one: the list constructor trips a
// false array-bounds warning of the optimiser).
Value tiling_pair(Value a, Value b) {
    Array out;
    out.push_back(std::move(a));
    out.push_back(std::move(b));
    return Value::from_array(std::move(out));
}

Diagnostics error_at(Span span, std::string_view message) {
    return hinted_error_at(span, hinted_from_message(message));
}

// Used both for the cast error and for the parameter description, so the two name the same
// accepted values.
CastInfo relative_info() {
    return cast_info_union({CastInfo::of_value(Value(std::string_view("self")), "Relative to itself (its own bounding box)."),
                            CastInfo::of_value(Value(std::string_view("parent")),
                                               "Relative to its parent (the parent's bounding box)."),
                            CastInfo::of_kind(ValueKind::Auto)});
}

HintedResult<RelativeTo> cast_relative(Value v) {
    if (v.is(ValueKind::Auto)) return RelativeTo::Auto;
    if (v.is(ValueKind::Str)) {
        if (v.str().view() == "self") return RelativeTo::Self;
        if (v.str().view() == "parent") return RelativeTo::Parent;
    }
    // Reached by values of other kinds and also by any string except the two above.
    return err(cast_info_error(relative_info(), v));
}

// A failed cast is an error, while an empty optional means auto. The caller therefore treats an
// explicit auto like a missing size.
HintedResult<std::optional<Axes<Length>>> cast_tile_size(Value v) {
    if (v.is(ValueKind::Auto)) return std::optional<Axes<Length>>();
    // Refusing other kinds here lets the message offer auto beside array.
    if (!v.is(ValueKind::Array)) {
        return err(cast_info_error(cast_info_union({CastInfo::of_kind(ValueKind::Auto), CastInfo::of_kind(ValueKind::Array)}), v));
    }
    Axes<Length> size = TRY(cast_axes_length(std::move(v)));
    return std::optional<Axes<Length>>(size);
}

bool finite(Abs a) { return std::isfinite(a.to_raw()); }

// a + r × (S + G): a relative offset is a fraction of one tile step.
Abs resolve_offset(RelAbs offset, Abs size, Abs spacing) {
    // With a tile of 40, a spacing of -10 and an offset of 25% + 2, the step is 30 and the result
    // is 7.5 + 2 = 9.5.
    const double step = size.to_raw() + spacing.to_raw();
    double product = offset.rel.get() * step;
    // Finite factors can still overflow, and zero times an infinite step is NaN. In both cases the
    // relative part is dropped and the absolute part stays.
    if (!std::isfinite(product)) product = 0.0;
    return Abs::from_raw(offset.abs.to_raw() + product); // a NaN sum counts as 0
}

SourceResult<Value> tiling_construct(Engine& engine, Tracked<Context>, Args& args) {
    // The outer optional tells whether the argument was given, the inner one whether it was
    // something other than auto. The span is kept so that an error can point at the argument.
    const std::optional<Spanned<std::optional<Axes<Length>>>> size_arg =
        TRY(args_named_spanned_with<std::optional<Axes<Length>>>(args, "size", &cast_tile_size));
    const std::optional<Spanned<Axes<Length>>> spacing_arg =
        TRY(args_named_spanned_with<Axes<Length>>(args, "spacing", &cast_axes_length));
    const std::optional<Spanned<Axes<Rel>>> offset_arg =
        TRY(args_named_spanned_with<Axes<Rel>>(args, "offset", &cast_axes_rel));
    const RelativeTo relative = TRY(args_named_relative(args));
    const Content body = TRY(args_expect_content(args, "body"));
    TRY(args_finish(args));

    // The tile size when one was given; zero (and unused) otherwise.
    const bool sized = size_arg && size_arg->value.has_value();
    Size tile{};
    if (sized) {
        const Axes<Length>& given = *size_arg->value;
        // Only the absolute parts are copied below, so a size such as 1em + 10pt is refused
        // instead of silently losing its em part.
        if (!given.x.em.is_zero() || !given.y.em.is_zero()) {
            return err(error_at(size_arg->span, "tile size must be absolute"));
        }
        tile = Size{given.x.abs, given.y.abs};
        // One bad axis is enough to fail. NaN is caught here too, because it is not finite.
        if (tile.width.is_zero() || tile.height.is_zero() || !finite(tile.width) || !finite(tile.height)) {
            return err(error_at(size_arg->span, "tile size must be non-zero and non-infinite"));
        }
    }
    // A missing spacing means no gap. Zero would pass the checks below, so they run only for a
    // given value.
    const Axes<Length> spacing = spacing_arg ? spacing_arg->value : Axes<Length>{};
    if (spacing_arg) {
        if (!spacing.x.em.is_zero() || !spacing.y.em.is_zero()) {
            return err(error_at(spacing_arg->span, "tile spacing must be absolute"));
        }
        // Zero and negative gaps are accepted; a negative one shortens the tile step.
        if (!finite(spacing.x.abs) || !finite(spacing.y.abs)) {
            return err(error_at(spacing_arg->span, "tile spacing must be finite"));
        }
    }
    const Axes<Rel> offset = offset_arg ? offset_arg->value : Axes<Rel>{};
    if (offset_arg) {
        // An offset axis is a ratio plus a length, and only the length can carry an em part.
        if (!offset.x.abs.em.is_zero() || !offset.y.abs.em.is_zero()) {
            return err(error_at(offset_arg->span, "tile offset must not be font-relative"));
        }
        if (!std::isfinite(offset.x.rel.get()) || !std::isfinite(offset.y.rel.get()) || !finite(offset.x.abs.abs) ||
            !finite(offset.y.abs.abs)) {
            return err(error_at(offset_arg->span, "tile offset must be finite"));
        }
    }

    const Routines& routines = engine.routines();
    // The routine is a pointer that may be null. Testing it after the argument checks means that a
    // bad argument is still reported when layout is unavailable.
    if (!routines.layout_frame) return native_not_available("layout", args);
    // The library's default styles alone: the styles where `tiling` is
    // called do not reach the tile.
    const StyleChain styles(engine.library->styles, nullptr);
    Locator locator = locator_root();
    const Size region_size = sized ? tile : Size{Abs::from_raw(INFINITY), Abs::from_raw(INFINITY)};
    Frame frame = TRY(routines.layout_frame(engine, body, locator, styles, LayoutRegion{region_size, {false, false}}));
    // A body that came out smaller or larger than the request does not change the tile: the given
    // size replaces the frame's own.
    if (sized) frame.size = tile;
    // A given size was already checked to be non-zero, so this fires only for a size taken from
    // the body, which is why the hint suggests setting one.
    if (frame.size.width.is_zero() || frame.size.height.is_zero()) {
        HintedString message = hinted_from_message("tile size must be non-zero");
        message.push_back(Str("try setting the size manually"));
        return err(hinted_error_at(args.span, std::move(message)));
    }

    // The em parts are known to be zero here, so no font-relative length is left to resolve.
    const Axes<RelAbs> resolved = resolve_rel_axes(styles, offset);
    IntrusivePtr<TilingBody> record = make_counted<TilingBody>();
    record->size = frame.size;
    record->spacing = Axes<Abs>{spacing.x.abs, spacing.y.abs};
    record->offset = Axes<Abs>{resolve_offset(resolved.x, frame.size.width, spacing.x.abs),
                               resolve_offset(resolved.y, frame.size.height, spacing.y.abs)};
    record->relative = relative;
    // The frame is moved last because the size and both offsets above still read `frame.size`.
    record->frame = std::move(frame);
    return Value(Tiling(std::move(record)));
}

Value auto_value() { return Value::auto_(); }
Value zero_pair() { return tiling_pair(Value(Length{}), Value(Length{})); }
// The offset defaults to relative zeros, not plain lengths, because its axes accept ratios.
Value zero_rel_pair() { return tiling_pair(Value(Rel{}), Value(Rel{})); }

// The names must match the strings that `tiling_construct` reads, since the two lists are written
// separately.
std::vector<ParamInfo> tiling_params() {
    return {param_named("size", "The bounding box of each tile; auto takes the size of the laid-out body.",
                        cast_info_union({CastInfo::of_kind(ValueKind::Auto), CastInfo::of_kind(ValueKind::Array)}),
                        &auto_value),
            param_named("spacing", "The spacing between tiles; negative spacings make the tiles overlap.",
                        CastInfo::of_kind(ValueKind::Array), &zero_pair),
            param_named("offset", "The shift of the whole tile grid; relative parts are fractions of one tile step.",
                        CastInfo::of_kind(ValueKind::Array), &zero_rel_pair),
            param_named("relative",
                        "The box the tiles are aligned to: the shape itself (`{\"self\"}`), or its parent "
                        "(`{\"parent\"}`); auto means the shape, except on text, where the closest ancestor "
                        "container counts.",
                        relative_info(), &auto_value),
            param_positional("body", "The content of each tile.", CastInfo::of_kind(ValueKind::Content))};
}
CastInfo tiling_returns() { return CastInfo::of_kind(ValueKind::Tiling); }

// Constant initialisation makes the record usable from other static initialisers, whatever their
// order.
constinit const NativeFunc kTilingConstruct{
    .name = "tiling",
    .title = "Construct",
    .docs = "Creates a tiling: content laid out once into a tile, repeated in a grid over the painted area.",
    .qualified_name = "Tiling::construct",
    .definition_path = "glyve-library/src/visualize/tiling",
    .wrapper = &tiling_construct,
    .build_params = &tiling_params,
    .build_returns = &tiling_returns,
};

} // namespace

// A missing argument and an explicit auto give the same result, so callers cannot tell them apart.
// A failed cast is passed on as an error.
SourceResult<RelativeTo> args_named_relative(Args& args) {
    return TRY(args_named_with<RelativeTo>(args, "relative", &cast_relative)).value_or(RelativeTo::Auto);
}

// The inverse of `cast_relative`: casting the returned value gives the same placement back.
Value relative_to_value(RelativeTo relative) {
    switch (relative) {
    case RelativeTo::Auto: return Value::auto_();
    case RelativeTo::Self: return Value(std::string_view("self"));
    case RelativeTo::Parent: return Value(std::string_view("parent"));
    }
    // Covers a value outside the enumerators. Leaving out a default case lets the compiler warn
    // when a new enumerator is not handled.
    return Value::auto_();
}

const NativeFunc& tiling_constructor() { return kTilingConstruct; }

} // namespace glyve
