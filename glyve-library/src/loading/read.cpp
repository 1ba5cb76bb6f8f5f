// `read`: a file's bytes, as a string (UTF-8, the default) or as bytes.

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/loading/load_common.hpp"
#include "glyve-library/src/loading/placeholders.hpp"

namespace glyve {

namespace {

enum class ReadEncoding : uint8_t { Utf8, Bytes };

// Shared by the parameter's description and the cast's error, so both list the same accepted
// values.
CastInfo read_encoding_info() {
    return cast_info_union({CastInfo::of_value(Value(Str("utf8")), "The Unicode UTF-8 encoding."),
                            CastInfo::of_kind(ValueKind::None)});
}

// The string must match exactly: "utf8" gives Utf8, while "UTF8" or "utf-8" ends in the cast
// error.
HintedResult<ReadEncoding> read_encoding_cast(Value value) {
    if (value.kind() == ValueKind::None) return ReadEncoding::Bytes;
    if (value.kind() == ValueKind::Str && value.str().view() == "utf8") return ReadEncoding::Utf8;
    return err(cast_info_error(read_encoding_info(), value));
}

SourceResult<Value> read_wrapper(Engine& engine, Tracked<Context>, Args& args) {
    Spanned<PathOrStr> path = TRY(args_expect_path(args));
    // Leaving the argument out and passing none differ: an absent argument falls through
    // `value_or` to Utf8, while an explicit none has already been cast to Bytes.
    const ReadEncoding encoding =
        TRY(args_named_with<ReadEncoding>(args, "encoding", &read_encoding_cast)).value_or(ReadEncoding::Utf8);
    // Comes before the load, so an argument error ends the call before any data is requested.
    TRY(args_finish(args));
    DataSource source = std::visit([](auto p) { return DataSource(std::move(p)); }, std::move(path.value));
    const LoadedSource data = TRY(load_data_source(engine, source, path.span));
    // Returns ahead of the UTF-8 check, so a file that is not valid UTF-8 can still be read with
    // `encoding: none`.
    if (encoding == ReadEncoding::Bytes) return Value(data.data);
    Result<std::string_view, Utf8Error> text = data.data.text();
    if (!text) return err(diagnostics_from_one(utf8_load_error(data, text.error())));
    return Value(Str(*text));
}

// Must agree with the `value_or` fallback in `read_wrapper`, which is what applies when the
// argument is absent.
Value read_default_encoding() { return Value(Str("utf8")); }

std::vector<ParamInfo> read_params() {
    return {
        param_positional("path", "Path to a file.", Cast<PathOrStr>::info()),
        param_named("encoding", "The encoding to read the file with.\n\nIf set to `{none}`, this function returns raw bytes.",
                    read_encoding_info(), &read_default_encoding),
    };
}

constinit const NativeFunc kRead{
    .name = "read",
    .title = "Read",
    .docs = "Reads plain text or data from a file.",
    .qualified_name = "read",
    .definition_path = "glyve-library/src/loading/read.cpp",
    .wrapper = &read_wrapper,
    .build_params = &read_params,
};

} // namespace

const NativeFunc& read_native() { return kRead; }

} // namespace glyve
