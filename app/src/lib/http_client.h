// The application's one HTTP client, on libcurl.
//
// One I/O thread, started on first use, drives every transfer through a
// libcurl multi handle; `send` only queues, so no runtime worker ever waits
// on the network and the completion runs on the I/O thread (keep it short:
// answer, post, return). Each transfer is its own easy handle that neither
// takes nor leaves a connection behind and keeps no cookies.
//
// A redirect keeps method and body as browsers do: 303 asks with GET and
// no body (HEAD stays HEAD), 301 and 302 turn POST into GET, 307 and 308
// keep both.
//
// Redirects are followed here, not by libcurl: after each response the
// caller's rule sees the status, the target and the addresses visited so
// far, and decides; a redirect it does not follow is the answer. One
// deadline covers the whole chain. The final response's head may be refused
// by the caller before its body is read, and the body streams in under the
// caller's cap, so no more than the cap is ever held.
//
// Trust: the public roots stored in the program, never the system's store;
// a test build may add its own CA (`set_test_ca_file`). Proxies come from
// libcurl's proxy environment variables.
//
// Failures read "{kind} for url ({url}): {libcurl's message}", with the
// kinds "error sending request", "operation timed out" and "error reading
// response body"; a refusal by the caller's head check or cap is the
// caller's own text.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

struct HttpHeader {
  std::string name;  // as the peer spelled it
  std::string value;
};

struct HttpReply {
  long status = 0;
  std::string url;  // the address this response came from
  std::vector<HttpHeader> headers;
  std::string body;
  bool truncated = false;  // the body was cut at the transfer's cap (`cut_at_cap`)

  // The first header of that name, compared without ASCII case.
  const std::string* header(std::string_view name) const;
};

struct RedirectStep {
  long status;
  std::string_view target;             // absolute
  std::span<const std::string> visited;  // the requested address first
};
using RedirectRule = std::function<bool(const RedirectStep&)>;
// Sees the final response's status and headers (empty body) before its body
// is read; a text refuses the response with that text.
using HeadCheck = std::function<std::optional<std::string>(const HttpReply& head)>;

struct HttpTransfer {
  std::string method = "GET";
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;
  RedirectRule follow;   // none: no redirect is followed
  HeadCheck check_head;  // none: every response is taken
  std::size_t body_cap = std::numeric_limits<std::size_t>::max();
  std::string too_large;  // the failure once the body would pass the cap
  // Instead of failing, keep the body's first `body_cap` bytes, stop the
  // transfer there and answer with `truncated` set.
  bool cut_at_cap = false;
  // The request goes out with the caller's headers only: libcurl adds no
  // form content type and no "Expect: 100-continue" unless they are given.
  bool plain_body = false;
  std::string protocols = "http,https";        // of the address and of every redirect target
  std::chrono::milliseconds connect_timeout{0};  // per hop; 0: only the whole limit
  // Set from any thread, it ends the transfer within about a second with
  // `cancelled_text`.
  std::shared_ptr<std::atomic<bool>> cancel;
  std::string cancelled_text;
};

struct HttpOutcome {
  std::optional<HttpReply> reply;
  std::string error;  // when there is no reply
};
using HttpDone = std::function<void(HttpOutcome)>;

class HttpClient {
 public:
  struct Options {
    std::chrono::milliseconds timeout{10'000};  // for the whole redirect chain
    std::string ca_file;                         // empty: the stored roots (and a test CA)
  };
  explicit HttpClient(Options options);

  // Queues the transfer; `done` is called once, on the I/O thread.
  void send(HttpTransfer transfer, HttpDone done) const;

 private:
  Options options_;
};

// The standard reason phrase of an HTTP status, or empty.
std::string_view http_reason_phrase(long status);

// A CA file trusted besides the stored roots by every client built after
// it, for test builds and the automated app; empty removes it.
void set_test_ca_file(std::string path);

}  // namespace velmo
