/*
 * Encodes three bytes at a time into four characters, written straight into space added at the end
 * of the caller's string; text already there stays.
 */
#include "base64.h"

namespace velmo {

namespace {
constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

void base64_append(std::string& out, std::span<const std::uint8_t> bytes) {
  const std::size_t n = bytes.size();
  std::size_t at = out.size();
  // Rounds up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters.
  out.resize(at + (n + 2) / 3 * 4);
  // Taken after the resize, which may move the buffer.
  char* o = out.data() + at;
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    std::uint32_t v = std::uint32_t(bytes[i]) << 16 | std::uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
    *o++ = ALPHABET[v >> 18];
    *o++ = ALPHABET[(v >> 12) & 63];
    *o++ = ALPHABET[(v >> 6) & 63];
    *o++ = ALPHABET[v & 63];
  }
  // One byte left gives two characters and "==", two give three and "=": "f" becomes "Zg==".
  if (i < n) {
    std::uint32_t v = std::uint32_t(bytes[i]) << 16;
    if (i + 1 < n) v |= std::uint32_t(bytes[i + 1]) << 8;
    *o++ = ALPHABET[v >> 18];
    *o++ = ALPHABET[(v >> 12) & 63];
    *o++ = i + 1 < n ? ALPHABET[(v >> 6) & 63] : '=';
    *o++ = '=';
  }
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  base64_append(out, bytes);
  return out;
}

}  // namespace velmo
