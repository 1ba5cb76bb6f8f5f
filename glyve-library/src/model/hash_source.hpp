#pragma once
// Identifying a large shared object (a PDF document, font data) by a hash
// of its contents computed once: the object keeps the 128-bit hash in a
// slot, and every later use feeds the kept hash into the caller's hasher
// instead of hashing the contents again.

#include "glyve-library/src/foundations/bytes.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

// `hash_contents(object, hasher)` writes the object's contents; it runs
// only while `slot` is empty. Racing first users store the same digest.
template <class T, class F>
void hash_image_source(const T& object, const HashSlot128& slot, F&& hash_contents, Sip13Hasher128& h) {
    std::optional<Hash128> digest = slot.get();
    if (!digest) {
        Sip13Hasher128 own;
        hash_contents(object, own);
        digest = own.finish128();
        slot.set(*digest);
    }
    h.write_hash128(*digest);
}

// The image-loading key of a byte buffer: its 128-bit hash (the byte count
// as a 64-bit word, then the bytes), kept in the buffer's shared body, fed
// as 16 bytes, low half first.
inline void hash_image_source(const Bytes& bytes, Sip13Hasher128& h) { bytes.hash(h); }

} // namespace glyve
