/*
 * Holds both policy texts as constants and returns views of them, so callers need not free or copy
 * anything.
 */
#include "content_policy.h"

namespace velmo {
namespace {

// Under the CSP standard, a hash added to style-src would make browsers ignore its
// 'unsafe-inline'.
constexpr std::string_view PRODUCTION =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self' ipc:; "
    "object-src 'none'; base-uri 'self'; form-action 'none'; frame-ancestors 'none'";

constexpr std::string_view DEVELOPMENT =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; "
    "connect-src 'self' ipc: ws://localhost:* http://localhost:*; "
    "object-src 'none'; base-uri 'self'; form-action 'none'; frame-ancestors 'none'";

}  // namespace

ContentPolicy content_policy() { return {PRODUCTION, DEVELOPMENT}; }

}  // namespace velmo
