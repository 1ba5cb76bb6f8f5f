#pragma once
// `World`: the host a compilation reads through, in seven operations whose
// numbers (0-6) identify them in recorded calls. The editor's export host
// and the test hosts implement it; the engine only calls it, from the
// compiling thread and from the page-layout workers alike. The host is never
// changed through this interface: the same question gives the same answer
// for the whole compilation, and `library` and `book` give the same objects.
//
// Inside memoised code every operation goes through the tracked handle,
// which records the call with the 128-bit hash of its answer (the
// `world_*_answer_hash` functions below).

#include <cstdint>
#include <optional>

#include "glyve-library/src/foundations/bytes.hpp"
#include "glyve-library/src/foundations/datetime.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-library/src/text/font.hpp"
#include "glyve/src/file_error.hpp"
#include "glyve/src/forward.hpp"
#include "glyve/src/library.hpp"
#include "glyve-syntax/src/file_id.hpp"
#include "glyve-syntax/src/source.hpp"
#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/result.hpp"

namespace glyve {

using FileResult = Result<Source, FileError>;
using BytesResult = Result<Bytes, FileError>;

class World {
public:
    virtual ~World() = default;

    virtual LibraryRef library() const = 0;                                            // 0
    virtual const FontBook& book() const = 0;                                          // 1
    virtual FileId main() const = 0;                                                   // 2
    virtual FileResult source(FileId id) const = 0;                                    // 3
    virtual BytesResult file(FileId id) const = 0;                                     // 4
    virtual std::optional<Font> font(uint64_t index) const = 0;                        // 5
    // Today, shifted from UTC by `offset` hours, or in the host's local zone
    // without one; none when the host has no date.
    virtual std::optional<Datetime> today(std::optional<int64_t> offset) const = 0;    // 6
};

inline constexpr uint8_t kWorldLibrary = 0;
inline constexpr uint8_t kWorldBook = 1;
inline constexpr uint8_t kWorldMain = 2;
inline constexpr uint8_t kWorldSource = 3;
inline constexpr uint8_t kWorldFile = 4;
inline constexpr uint8_t kWorldFont = 5;
inline constexpr uint8_t kWorldToday = 6;

inline void file_error_hash(const FileError& error, Sip13Hasher128& h) {
    h.write_u64(static_cast<uint64_t>(error.kind()));
    h.write_str(error.message());
}

inline Hash128 world_library_answer_hash(const LibraryRef& library) { return library.hash(); }
inline Hash128 world_book_answer_hash(const FontBook& book) noexcept { return book.hash128(); }
inline Hash128 world_main_answer_hash(FileId id) noexcept {
    Sip13Hasher128 h;
    h.write_u16(id.raw());
    return h.finish128();
}
// A file result: 0 and the source's hash, or 1 and the error.
inline Hash128 world_source_answer_hash(const FileResult& result) {
    Sip13Hasher128 h;
    if (result) {
        h.write_u64(0);
        h.write_hash128(result.value().hash());
    } else {
        h.write_u64(1);
        file_error_hash(result.error(), h);
    }
    return h.finish128();
}
inline Hash128 world_file_answer_hash(const BytesResult& result) {
    Sip13Hasher128 h;
    if (result) {
        h.write_u64(0);
        h.write_hash128(result.value().hash128());
    } else {
        h.write_u64(1);
        file_error_hash(result.error(), h);
    }
    return h.finish128();
}
// The font's own digest stands for it: every memoised layout that shaped
// text asks again for its fonts on a hit, so no digest is made of it anew.
inline Hash128 world_font_answer_hash(const std::optional<Font>& font) noexcept {
    if (!font) return Hash128{0x6e6f20666f6e7421ULL, 0}; // "no font!"
    return font->hash128();
}
inline Hash128 world_today_answer_hash(const std::optional<Datetime>& today) {
    Sip13Hasher128 h;
    h.write_u64(today ? 1 : 0);
    if (today) hash_value(Value(*today), h);
    return h.finish128();
}

} // namespace glyve
