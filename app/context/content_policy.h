// The page's content-security policy.
//
// The page may load only what the asset table serves (plus data and blob
// images and data fonts), may connect only to its own origin and the command
// scheme, runs no inline script that is not listed by hash, and cannot be
// framed, submit forms or embed objects. So the page never reaches the
// network itself: remote images, the update feed and everything else go
// through native commands or the shell's operations.
//
// The shell adds the page's script hashes when it serves an HTML page
// (`policy_with_hashes`). The development variant differs only at the end of connect-src, where the
// development server's live-reload socket and requests are allowed.
#pragma once

#include <string_view>

namespace velmo {

struct ContentPolicy {
  std::string_view production;
  std::string_view development;
};

// Both texts, fixed for the life of the process.
ContentPolicy content_policy();

}  // namespace velmo
