// The HTTP request runner's commands: sending one request the page has
// resolved, and the three sources of outside values for its variables (the
// environments file, process variables and .env files).
//
// `http_send` hands one transfer to the HTTP client and answers from the
// client's thread. Each call has its own client and nothing is shared:
// no connection, cookie or cache outlives the call. Redirects are followed
// only to the starting host on its scheme and port, or from http up to
// https on the default ports; the body stops at 1 MiB, which is reported
// as `truncated`, not as a failure; any status is an answer.
//
// Process variables and .env keys are read only when their names begin
// with "VELMO_", so a document cannot lift the user's other secrets.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "lib/command.h"

namespace velmo {

inline constexpr std::size_t HTTP_BODY_LIMIT = 1'048'576;
inline constexpr std::string_view HTTP_VARIABLE_PREFIX = "VELMO_";

// `timeoutSecs` as the whole exchange's limit: 30 s when absent, else
// within 1 … 120 s.
std::chrono::seconds http_send_timeout(std::optional<std::uint64_t> seconds);

// Whether a redirect from the request's first address `start` to `target`
// is followed, `visited` addresses (the first included) having been asked.
bool http_redirect_allowed(std::string_view start, std::string_view target, std::size_t visited);

void cmd_http_send(CommandCall& call);
void cmd_http_env(CommandCall& call);
void cmd_http_process_env(CommandCall& call);
void cmd_http_dotenv(CommandCall& call);

}  // namespace velmo
