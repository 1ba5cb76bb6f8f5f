// `cbor.encode`, `json.encode`, `toml.encode` and `yaml.encode`: the value,
// then `pretty` where the format has it, then nothing else; a writer's
// failure is "failed to encode value as {format} ({description})" at the
// value's span. The engine adds no trailing newline.

#include "glyve-library/src/loading/encode.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/loading/encoders.hpp"

namespace glyve {

namespace {

Diagnostics encode_failure(Span span, std::string_view format, const std::string& description) {
    return diagnostics_from_one(SourceDiagnostic::error(
        span, Str("failed to encode value as " + std::string(format) + " (" + description + ")")));
}

SourceResult<Value> cbor_encode_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Spanned<Value> value = TRY(args_expect_spanned<Value>(args, "value"));
    TRY(args_finish(args));
    Result<Bytes, std::string> out = cbor_encode_value(value.value);
    if (!out) return err(encode_failure(value.span, "CBOR", out.error()));
    return Value(std::move(out).value());
}

SourceResult<Value> json_encode_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Spanned<Value> value = TRY(args_expect_spanned<Value>(args, "value"));
    const bool pretty = TRY(args_named_bool(args, "pretty")).value_or(true);
    TRY(args_finish(args));
    Result<std::string, std::string> out = json_encode_value(value.value, pretty);
    if (!out) return err(encode_failure(value.span, "JSON", out.error()));
    return Value(Str(*out));
}

Value pretty_default() { return Value::boolean(true); }

std::vector<ParamInfo> cbor_encode_params() {
    return {param_positional("value", "Value to be encoded.", CastInfo::any())};
}
std::vector<ParamInfo> json_encode_params() {
    return {param_positional("value", "Value to be encoded.", CastInfo::any()),
            param_named("pretty", "Whether to pretty print the JSON with newlines and indentation.",
                        CastInfo::of_kind(ValueKind::Bool), &pretty_default)};
}

constinit const NativeFunc kCborEncode{
    .name = "encode",
    .title = "Encode CBOR",
    .docs = "Encode structured data into CBOR bytes.",
    .qualified_name = "cbor::encode",
    .definition_path = "glyve-library/src/loading/encode.cpp",
    .wrapper = &cbor_encode_wrapper,
    .build_params = &cbor_encode_params,
};
constinit const NativeFunc kJsonEncode{
    .name = "encode",
    .title = "Encode JSON",
    .docs = "Encode structured data into a JSON string.",
    .qualified_name = "json::encode",
    .definition_path = "glyve-library/src/loading/encode.cpp",
    .wrapper = &json_encode_wrapper,
    .build_params = &json_encode_params,
};

} // namespace

const NativeFunc& cbor_encode_native() { return kCborEncode; }
const NativeFunc& json_encode_native() { return kJsonEncode; }

GLYVE_PLACEHOLDER_FUNC_DEF(toml_encode_native, "encode", "Encode TOML")
GLYVE_PLACEHOLDER_FUNC_DEF(yaml_encode_native, "encode", "Encode YAML")

void bind_encode(Scope& scope, const NativeFunc& f) { scope_define(scope, "encode", Value(Func::native(f))); }

} // namespace glyve
