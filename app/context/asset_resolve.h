// From a request of the page to a file of the asset table.
//
// A request path is cleaned (one trailing "/" dropped, percent escapes
// decoded with invalid UTF-8 replaced, one leading "/" dropped, empty means
// "index.html") and looked up as itself, then with ".html", then with
// "/index.html", and at last as "index.html": any path the table lacks is
// answered with the page, so the page can route by its own address. Pages
// (keys ending ".html") carry the content-security policy with the table's
// hashes for that page added; nothing else carries a policy.
#pragma once

#include "asset_table.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmo {

struct AssetResponse {
  std::string key;
  std::vector<std::uint8_t> body;
  std::string content_type;
  std::optional<std::string> content_security_policy;
};

// The response for a request path, or an error naming the path when not even
// the page is in the table. `tried` collects every key looked up, in order.
std::variant<AssetResponse, std::string> resolve_asset(const AssetTable& table, std::string_view request_path,
                                                       std::string_view policy,
                                                       std::vector<std::string>* tried = nullptr);

// Percent escapes decoded; byte runs that are not UTF-8 become U+FFFD.
std::string percent_decode_lossy(std::string_view text);

// The policy with each hash appended to script-src (style hashes to style-src).
std::string policy_with_hashes(std::string_view policy, std::span<const ScriptHash> hashes);

// ".svg" by name; otherwise the content's signature; otherwise, and for text,
// the path's extension.
std::string content_type_for(std::string_view path, std::span<const std::uint8_t> content);

}  // namespace velmo
