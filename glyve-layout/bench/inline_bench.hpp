#pragma once
// What the inline layout benchmarks share: their mode (`--smoke` runs a few
// rounds and checks nothing), a text style entry, a sample of English prose
// and whole words of a sample repeated to a length.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"

namespace glyve::bench {

struct BenchMode {
    bool smoke = false;
    int rounds = 15;
    long calls = 2'000;
};
inline BenchMode bench_mode(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--smoke") == 0) return {true, 3, 20};
    return {};
}

template <class T>
StyleEntry text_prop(uint8_t id, T value) {
    return StyleEntry(Property{&TextElem::kElement, id, PropertyValue::of(std::move(value)), Span::detached()});
}

// Whole words of `source` repeated up to `bytes`.
inline std::string repeated(std::string_view source, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) out.append(source);
    out.resize(bytes);
    while (!out.empty() && out.back() != ' ') out.pop_back();
    return out;
}

inline constexpr const char* kProse =
    "The quick brown fox jumps over the lazy dog, and then it runs off into the woods where "
    "nobody will ever find it again. Typesetting is the composition of text by means of "
    "arranging physical type or its digital equivalents. ";

} // namespace glyve::bench
