#pragma once
// Data an element reads at construction: `Loaded` is the loaded source
// (the argument's span, the file read or none for inline bytes, the bytes),
// and `Derived` pairs what the user gave with what was loaded from it, so
// that reading the field back gives the user's value while later stages use
// the bytes. Images and bibliographies share both.

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/rooted_path.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

using Loaded = LoadedSource;

template <class S, class D>
struct Derived {
    S source;
    D derived;
};

// The source's kind as one byte (0 a path, with its 16-bit file id; 1 inline
// bytes), the span, then the data's content hash.
void hash_loaded(const Loaded& loaded, Sip13Hasher128& h);
// The file or its absence, the span, the data by content.
bool loaded_eq(const Loaded& a, const Loaded& b);
// "Loaded { source: Path(/a.png) | Bytes, data: Bytes(..) }".
void loaded_debug(DebugFormatter& f, const Loaded& loaded);

} // namespace glyve
