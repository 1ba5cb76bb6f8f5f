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

// Wraps one diagnostic as the whole failure, so the wrappers below differ only in the format name
// and the writer's text. A `none` inside a TOML array, for example, gives "failed to encode value
// as TOML (unsupported None value)".
Diagnostics encode_failure(Span span, std::string_view format, const std::string& description) {
    return diagnostics_from_one(SourceDiagnostic::error(
        span, Str("failed to encode value as " + std::string(format) + " (" + description + ")")));
}

// `args_finish` runs before the encoder, so `cbor.encode(1, 2)` fails with "unexpected argument"
// and no encoding work is done. The output is binary and becomes a bytes value, where the other
// three wrappers return a string.
SourceResult<Value> cbor_encode_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Spanned<Value> value = TRY(args_expect_spanned<Value>(args, "value"));
    TRY(args_finish(args));
    Result<Bytes, std::string> out = cbor_encode_value(value.value);
    if (!out) return err(encode_failure(value.span, "CBOR", out.error()));
    return Value(std::move(out).value());
}

// `pretty` has to be taken before `args_finish`, which would otherwise find it left over. When it
// is absent, `value_or(true)` picks the indented form.
SourceResult<Value> json_encode_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Spanned<Value> value = TRY(args_expect_spanned<Value>(args, "value"));
    const bool pretty = TRY(args_named_bool(args, "pretty")).value_or(true);
    TRY(args_finish(args));
    Result<std::string, std::string> out = json_encode_value(value.value, pretty);
    if (!out) return err(encode_failure(value.span, "JSON", out.error()));
    return Value(Str(*out));
}

// The argument is taken as a plain `Value` and its kind checked by hand, which keeps the original
// value and its span for the message: `toml.encode(1)` gives "expected dictionary, found integer".
SourceResult<Value> toml_encode_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Spanned<Value> value = TRY(args_expect_spanned<Value>(args, "value"));
    // A TOML document is a table: anything else fails before `pretty`.
    if (value.value.kind() != ValueKind::Dict)
        return err(hinted_error_at(value.span, cast_info_error(CastInfo::of_kind(ValueKind::Dict), value.value)));
    const bool pretty = TRY(args_named_bool(args, "pretty")).value_or(true);
    TRY(args_finish(args));
    Result<std::string, std::string> out = toml_encode_value(value.value, pretty);
    if (!out) return err(encode_failure(value.span, "TOML", out.error()));
    return Value(Str(*out));
}

// Takes no `pretty`, so a caller's `pretty` is still in `args` when `args_finish` runs.
SourceResult<Value> yaml_encode_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Spanned<Value> value = TRY(args_expect_spanned<Value>(args, "value"));
    TRY(args_finish(args));
    Result<std::string, std::string> out = yaml_encode_value(value.value);
    if (!out) return err(encode_failure(value.span, "YAML", out.error()));
    return Value(Str(*out));
}

// The default shown in the parameter records only. The wrappers do not call it but use their own
// `value_or(true)`, so a change of default must be made in both places.
Value pretty_default() { return Value::boolean(true); }

// Also serves `kYamlEncode`, since both functions take a lone `value` of any type. A parameter
// added here would appear in the YAML record too.
std::vector<ParamInfo> cbor_encode_params() {
    return {param_positional("value", "Value to be encoded.", CastInfo::any())};
}
std::vector<ParamInfo> json_encode_params() {
    return {param_positional("value", "Value to be encoded.", CastInfo::any()),
            param_named("pretty", "Whether to pretty print the JSON with newlines and indentation.",
                        CastInfo::of_kind(ValueKind::Bool), &pretty_default)};
}

// The dictionary type stated here repeats the check in `toml_encode_wrapper`; the two must agree.
std::vector<ParamInfo> toml_encode_params() {
    return {param_positional("value", "Value to be encoded.", CastInfo::of_kind(ValueKind::Dict)),
            param_named("pretty", "Whether to pretty-print the resulting TOML.", CastInfo::of_kind(ValueKind::Bool),
                        &pretty_default)};
}

constinit const NativeFunc kTomlEncode{
    .name = "encode",
    .title = "Encode TOML",
    .docs = "Encode structured data into a TOML string.",
    .qualified_name = "toml::encode",
    .definition_path = "glyve-library/src/loading/encode.cpp",
    .wrapper = &toml_encode_wrapper,
    .build_params = &toml_encode_params,
};
// `constinit` makes the compiler reject a record that would need run-time initialisation, so these
// records are ready before any dynamic initialiser runs.
constinit const NativeFunc kYamlEncode{
    .name = "encode",
    .title = "Encode YAML",
    .docs = "Encode structured data into a YAML string.",
    .qualified_name = "yaml::encode",
    .definition_path = "glyve-library/src/loading/encode.cpp",
    .wrapper = &yaml_encode_wrapper,
    .build_params = &cbor_encode_params,
};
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

// The records have static storage, so the returned references stay valid for the whole program.
const NativeFunc& cbor_encode_native() { return kCborEncode; }
const NativeFunc& json_encode_native() { return kJsonEncode; }

const NativeFunc& toml_encode_native() { return kTomlEncode; }
const NativeFunc& yaml_encode_native() { return kYamlEncode; }

// The scope name is fixed here and is not read from `f.name`.
void bind_encode(Scope& scope, const NativeFunc& f) { scope_define(scope, "encode", Value(Func::native(f))); }

} // namespace glyve
