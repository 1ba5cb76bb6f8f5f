/*
 * Holds the two fixed content security policies and builds a page's own policy by adding script
 * and style sources to a copy of the one passed in.
 */
#include "content_policy.h"

namespace velmo {
namespace {

// Directives are separated by exactly "; ", which append_sources relies on to find them.
constexpr std::string_view PRODUCTION =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self' ipc:; "
    "object-src 'none'; base-uri 'self'; form-action 'none'; frame-ancestors 'none'";

constexpr std::string_view DEVELOPMENT =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; "
    "connect-src 'self' ipc: ws://localhost:* http://localhost:*; "
    "object-src 'none'; base-uri 'self'; form-action 'none'; frame-ancestors 'none'";

// Appends `sources` at the end of `directive`; a policy without the
// directive is left as it is (ours always has both).
void append_sources(std::string& policy, std::string_view directive, std::span<const std::string> sources) {
  if (sources.empty()) return;
  std::string head = std::string(directive) + " ";
  // The space in head keeps "script-src" from matching a longer name such as "script-src-elem".
  size_t start = policy.starts_with(head) ? 0 : policy.find("; " + head);
  if (start == std::string::npos) return;
  // Skips the two characters of "; ", or the search would stop at the separator in front of the
  // directive.
  size_t end = policy.find(';', start == 0 ? 0 : start + 2);
  if (end == std::string::npos) end = policy.size();
  std::string added;
  for (const std::string& source : sources) {
    added += ' ';
    added += source;
  }
  // Inserted before the ";", so the sources join this directive and not the next.
  policy.insert(end, added);
}

}  // namespace

ContentPolicy content_policy() { return {PRODUCTION, DEVELOPMENT}; }

std::string policy_for_page(std::string_view policy, std::span<const std::string> script_sources,
                            std::span<const std::string> style_sources) {
  std::string result(policy);
  append_sources(result, "script-src", script_sources);
  append_sources(result, "style-src", style_sources);
  return result;
}

}  // namespace velmo
