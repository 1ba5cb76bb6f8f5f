/*
 * Answers a compilation's questions from files, fonts and a date held in memory. Setting or
 * removing a file changes the bytes and drops the source cached for that id; the next request for
 * the source builds and caches it anew. One mutex guards both maps. Fonts, book, library and date
 * are outside it, so set them before other threads read.
 */
#include "glyve/testing/memory_world.hpp"

#include <string>

#include "glyve/src/library_build.hpp"
#include "glyve-library/src/foundations/bytes.hpp"
#include "glyve-library/src/foundations/module.hpp"
#include "glyve-syntax/src/package.hpp"
#include "glyve-syntax/src/path.hpp"

namespace glyve::testing {

namespace {

// Walks the bytes one sequence at a time, matching each lead byte with its continuation bytes.
// Empty input passes.
bool valid_utf8(std::span<const uint8_t> b) {
    for (std::size_t i = 0; i < b.size();) {
        const uint8_t c = b[i];
        // The lead byte's high bits give the length: 0xC3 shifted right by 5 is 6, so two bytes. A
        // stray continuation byte such as 0x80 fits no case and gives 0.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        // The length is tested before the continuation bytes are read, so a sequence cut off at
        // the end is refused without reading past it.
        if (n == 0 || i + n > b.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((b[i + k] & 0xc0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}

} // namespace

std::unique_ptr<OwnedLibrary> make_library(Scope global) {
    return std::unique_ptr<OwnedLibrary>(
        new OwnedLibrary{library_assemble(module_new("global", std::move(global)), module_new("math", Scope())), {}});
}

// Gives an id that belongs to no package. The path must be a valid virtual path, as the results
// are unwrapped without a check.
FileId test_file_id(std::string_view path) { return file_id_new(std::nullopt, virtual_path_new(path).value()).value(); }

FileId test_package_file_id(std::string_view spec, std::string_view path) {
    return file_id_new(package_spec_from_str(spec).value(), virtual_path_new(path).value()).value();
}

// The qualified name is needed: a plain library() here would call the member function, which reads
// the very field being initialised. The main id exists from the start, but its file is not found
// until set.
MemoryWorld::MemoryWorld() : main_(test_file_id("/main.glv")), library_(glyve::library()) {}

MemoryWorld::MemoryWorld(std::string_view main_text) : MemoryWorld() { set_file("/main.glv", main_text); }

FileId MemoryWorld::set_file(std::string_view path, std::string_view bytes) {
    const FileId id = test_file_id(path);
    std::lock_guard lock(mutex_);
    // Bytes that are no UTF-8 must not pose as text.
    const auto raw = std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    files_.insert_or_assign(id, utf8_check(raw) ? Bytes::from_span(raw) : Bytes::from_str(Str(bytes)));
    // Without this, a source built from the old bytes would still be served.
    sources_.erase(id);
    return id;
}

FileId MemoryWorld::set_package_file(std::string_view spec, std::string_view path, std::string_view bytes) {
    const FileId id = test_package_file_id(spec, path);
    std::lock_guard lock(mutex_);
    files_.insert_or_assign(id, Bytes::from_str(Str(bytes)));
    sources_.erase(id);
    return id;
}

void MemoryWorld::remove_file(std::string_view path) {
    const FileId id = test_file_id(path);
    std::lock_guard lock(mutex_);
    files_.erase(id);
    sources_.erase(id);
}

LibraryRef MemoryWorld::library() const {
    count(0);
    return library_;
}

void MemoryWorld::add_font(Font font) {
    fonts_.push_back(std::move(font));
    book_ = FontBook::from_fonts(fonts_);
}

void MemoryWorld::set_book_families(std::initializer_list<std::string_view> families) {
    std::vector<FontInfo> infos;
    // Only the book changes; the served fonts stay as they were, so an index from this book may
    // have no font.
    for (std::string_view family : families) infos.push_back(FontInfo{std::string(family), {}, 0, {}, {}});
    book_ = FontBook::from_infos(std::move(infos));
}

const FontBook& MemoryWorld::book() const {
    count(1);
    return book_;
}

FileId MemoryWorld::main() const {
    count(2);
    return main_;
}

FileResult MemoryWorld::source(FileId id) const {
    count(3);
    std::lock_guard lock(mutex_);
    // A cached source is returned without a look at the bytes, which is why every change to a file
    // must erase its entry. Errors are not cached and are worked out again on each request.
    if (auto cached = sources_.find(id); cached != sources_.end()) return cached->second;
    const auto it = files_.find(id);
    if (it == files_.end()) return err(FileError::not_found(Str(file_id_display(id))));
    if (!valid_utf8(it->second.data())) return err(FileError::invalid_utf8());
    const auto bytes = it->second.data();
    // Built under the lock, so two threads asking for the same file cannot both build it.
    Source source = source_new(id, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    sources_.insert_or_assign(id, source);
    return source;
}

BytesResult MemoryWorld::file(FileId id) const {
    count(4);
    std::lock_guard lock(mutex_);
    const auto it = files_.find(id);
    if (it == files_.end()) return err(FileError::not_found(Str(file_id_display(id))));
    return it->second;
}

std::optional<Font> MemoryWorld::font(uint64_t index) const {
    count(5);
    if (index >= fonts_.size()) return std::nullopt;
    return fonts_[index];
}

// The offset is ignored: the set date is the answer for every zone.
std::optional<Datetime> MemoryWorld::today(std::optional<int64_t>) const {
    count(6);
    return today_;
}

} // namespace glyve::testing
