#pragma once
// Paths and data sources.
//
// Every file the engine reads belongs to a root: the project, or one
// package. Markup names files by path strings that are resolved against the
// file they are written in; `RootedPath` (the markup type `path`) is such a
// string resolved once, so it names the same file wherever it is passed,
// even into a package.
//
// Resolution is the sandbox of every file access: it works on the virtual
// path alone and never asks the host, so ".." can never leave the root and a
// backslash is never a separator. A path that resolves to a missing file is
// still a valid path; the failure comes when something reads it.
//
// What file parameters accept: a `PathOrStr` (a path value, or a string not
// yet resolved); data parameters: a `DataSource` (the same, or inline bytes).
// `data_source_load` reads sources through the host's tracked file
// operation, so memoised callers record every read with the hash of its
// answer (`hash128_file_result_bytes`).

#include <optional>
#include <variant>
#include <vector>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/bytes.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/dynamic.hpp"
#include "glyve-syntax/src/file_id.hpp"
#include "glyve-syntax/src/package.hpp"
#include "glyve-syntax/src/path.hpp"
#include "glyve-utils/src/tracked.hpp"
#include "glyve/src/world.hpp"

namespace glyve {

struct NativeFunc;

struct RootedPath {
    std::optional<PackageSpec> package; // none: the project
    VirtualPath path;

    friend bool operator==(const RootedPath&, const RootedPath&) = default;
    // The root kind, the package's fields, then the path text.
    void hash(Sip13Hasher128& h) const noexcept;
    // The file the path names, interned on first use.
    Result<FileId, FileError> file_id() const;
};

class RootedPathObj final : public DynObj {
public:
    explicit RootedPathObj(RootedPath path) noexcept : path_(std::move(path)) {}
    const RootedPath& path() const noexcept { return path_; }

    void debug(DebugFormatter& f) const override;
    // "path({})" with the path text as a string literal: the root is not shown.
    Str repr() const override;
    bool eq(const Value& other) const override;
    void hash(Sip13Hasher128& h) const override;
    const Type& type() const override;
    TypeId128 type_id() const noexcept override { return type_id_of<RootedPathObj>(); }

private:
    RootedPath path_;
};

Value rooted_path_value(RootedPath path);

using PathOrStr = std::variant<RootedPath, Str>;
using DataSource = std::variant<RootedPath, Str, Bytes>;

GLYVE_DECLARE_CAST(RootedPath)
GLYVE_DECLARE_CAST(PathOrStr)
GLYVE_DECLARE_CAST(DataSource)

// A path value (cloned); else the cast error naming path.
HintedResult<RootedPath> path_from_value(Value value);
// A path value, or a string (a symbol gives its text); else the cast error
// naming path and string.
HintedResult<PathOrStr> path_or_str_from_value(Value value);
// A path, a string or symbol, or bytes; else the cast error naming path,
// string and bytes.
HintedResult<DataSource> data_source_cast(Value value);

// The source's kind, then its path, its text or its bytes' content hash.
void data_source_hash(Sip13Hasher128& h, const DataSource& source);
// Paths by path, strings by text, bytes by content.
bool data_source_eq(const DataSource& a, const DataSource& b);
// The kind of value the source was made from.
Value data_source_into_value(const DataSource& source);
// A path or string quoted, bytes as "Bytes(..)".
void data_source_debug(DebugFormatter& f, const DataSource& source);

// The first positional argument, with its value span: "missing argument:
// path" / "missing argument: source" when there is none.
SourceResult<Spanned<PathOrStr>> args_expect_path(Args& args);
SourceResult<Spanned<DataSource>> args_expect_source(Args& args);

// A path value unchanged; a string resolved against the directory of
// `current`, inside its root. Fails with the escape or backslash message
// and its hints.
HintedResult<RootedPath> rooted_path_resolve(PathOrStr input, FileId current);

// "cannot access file system from here": what a span without a file gets
// when something under it wants a file.
HintedString file_system_unavailable();

// One loaded source: the span of the argument that named it, the file read
// (none for inline bytes) and the bytes.
struct LoadedSource {
    Span span;
    std::optional<FileId> file;
    Bytes data;
};

// Inline bytes pass through; a path (a string resolved against the file of
// `span`) is read through the host. A span without a file, a resolution
// failure and a file error (its display text) are the failures.
HintedResult<LoadedSource> datasource_load(const DataSource& source, Span span, Tracked<World> world);
// Every source in order; the first failure ends the walk.
HintedResult<std::vector<LoadedSource>> data_source_load(std::span<const DataSource> sources, Span span,
                                                         Tracked<World> world);

// The answer hash the host-access recording keeps for a file read: the
// variant, then the bytes' hash or the error's.
inline Hash128 hash128_file_result_bytes(const BytesResult& result) { return world_file_answer_hash(result); }

// The constructor `path`.
const NativeFunc& path_constructor();

} // namespace glyve
