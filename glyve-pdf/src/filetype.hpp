#pragma once
// The file types whose data is already compressed (archives, audio and
// video), recognised by the signatures at the start of the data. Attached
// files of these types are embedded as they are: deflating them again costs
// time and gains nothing. Images and everything else are not recognised
// here; the writer decides how to store them.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace glyve {

// The MIME type of the recognised format, reading at most the first 64
// bytes; none for anything else.
std::optional<std::string_view> compressed_file_type(std::span<const uint8_t> data) noexcept;

} // namespace glyve
