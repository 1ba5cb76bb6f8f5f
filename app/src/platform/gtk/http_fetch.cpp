// HTTP fetch for the page, on libcurl in the task runtime.
//
// The gate in front of the shell's operations lets through only the update
// feed's address. One call makes the whole request and answers the status
// and the body. A call that names a request id ("rid") can be ended early by
// `fetch_cancel` with the same id; the fetch then fails as cancelled.
#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "lib/json_out.h"
#include "lib/runtime.h"
#include "shell_internal.h"

namespace velmo {
namespace {

using Json = nlohmann::json;

struct FetchResult {
  long status = 0;
  std::string body;
  std::string error;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
  auto* body = static_cast<std::string*>(out);
  constexpr std::size_t LIMIT = 16 * 1024 * 1024;
  if (body->size() + size * count > LIMIT) return 0;  // refuse bodies past 16 MiB
  body->append(data, size * count);
  return size * count;
}

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

int check_cancel(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

FetchResult fetch(const std::string& url, const std::string& method, long connect_timeout_ms,
                  const CancelFlag& cancelled) {
  FetchResult result;
  // Started on first use: its TLS set-up would otherwise delay every start.
  static const CURLcode started = curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* curl = started == CURLE_OK ? curl_easy_init() : nullptr;
  if (!curl) {
    result.error = "http: cannot start a request";
    return result;
  }
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (connect_timeout_ms > 0) curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connect_timeout_ms);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, check_cancel);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, cancelled.get());
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_ABORTED_BY_CALLBACK) {
    result.error = url + ": request cancelled";
  } else if (code != CURLE_OK) {
    result.error = url + ": " + curl_easy_strerror(code);
  } else {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  }
  curl_easy_cleanup(curl);
  return result;
}

class HttpFetchPlugin final : public ShellPlugin {
 public:
  std::string_view group() const override { return "http"; }

  bool handle(Shell& shell, ShellCall& call) override {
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
    shell.platform().runtime().spawn([answer = call.answer, url, method, timeout, cancelled, rid,
                                      pending = pending_] {
      FetchResult r = fetch(url, method, timeout, cancelled);
      if (rid) {
        std::lock_guard lock(pending->mutex);
        if (auto it = pending->flags.find(*rid); it != pending->flags.end() && it->second == cancelled) {
          pending->flags.erase(it);
        }
      }
      if (!r.error.empty()) return answer->error(r.error);
      std::string out;
      JsonWriter(out).begin_object().key("status").i64(r.status).member("body", r.body).end_object();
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
