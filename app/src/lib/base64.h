// Standard Base64 (RFC 4648): the alphabet with "+" and "/", padded with "="
// to a multiple of four characters, no line breaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace velmo {

std::string base64_encode(std::span<const std::uint8_t> bytes);

// Appends the encoding to `out`, for callers that reuse one string.
void base64_append(std::string& out, std::span<const std::uint8_t> bytes);

}  // namespace velmo
