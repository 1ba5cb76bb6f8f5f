#pragma once
// `Font` and `FontBook` as the host hands them out: shared records that the
// engine compares and keys memoised work by through their cached 128-bit
// hashes. The text subsystem grows them (font data, metrics, the book's
// infos and family map) in place.

#include <utility>

#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

// The list of fonts a host offers; its hash covers the font infos, then the
// family map.
class FontBook {
public:
    FontBook() noexcept = default;
    explicit FontBook(Hash128 hash) noexcept : hash_(hash) {}
    Hash128 hash128() const noexcept { return hash_; }

private:
    Hash128 hash_;
};

class Font {
public:
    explicit Font(Hash128 hash) : record_(make_counted<Record>(hash)) {}
    Hash128 hash128() const noexcept { return record_->hash; }
    friend bool operator==(const Font& a, const Font& b) noexcept { return a.hash128() == b.hash128(); }

private:
    struct Record : Counted {
        explicit Record(Hash128 h) noexcept : hash(h) {}
        Hash128 hash;
    };
    IntrusivePtr<Record> record_;
};

} // namespace glyve
