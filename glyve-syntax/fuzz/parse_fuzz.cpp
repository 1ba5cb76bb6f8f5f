// libFuzzer target: the first byte picks the entry point (by its value
// modulo 3: markup, code, math), the rest is the source text. Inputs that
// are not UTF-8 are skipped: sources are decoded before they are parsed.
// Markup inputs are also made into a source, whose numbering and span
// look-up are checked. Any broken invariant aborts, so the fuzzer reports it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "glyve-syntax/src/parser.hpp"
#include "glyve-syntax/src/source.hpp"
#include "glyve-syntax/src/tree_check.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace {

bool valid_utf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t c = glyve::decode_utf8(text, pos);
        if (c == 0xfffd && text.substr(start, 3) != "\xEF\xBF\xBD") return false;
    }
    return true;
}

void report(const glyve::TreeCheck& check) {
    if (check.ok) return;
    std::fprintf(stderr, "tree invariant broken at byte %llu: %s\n", static_cast<unsigned long long>(check.offset),
                 check.problem.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!valid_utf8(text)) return 0;
    glyve::SyntaxNode root;
    switch (data[0] % 3) {
    case 0: root = glyve::parse(text); break;
    case 1: root = glyve::parse_code(text); break;
    default: root = glyve::parse_math(text); break;
    }
    report(glyve::check_tree_invariants(text, root));
    if (data[0] % 3 == 0) {
        // Markup inputs also as a source: numbering order and span look-up.
        static const glyve::FileId file =
            glyve::file_id_new(std::nullopt, glyve::virtual_path_new("/fuzz.glv").value()).value();
        const glyve::Source source = glyve::source_new(file, text);
        report(glyve::check_tree_invariants(text, source.root()));
        report(glyve::check_source_find(source));
    }
    return 0;
}
