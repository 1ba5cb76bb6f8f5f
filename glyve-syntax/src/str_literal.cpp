/*
 * Decodes a string literal by copying the stretches between backslashes unchanged and handling one
 * escape at a time.
 */
#include "glyve-syntax/src/str_literal.hpp"

#include <charconv>
#include <cctype>
#include <cstdint>

#include "glyve-utils/src/unicode.hpp"

namespace glyve {

Str str_literal_get(std::string_view text) {
    // Drops the first and last byte without checking that they are quotes; a text shorter than two
    // bytes gives an empty value.
    const std::string_view body = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view();
    // Without a backslash the body is already the value, so the loop is skipped.
    if (body.find('\\') == std::string_view::npos) return Str(body);
    Str out;
    std::size_t i = 0;
    while (i < body.size()) {
        const std::size_t next_backslash = body.find('\\', i);
        if (next_backslash == std::string_view::npos) {
            out.append(body.substr(i));
            break;
        }
        out.append(body.substr(i, next_backslash - i));
        // `start` stays on the backslash, so an escape that cannot be decoded can be copied from
        // there as written.
        const std::size_t start = next_backslash;
        i = start + 1;
        // A backslash at the very end has nothing to escape and is kept.
        if (i >= body.size()) {
            out.append(body.substr(start));
            break;
        }
        const char c = body[i];
        switch (c) {
        case '\\': out.push_back('\\'); ++i; break;
        case '"': out.push_back('"'); ++i; break;
        case 'n': out.push_back('\n'); ++i; break;
        case 'r': out.push_back('\r'); ++i; break;
        case 't': out.push_back('\t'); ++i; break;
        case 'u':
            if (i + 1 < body.size() && body[i + 1] == '{') {
                i += 2;
                const std::size_t hex_start = i;
                while (i < body.size() && std::isxdigit(static_cast<unsigned char>(body[i]))) ++i;
                const std::string_view hex = body.substr(hex_start, i - hex_start);
                if (i < body.size() && body[i] == '}') ++i;
                uint32_t value = 0;
                const auto [ptr, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
                const bool ok = !hex.empty() && ec == std::errc() && ptr == hex.data() + hex.size() &&
                                value <= 0x10ffff && !(value >= 0xd800 && value <= 0xdfff);
                if (ok) {
                    char buf[4];
                    out.append(std::string_view(buf, encode_utf8(value, buf)));
                } else {
                    out.append(body.substr(start, i - start));
                }
                break;
            }
            [[fallthrough]];
        default: {
            // Keep the backslash and the whole character after it.
            std::size_t pos = i;
            decode_utf8(body, pos);
            out.append(body.substr(start, pos - start));
            i = pos;
            break;
        }
        }
    }
    return out;
}

} // namespace glyve
