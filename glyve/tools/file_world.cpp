/*
 * Serves files below a resolved root folder, and the stored fonts, to a compilation. A source
 * request goes through the byte request, which resolves the id to a real path and reads it; the
 * bytes are then checked as UTF-8 and made into a source. Both stages keep their results, failures
 * included, in maps guarded by one mutex, so a repeated request gets the first answer until a
 * reset. The fonts are shared by the whole process and untouched by a reset.
 */
#include "glyve/tools/file_world.hpp"

#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "glyve-library/src/text/stored_fonts.hpp"
#include "glyve-syntax/src/path.hpp"

namespace glyve::tools {

namespace fs = std::filesystem;

namespace {

bool valid_utf8(std::span<const uint8_t> b) {
    for (std::size_t i = 0; i < b.size();) {
        const uint8_t c = b[i];
        // The lead byte's high bits give the sequence length: 0xE2 >> 4 is 0xe, so three bytes. A
        // stray continuation byte such as 0x80 matches no case and gives 0.
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        if (n == 0 || i + n > b.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((b[i + k] & 0xc0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}

// Whether `path` (resolved) lies in `root` (resolved) or is it.
bool within(const fs::path& root, const fs::path& path) {
    // Compares whole path components, not characters, so /a/bc is not within /a/b although the
    // text begins the same.
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (p == path.end() || *r != *p) return false;
    }
    return true;
}

} // namespace

std::optional<FileId> file_id_under(const fs::path& root, const fs::path& file) {
    if (!within(root, file)) return std::nullopt;
    const fs::path relative = file.lexically_relative(root);
    Result<VirtualPath, PathError> vpath = virtual_path_new("/" + relative.generic_string());
    if (!vpath) return std::nullopt;
    Result<FileId, Str> id = file_id_new(std::nullopt, std::move(vpath).value());
    if (!id) return std::nullopt;
    return id.value();
}

FileWorld::FileWorld(fs::path root, LibraryRef library, FileId main)
    : root_(std::move(root)), library_(library), main_(main) {}

namespace {

struct StoredFonts {
    std::vector<Font> fonts;
    FontBook book;
};

const StoredFonts& stored_fonts() {
    // Built once, on first use, and never deleted, so references into it stay valid until the
    // process ends.
    static const StoredFonts* const kFonts = [] {
        auto* s = new StoredFonts;
        s->fonts = font_load_files(GLYVE_STORED_FONTS, kStoredFontFiles);
        s->book = FontBook::from_fonts(s->fonts);
        return s;
    }();
    return *kFonts;
}

} // namespace

const FontBook& FileWorld::book() const { return stored_fonts().book; }

std::optional<Font> FileWorld::font(uint64_t index) const {
    const std::vector<Font>& fonts = stored_fonts().fonts;
    if (index >= fonts.size()) return std::nullopt;
    return fonts[index];
}

void FileWorld::reset() {
    // Both maps go under one lock, because a source is made from the kept bytes: clearing sources
    // alone would rebuild the old text.
    std::lock_guard lock(mutex_);
    files_.clear();
    sources_.clear();
}

Result<fs::path, FileError> FileWorld::locate(FileId id) const {
    if (file_id_package(id)) return err(FileError::package_not_found(*file_id_package(id)));
    const fs::path path = root_ / fs::path(std::string(file_id_vpath(id).rootless()));
    std::error_code ec;
    // Symbolic links and ".." are resolved before the root check, which compares components only.
    // A missing tail is no error here; the status check below reports it.
    const fs::path real = fs::weakly_canonical(path, ec);
    if (ec) return err(FileError::other(Str(ec.message())));
    if (!within(root_, real)) return err(FileError::access_denied());
    const fs::file_status status = fs::status(real, ec);
    if (ec || !fs::exists(status)) return err(FileError::not_found(Str(path.string())));
    if (fs::is_directory(status)) return err(FileError::is_directory());
    if (!fs::is_regular_file(status)) return err(FileError::other(Str("not a regular file")));
    return real;
}

BytesResult FileWorld::file(FileId id) const {
    {
        // This lock ends before the read, so a slow file does not hold up other requests.
        std::lock_guard lock(mutex_);
        if (auto it = files_.find(id); it != files_.end()) return it->second;
    }
    BytesResult result = [&]() -> BytesResult {
        const fs::path path = TRY(locate(id));
        std::ifstream in(path, std::ios::binary);
        if (!in) return err(FileError::access_denied());
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return err(FileError::other(Str("read failed")));
        return Bytes::from_vector(std::move(bytes));
    }();
    std::lock_guard lock(mutex_);
    // If two threads read the same file, emplace keeps the first stored result and both return it.
    return files_.emplace(id, std::move(result)).first->second;
}

FileResult FileWorld::source(FileId id) const {
    {
        std::lock_guard lock(mutex_);
        if (auto it = sources_.find(id); it != sources_.end()) return it->second;
    }
    FileResult result = [&]() -> FileResult {
        // Takes the mutex itself, which is not recursive, so it must not be held here.
        const Bytes bytes = TRY(file(id));
        const std::span<const uint8_t> data = bytes.data();
        if (!valid_utf8(data)) return err(FileError::invalid_utf8());
        return source_new(id, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    }();
    std::lock_guard lock(mutex_);
    return sources_.emplace(id, std::move(result)).first->second;
}

} // namespace glyve::tools
