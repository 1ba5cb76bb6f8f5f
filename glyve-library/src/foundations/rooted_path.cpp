/*
 * Resolves path strings from markup to virtual paths within a project or package root, wraps them
 * as values, and loads the bytes they name through the host. An argument is first cast to a path,
 * text or bytes; text then goes through `rooted_path_resolve`, which takes both the base directory
 * and the root from the current file. `datasource_load` turns the result into a file id and reads
 * it, while inline bytes skip these steps. The `path` constructor uses the same resolver but stops
 * before reading. The current file comes from the argument's span, so a span without a file fails
 * wherever one is needed.
 */
#include "glyve-library/src/foundations/rooted_path.hpp"

#include <string>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"
#include "glyve/src/tracked_world.hpp"

namespace glyve {

// The leading 1 or 0 keeps a project path apart from a package path with the same text, and agrees
// with the defaulted `==`, which compares both fields.
void RootedPath::hash(Sip13Hasher128& h) const noexcept {
    h.write_u64(package ? 1 : 0);
    if (package) package->hash(h);
    path.hash(h);
}

// Interning can fail with a plain message, which is wrapped as a `FileError` so that callers
// handle it like a failed read.
Result<FileId, FileError> RootedPath::file_id() const {
    Result<FileId, Str> id = file_id_new(package, path);
    if (!id) return err(FileError::other(std::move(id).error()));
    return id.value();
}

void RootedPathObj::debug(DebugFormatter& f) const {
    f.write("RootedPath(");
    if (path_.package) f.write(package_spec_display(*path_.package));
    else f.write("Project");
    f.write(", ");
    f.write_quoted(path_.path.text());
    f.write(")");
}

// Two paths with the same text in different roots print alike here although `eq` tells them apart,
// so the output can't serve as an identity; `debug` does show the root.
Str RootedPathObj::repr() const {
    std::string out = "path(";
    out += repr_string_literal(path_.path.text()).view();
    out += ")";
    return Str(out);
}

// The cast gives null for a value of another type, so a string with the same text is not equal to
// a path.
bool RootedPathObj::eq(const Value& other) const {
    const auto* o = dyn_cast<RootedPathObj>(other);
    return o && o->path_ == path_;
}

void RootedPathObj::hash(Sip13Hasher128& h) const {
    // The type id goes in ahead of the contents, mirroring `eq`, which also requires the type to
    // match first.
    h.write_u64(type_id_of<RootedPathObj>().lo);
    path_.hash(h);
}

const Type& RootedPathObj::type() const { return kPathType; }

Value rooted_path_value(RootedPath path) {
    return Value(IntrusivePtr<DynObj>(make_counted<RootedPathObj>(std::move(path))));
}

// ---------------------------------------------------------------------------
// Casts

namespace {

CastInfo path_info() { return CastInfo::of_type(kPathType); }

// Shared by the `castable` checks and the conversions below, so both sides agree on what counts as
// text.
bool rooted_path_is_text(const Value& v) { return v.is(ValueKind::Str) || v.is(ValueKind::Symbol); }

} // namespace

bool Cast<RootedPath>::castable(const Value& v) { return dyn_cast<RootedPathObj>(v) != nullptr; }
HintedResult<RootedPath> Cast<RootedPath>::from_value(Value v) { return path_from_value(std::move(v)); }
CastInfo Cast<RootedPath>::info() { return path_info(); }

// Must accept the same kinds of value as `path_or_str_from_value`: a new kind has to be added to
// the check, the conversion and the `info` union together.
bool Cast<PathOrStr>::castable(const Value& v) { return Cast<RootedPath>::castable(v) || rooted_path_is_text(v); }
HintedResult<PathOrStr> Cast<PathOrStr>::from_value(Value v) { return path_or_str_from_value(std::move(v)); }
CastInfo Cast<PathOrStr>::info() { return cast_info_union({path_info(), str_info()}); }

bool Cast<DataSource>::castable(const Value& v) { return Cast<PathOrStr>::castable(v) || v.is(ValueKind::Bytes); }
HintedResult<DataSource> Cast<DataSource>::from_value(Value v) { return data_source_cast(std::move(v)); }
CastInfo Cast<DataSource>::info() { return cast_info_union({path_info(), str_info(), bytes_info()}); }

HintedResult<RootedPath> path_from_value(Value v) {
    // `p` points into the object that `v` holds, so the path is copied out before `v` goes away at
    // return.
    if (const auto* p = dyn_cast<RootedPathObj>(v)) return p->path();
    return err(cast_info_error(Cast<RootedPath>::info(), v));
}

HintedResult<PathOrStr> path_or_str_from_value(Value v) {
    if (const auto* p = dyn_cast<RootedPathObj>(v)) return PathOrStr(p->path());
    if (rooted_path_is_text(v)) {
        // `v` is moved from here, which is fine because both outcomes leave the function; the
        // error at the end still needs `v` intact to name what was found.
        Str text = TRY(str_from_value(std::move(v)));
        return PathOrStr(std::move(text));
    }
    return err(cast_info_error(Cast<PathOrStr>::info(), v));
}

HintedResult<DataSource> data_source_cast(Value v) {
    if (const auto* p = dyn_cast<RootedPathObj>(v)) return DataSource(p->path());
    if (rooted_path_is_text(v)) {
        Str text = TRY(str_from_value(std::move(v)));
        return DataSource(std::move(text));
    }
    if (v.is(ValueKind::Bytes)) return DataSource(v.bytes());
    return err(cast_info_error(Cast<DataSource>::info(), v));
}

SourceResult<Spanned<PathOrStr>> args_expect_path(Args& args) { return args_expect_spanned<PathOrStr>(args, "path"); }
void data_source_hash(Sip13Hasher128& h, const DataSource& source) {
    // The variant index separates the kinds: 0 for a path, 1 for text, 2 for bytes. Reordering the
    // alternatives of `DataSource` would change these hashes.
    h.write_u64(source.index());
    if (const auto* path = std::get_if<RootedPath>(&source)) path->hash(h);
    else if (const auto* text = std::get_if<Str>(&source)) h.write_str(text->view());
    else h.write_hash128(std::get<Bytes>(source).hash128());
}

bool data_source_eq(const DataSource& a, const DataSource& b) {
    // Once the indices match, the `std::get` calls on `b` below can't throw, since testing `a`
    // settles the kind of both.
    if (a.index() != b.index()) return false;
    if (const auto* path = std::get_if<RootedPath>(&a)) return *path == std::get<RootedPath>(b);
    if (const auto* text = std::get_if<Str>(&a)) return *text == std::get<Str>(b);
    const Bytes& x = std::get<Bytes>(a);
    const Bytes& y = std::get<Bytes>(b);
    // The `same_body` test comes first, so the content hashes are compared only when it fails.
    return x.same_body(y) || x.hash128() == y.hash128();
}

// Undoes `data_source_cast`, except that a source made from a symbol comes back as a string,
// because the variant keeps just the text.
Value data_source_into_value(const DataSource& source) {
    if (const auto* path = std::get_if<RootedPath>(&source)) return rooted_path_value(*path);
    if (const auto* text = std::get_if<Str>(&source)) return Value(*text);
    return Value(std::get<Bytes>(source));
}

void data_source_debug(DebugFormatter& f, const DataSource& source) {
    if (const auto* path = std::get_if<RootedPath>(&source)) f.write_quoted(path->path.text());
    else if (const auto* text = std::get_if<Str>(&source)) f.write_quoted(text->view());
    else f.write("Bytes(..)");
}

SourceResult<Spanned<DataSource>> args_expect_source(Args& args) {
    return args_expect_spanned<DataSource>(args, "source");
}

// ---------------------------------------------------------------------------
// Resolution

HintedString file_system_unavailable() { return hinted_from_message("cannot access file system from here"); }

HintedResult<RootedPath> rooted_path_resolve(PathOrStr input, FileId current) {
    // A path value already carries its root, so `current` is not consulted, even when it lies in
    // another root.
    if (auto* path = std::get_if<RootedPath>(&input)) return std::move(*path);
    // `text` borrows from `input`, which therefore must not be moved from while the join and the
    // messages below still use it.
    const std::string_view text = std::get<Str>(input).view();

    const std::optional<PackageSpec>& package = file_id_package(current);
    const VirtualPath& file = file_id_vpath(current);
    // For `/chapters/a.glv` the base is `/chapters`, so `x.png` becomes `/chapters/x.png`. A file
    // without a parent falls back to the root.
    const VirtualPath base = file.parent().value_or(VirtualPath::root());

    Result<VirtualPath, PathError> joined = virtual_path_normalize_join(base, text);
    // The package is taken over from the current file, so a string written in a package stays in
    // that package, also when it starts with a slash.
    if (joined) return RootedPath{package, std::move(joined).value()};

    HintedString out;
    const std::string literal = repr_string_literal(text).to_string();
    // In both cases the first line pushed is the message and the lines after it are hints, so the
    // order matters to callers that split them.
    switch (joined.error()) {
    case PathError::Backslash: {
        std::string forward(text);
        // Builds the suggested spelling, so `images\logo.png` is offered as `images/logo.png`; the
        // corrected text is shown but not resolved.
        for (char& c : forward) {
            if (c == '\\') c = '/';
        }
        out.push_back(Str("path must not contain a backslash"));
        out.push_back(Str("use forward slashes instead: `" + repr_string_literal(forward).to_string() + "`"));
        out.push_back(Str("in earlier Glyve versions, backslashes indicated path separators on Windows"));
        out.push_back(Str("this behavior is no longer supported as it is not portable"));
        break;
    }
    case PathError::Escapes: {
        const std::string_view root = package ? "package" : "project";
        out.push_back(Str("path `" + literal + "` would escape the " + std::string(root) + " root"));
        out.push_back(Str("cannot access files outside of the " + std::string(root) + " sandbox"));
        // A package's root doesn't depend on this argument, so a package escape yields two lines
        // and a project escape three.
        if (!package) out.push_back(Str("you can adjust the project root with the `--root` argument"));
        break;
    }
    }
    return err(std::move(out));
}

// ---------------------------------------------------------------------------
// Loading

HintedResult<LoadedSource> datasource_load(const DataSource& source, Span span, Tracked<World> world) {
    // Returning before the span is looked at lets inline bytes load even from a detached span.
    if (const Bytes* bytes = std::get_if<Bytes>(&source)) return LoadedSource{span, std::nullopt, *bytes};
    const std::optional<FileId> current = span.file();
    if (!current) return err(file_system_unavailable());
    // Bytes have already returned, so a source that is not a path must hold text and
    // `std::get<Str>` can't throw.
    PathOrStr input = std::holds_alternative<RootedPath>(source) ? PathOrStr(std::get<RootedPath>(source))
                                                                  : PathOrStr(std::get<Str>(source));
    // A resolution failure returns here, before the host is asked for anything.
    const RootedPath path = TRY(rooted_path_resolve(std::move(input), *current));
    Result<FileId, FileError> id = path.file_id();
    if (!id) return err(hinted_from_message(Str(file_error_display(id.error()))));
    BytesResult data = world_file(world, id.value());
    if (!data) {
        HintedString out = hinted_from_message(Str(file_error_display(data.error())));
        // A web address resolves like an ordinary relative path and shows up only as a failed
        // read, hence the check at this point. It looks at the original string, because joining
        // drops the empty segment between the two slashes. A path value gets no such hint.
        if (const Str* text = std::get_if<Str>(&source);
            text && (text->view().starts_with("http://") || text->view().starts_with("https://")))
            out.push_back(Str("network access is not supported"));
        return err(std::move(out));
    }
    return LoadedSource{span, id.value(), std::move(data).value()};
}

HintedResult<std::vector<LoadedSource>> data_source_load(std::span<const DataSource> sources, Span span,
                                                         Tracked<World> world) {
    std::vector<LoadedSource> out;
    out.reserve(sources.size());
    // All sources share one span and so one base directory. A failure returns at once and discards
    // what was loaded before it; an empty list gives an empty vector.
    for (const DataSource& source : sources) out.push_back(TRY(datasource_load(source, span, world)));
    return out;
}

// ---------------------------------------------------------------------------
// The constructor

namespace {

SourceResult<Value> path_construct_wrapper(Engine&, Tracked<Context>, Args& args) {
    Spanned<PathOrStr> input = TRY(args_expect_path(args));
    // Runs after the path has been taken, so whatever is left over is reported as unexpected, and
    // before resolution, so that error wins over a bad path.
    TRY(args_finish(args));
    const std::optional<FileId> current = input.span.file();
    // This check precedes resolution, so a path value also needs an argument span with a file
    // here.
    if (!current) return err(hinted_error_at(input.span, file_system_unavailable()));
    HintedResult<RootedPath> resolved = rooted_path_resolve(std::move(input.value), *current);
    if (!resolved) return err(hinted_error_at(input.span, std::move(resolved).error()));
    return rooted_path_value(std::move(resolved).value());
}

std::vector<ParamInfo> path_params() {
    // The accepted types come from the same cast that `args_expect_path` applies, which keeps the
    // declared parameter in step with what the wrapper takes.
    return {param_positional("path", "The path to resolve, relative to the current file.", Cast<PathOrStr>::info())};
}
CastInfo path_returns() { return path_info(); }

// `constinit` demands constant initialisation, so the parameter and return descriptions are given
// as function pointers instead of built objects.
constinit const NativeFunc kPathConstruct{
    .name = "path",
    .title = "Construct",
    .docs = "Resolves a path relative to the current file, so that it names the same file wherever it is passed.",
    .qualified_name = "RootedPath::construct",
    .wrapper = &path_construct_wrapper,
    .build_params = &path_params,
    .build_returns = &path_returns,
};

} // namespace

// Hands out the one static object, so callers may compare its address, as the test of the type's
// constructor does.
const NativeFunc& path_constructor() { return kPathConstruct; }

} // namespace glyve
