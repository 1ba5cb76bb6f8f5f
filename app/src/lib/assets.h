// The document's assets folder and remote images: the bodies of
// `import_asset`, `save_asset` and `fetch_remote_image`.
//
// Stored images go into "{document folder}/assets" under a cleaned name that
// no other file has; the answer is the address the document then uses
// ("assets/{name}"). The assets folder is opened once and checked where it
// really leads, and files are created relative to that open folder, so a
// link named "assets" cannot carry a pasted image into a sensitive folder.
// A store that fails part-way removes the file it created.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "command.h"

namespace velmo {

inline constexpr std::size_t ASSET_SIZE_LIMIT = 52'428'800;         // "50 MB"
inline constexpr std::size_t REMOTE_IMAGE_SIZE_LIMIT = 10'485'760;  // "10 MB"
inline constexpr std::size_t ASSET_STEM_LIMIT = 60;                 // characters

// The named header of the request, percent-decoded, into `value`; the error
// text when it is missing, not visible ASCII, or not UTF-8 once decoded.
std::optional<std::string> request_header(const CommandRequest& request, std::string_view name,
                                          std::string& value);

// Percent-decodes `text` ("%" and two hex digits become that byte; "+" and
// any other "%" stay as they are).
std::string percent_decode(std::string_view text);

// Nothing when `bytes` are UTF-8; else the error's text ("invalid utf-8
// sequence of {} bytes from index {}", "incomplete utf-8 byte sequence from
// index {}").
std::optional<std::string> utf8_error_text(std::string_view bytes);

// The file's stem as stored: letters, digits, "-" and "_"; anything else a
// single "-", none at either end, at most 60 characters, "image" if empty.
std::string clean_asset_stem(std::string_view stem);

// Stores `bytes` as a new file in "{folder}/assets": "assets/{name}", or the
// error text.
struct AssetResult {
  std::string address;               // when stored
  std::optional<std::string> error;  // else
};
AssetResult store_asset_image(const std::string& folder, std::string_view name, std::string_view bytes);

// The whole fetch's time limit (10 s); tests shorten it.
void set_remote_image_timeout_for_testing(std::chrono::milliseconds limit);

void cmd_import_asset(CommandCall& call);
void cmd_save_asset(CommandCall& call);
void cmd_fetch_remote_image(CommandCall& call);

}  // namespace velmo
