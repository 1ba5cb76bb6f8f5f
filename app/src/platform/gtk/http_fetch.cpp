// HTTP fetch for the page, through the application's HTTP client.
//
// The gate in front of the shell's operations lets through only the update
// feed's address. One call makes the whole request and answers the status
// and the body. A call that names a request id ("rid") can be ended early by
// `fetch_cancel` with the same id; the fetch then fails as cancelled.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "lib/http_client.h"
#include "lib/json_out.h"
#include "shell_internal.h"

namespace velmo {
namespace {

using Json = nlohmann::json;

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

constexpr std::size_t BODY_LIMIT = 16 * 1024 * 1024;
constexpr std::size_t MAX_REDIRECTS = 5;

// The transfer runs on the HTTP client's own thread: no runtime worker waits
// for the feed, however slow it is.
void fetch(const std::string& url, const std::string& method, long connect_timeout_ms, CancelFlag cancelled,
           HttpDone done) {
  HttpTransfer t;
  t.url = url;
  t.method = method;
  t.protocols = "https";
  t.follow = [](const RedirectStep& step) {
    return step.target.starts_with("https://") && step.visited.size() <= MAX_REDIRECTS;
  };
  t.body_cap = BODY_LIMIT;
  t.too_large = url + ": the answer is larger than 16 MiB";
  t.connect_timeout = std::chrono::milliseconds(connect_timeout_ms);
  t.cancel = std::move(cancelled);
  t.cancelled_text = url + ": request cancelled";
  HttpClient(HttpClient::Options{std::chrono::seconds(60), {}}).send(std::move(t), std::move(done));
}

class HttpFetchPlugin final : public ShellPlugin {
 public:
  std::string_view group() const override { return "http"; }

  bool handle(Shell&, ShellCall& call) override {
    if (call.command == "fetch_cancel") return cancel(call);
    if (call.command != "fetch") return false;
    Json args = Json::parse(call.args, nullptr, false);
    if (args.is_discarded() || !args.is_object() || !args.contains("url") || !args["url"].is_string()) {
      call.answer->error("invalid args `url` for http|fetch: expected a string");
      return true;
    }
    std::string url = args["url"].get<std::string>();
    std::string method = "GET";
    if (auto it = args.find("method"); it != args.end() && !it->is_null()) {
      if (!it->is_string()) return invalid(call, "method", "a string");
      method = it->get<std::string>();
    }
    long timeout = 0;
    if (auto it = args.find("connectTimeout"); it != args.end() && !it->is_null()) {
      if (!it->is_number_unsigned()) return invalid(call, "connectTimeout", "a number of milliseconds");
      timeout = static_cast<long>(std::min<std::uint64_t>(it->get<std::uint64_t>(), 600'000));
    }
    std::optional<std::uint64_t> rid;
    if (auto it = args.find("rid"); it != args.end() && !it->is_null()) {
      if (!it->is_number_unsigned()) return invalid(call, "rid", "an unsigned integer");
      rid = it->get<std::uint64_t>();
    }
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    if (rid) {
      std::lock_guard lock(pending_->mutex);
      pending_->flags[*rid] = cancelled;
    }
    fetch(url, method, timeout, cancelled,
          [answer = call.answer, cancelled, rid, pending = pending_](HttpOutcome outcome) {
            if (rid) {
              std::lock_guard lock(pending->mutex);
              if (auto it = pending->flags.find(*rid); it != pending->flags.end() && it->second == cancelled) {
                pending->flags.erase(it);
              }
            }
            if (!outcome.reply) return answer->error(std::move(outcome.error));
            std::string out;
            JsonWriter(out)
                .begin_object()
                .key("status")
                .i64(outcome.reply->status)
                .member("body", outcome.reply->body)
                .end_object();
            answer->json(std::move(out));
          });
    return true;
  }

 private:
  // Requests that can still be cancelled, by the page's id.
  struct Pending {
    std::mutex mutex;
    std::map<std::uint64_t, CancelFlag> flags;
  };

  static bool invalid(ShellCall& call, const char* key, const char* expected) {
    call.answer->error("invalid args `" + std::string(key) + "` for http|fetch: expected " + expected);
    return true;
  }

  // Ends the fetch with this id, if it is still running; answers null either way.
  bool cancel(ShellCall& call) {
    Json args = Json::parse(call.args, nullptr, false);
    if (!args.is_object() || !args.contains("rid") || !args["rid"].is_number_unsigned()) {
      call.answer->error("invalid args `rid` for http|fetch_cancel: expected an unsigned integer");
      return true;
    }
    std::lock_guard lock(pending_->mutex);
    if (auto it = pending_->flags.find(args["rid"].get<std::uint64_t>()); it != pending_->flags.end()) {
      it->second->store(true);
    }
    call.answer->json("null");
    return true;
  }

  std::shared_ptr<Pending> pending_ = std::make_shared<Pending>();
};

}  // namespace

std::unique_ptr<ShellPlugin> http_fetch_plugin() { return std::make_unique<HttpFetchPlugin>(); }

}  // namespace velmo
