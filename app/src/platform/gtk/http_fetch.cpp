// HTTP fetch for the page, on libcurl in the task runtime.
//
// The page may reach only the addresses its scope allows, and the scopes
// come with the permission work: until then the allow list is empty and
// every call is refused before anything goes out.
#include <curl/curl.h>
#include <nlohmann/json.hpp>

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

FetchResult fetch(const std::string& url, const std::string& method, long connect_timeout_ms) {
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
  CURLcode code = curl_easy_perform(curl);
  if (code != CURLE_OK) {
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
    if (call.command != "fetch") return false;
    Json args = Json::parse(call.args, nullptr, false);
    if (args.is_discarded() || !args.is_object() || !args.contains("url") || !args["url"].is_string()) {
      call.answer->error("invalid args `url` for http|fetch: expected a string");
      return true;
    }
    std::string url = args["url"].get<std::string>();
    if (!allowed(url)) {
      call.answer->error(url + ": address not allowed");
      return true;
    }
    std::string method = args.value("method", "GET");
    long timeout = args.value("connectTimeout", 0L);
    shell.platform().runtime().spawn([answer = call.answer, url, method, timeout] {
      FetchResult r = fetch(url, method, timeout);
      if (!r.error.empty()) return answer->error(r.error);
      std::string out;
      JsonWriter(out).begin_object().key("status").i64(r.status).member("body", r.body).end_object();
      answer->json(std::move(out));
    });
    return true;
  }

 private:
  // FIXME: the update feed's scope opens this with the permission tables.
  static bool allowed(std::string_view) { return false; }
};

}  // namespace

std::unique_ptr<ShellPlugin> http_fetch_plugin() { return std::make_unique<HttpFetchPlugin>(); }

}  // namespace velmo
