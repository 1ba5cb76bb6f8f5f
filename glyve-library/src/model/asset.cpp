/*
 * Builds an asset from a bundle path and a value that may be a string or bytes, and supplies the
 * hooks its element descriptor points at. Text is turned into bytes during construction, so
 * hashing, equality, debug output and the field's value form all work on a single representation.
 */
#include "glyve-library/src/model/asset.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/equality.hpp"

namespace glyve {

// Hashing and equality both go through the bytes wrapped in a `Value`. Change them together, since
// data that compares equal has to hash equal.
static void field_hash(Sip13Hasher128& h, const AssetData& v) { hash_value(Value(v.bytes), h); }
static bool field_eq(const AssetData& a, const AssetData& b) { return value_eq(Value(a.bytes), Value(b.bytes)); }
// An asset built from a string therefore reads back as bytes, not as a string.
static Value field_into_value(const AssetData& v) { return Value(v.bytes); }

template <>
struct FieldInput<AssetData> {
    static CastInfo input() { return cast_info_add(CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::Bytes)); }
};

GLYVE_ELEMENT_IMPL(AssetElem, GLYVE_ASSET_FIELDS)

namespace {

SourceResult<Content> asset_construct(Engine&, Args& args) {
    BundlePath path = TRY(args_expect_bundle_path(args));
    std::optional<Spanned<Value>> data = TRY(args_eat_spanned<Value>(args));
    if (!data) return err(args_missing_error(args, "data"));
    Value& value = data->value;
    // The kind is tested before anything is moved out of `value`, so it is still whole for the
    // message at the end. The span kept beside it places conversion errors at the argument.
    if (Cast<Str>::castable(value)) {
        HintedResult<Str> text = str_from_value(std::move(value));
        if (!text) return err(hinted_error_at(data->span, std::move(text).error()));
        return content_new<AssetElem>({std::move(path), AssetData{Bytes::from_str(std::move(text).value())}});
    }
    if (value.is(ValueKind::Bytes)) {
        HintedResult<Bytes> bytes = Cast<Bytes>::from_value(std::move(value));
        if (!bytes) return err(hinted_error_at(data->span, std::move(bytes).error()));
        return content_new<AssetElem>({std::move(path), AssetData{std::move(bytes).value()}});
    }
    return err(hinted_error_at(data->span, cast_info_error(FieldInput<AssetData>::input(), value)));
}

void asset_debug(const Content& c, DebugFormatter& f) {
    const AssetElem::Fields& fields = content_fields<AssetElem>(c);
    f.struct_("AssetElem")
        .field("path", [&] { bundle_path_debug(fields.path, f); })
        .field("data", [&] {
            // The wrapper is written by hand because `debug_value` only sees the inner bytes.
            f.write("AssetData(");
            debug_value(Value(fields.data.bytes), f);
            f.write(")");
        })
        .finish();
}

const void* asset_capability(CapabilityId id) {
    return id == capability_id<Locatable>() ? &kCapabilityMarker : nullptr;
}

} // namespace

constinit const Element AssetElem::kElement = element_descriptor<AssetElem>({
    .name = "asset",
    .title = "Asset",
    .docs = "A file of raw data placed into a bundle.",
    .definition_path = __FILE__,
    .type_name = "AssetElem",
    .construct = &asset_construct,
    .capability = &asset_capability,
    .debug = &asset_debug,
});

} // namespace glyve
