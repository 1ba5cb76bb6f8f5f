#pragma once
// `FileId`: a non-zero 16-bit identifier of an interned pair of an optional
// package specification and a virtual path.
//
// The process-wide `FileInterner` hands ids out in order of interning: the
// n-th distinct pair gets n. Pairs are never removed, so a resolved pair lives
// as long as the process. Sixteen bits are fixed by the span layout, so at
// most 65,535 pairs exist; once they are stored, a new pair fails with the
// ordinary error "out of file ids" (callers turn it into a file error or a
// diagnostic) while known pairs still get their ids. No id is ever handed out
// twice or as 0. The editor exports many times in one process, so hosts must
// give in-memory files stable paths (the same path for the same content) to
// keep reusing ids.

#include <cstdint>
#include <deque>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "glyve-syntax/src/package.hpp"
#include "glyve-syntax/src/path.hpp"
#include "glyve-utils/src/result.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

class FileId {
public:
    // `raw` must not be 0.
    static constexpr std::optional<FileId> from_raw(uint16_t raw) noexcept {
        if (raw == 0) return std::nullopt;
        return FileId(raw);
    }
    constexpr uint16_t raw() const noexcept { return raw_; }

    friend constexpr bool operator==(FileId, FileId) = default;
    friend constexpr auto operator<=>(FileId, FileId) = default;

private:
    constexpr explicit FileId(uint16_t raw) noexcept : raw_(raw) {}
    uint16_t raw_;
};

struct FileKey {
    std::optional<PackageSpec> package;
    VirtualPath path;

    friend bool operator==(const FileKey&, const FileKey&) = default;
};

class FileInterner {
public:
    static constexpr std::size_t kMaxFiles = 65535;

    FileInterner() = default;
    FileInterner(const FileInterner&) = delete;
    FileInterner& operator=(const FileInterner&) = delete;

    static FileInterner& global();

    Result<FileId, Str> intern(std::optional<PackageSpec> package, VirtualPath path);
    // The pair of an id this interner handed out; any other id is a fault.
    const FileKey& key(FileId id) const;
    std::size_t size() const;

private:
    struct KeyHash {
        std::size_t operator()(const FileKey* key) const noexcept;
    };
    struct KeyEq {
        bool operator()(const FileKey* a, const FileKey* b) const noexcept { return *a == *b; }
    };

    mutable std::shared_mutex lock_;
    std::unordered_map<const FileKey*, uint16_t, KeyHash, KeyEq> ids_;
    std::deque<FileKey> keys_; // never moves its elements
};

Result<FileId, Str> file_id_new(std::optional<PackageSpec> package, VirtualPath path);
const VirtualPath& file_id_vpath(FileId id);
const std::optional<PackageSpec>& file_id_package(FileId id);
// The package display followed by the path, or the path alone.
std::string file_id_display(FileId id);
std::string file_key_display(const FileKey& key);

} // namespace glyve
