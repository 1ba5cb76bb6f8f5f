#pragma once
// The driver's host: the regular files under one root folder, by their
// virtual paths. Nothing outside the root is served, not even through a
// symbolic link or "..": a path whose real location leaves the root answers
// access denied. Packages are not served. Sources are read once per host
// and kept, so every pass and every repeated compilation sees the same
// text. It serves the engine's stored fonts (read once per process from
// the folder the build names) and no date.

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "glyve/src/world.hpp"

namespace glyve::tools {

class FileWorld final : public World {
public:
    // `root` must be an existing folder (already resolved); `main` a file id
    // of a path under it.
    FileWorld(std::filesystem::path root, LibraryRef library, FileId main);

    LibraryRef library() const override { return library_; }
    const FontBook& book() const override;
    FileId main() const override { return main_; }
    FileResult source(FileId id) const override;
    BytesResult file(FileId id) const override;
    std::optional<Font> font(uint64_t index) const override;
    std::optional<Datetime> today(std::optional<int64_t>) const override { return std::nullopt; }

    // Forgets what was read, for a compilation that should see edits.
    void reset();

private:
    Result<std::filesystem::path, FileError> locate(FileId id) const;

    std::filesystem::path root_;
    LibraryRef library_;
    FileId main_;
    mutable std::mutex mutex_;
    mutable std::map<FileId, BytesResult> files_;
    mutable std::map<FileId, FileResult> sources_;
};

// A file id for `file` (a path under `root`, both resolved), or none when
// it is outside.
std::optional<FileId> file_id_under(const std::filesystem::path& root, const std::filesystem::path& file);

} // namespace glyve::tools
