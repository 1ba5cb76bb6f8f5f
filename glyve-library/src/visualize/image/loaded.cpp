/*
 * Hashes and compares a loaded source by file, span and bytes, and prints it without its contents.
 * `hash_loaded` and `loaded_eq` must cover the same parts, or equal values could hash apart.
 */
#include "glyve-library/src/visualize/image/loaded.hpp"

#include <string>

namespace glyve {

void hash_loaded(const Loaded& loaded, Sip13Hasher128& h) {
    h.write_u8(loaded.file ? 0 : 1);
    if (loaded.file) h.write_u16(loaded.file->raw());
    h.write_u64(loaded.span.raw());
    h.write_hash128(loaded.data.hash128());
}

bool loaded_eq(const Loaded& a, const Loaded& b) {
    if (a.file != b.file || a.span != b.span) return false;
    // A shared body settles equality without hashing; otherwise equal 128-bit content hashes count
    // as equal bytes.
    return a.data.same_body(b.data) || a.data.hash128() == b.data.hash128();
}

void loaded_debug(DebugFormatter& f, const Loaded& loaded) {
    auto s = f.struct_("Loaded");
    s.field("source", [&] {
        if (!loaded.file) {
            f.write("Bytes");
            return;
        }
        f.write("Path(" + std::string(file_id_vpath(*loaded.file).text()) + ")");
    });
    s.field("data", [&] { f.write("Bytes(..)"); });
    s.finish();
}

} // namespace glyve
