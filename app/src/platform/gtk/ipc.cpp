// Commands from the page over the "ipc" scheme.
//
// A command is one POST to ipc://localhost/{name, percent-encoded}; its body
// is JSON (application/json) or raw bytes (application/octet-stream), read
// asynchronously before the command runs. Answers: 200 with JSON, 200 with
// application/octet-stream for bytes, 400 with the message as a JSON string.
// The scheme is CORS-enabled, so the page's cross-origin request needs no
// preflight of its own (WebKit sends none to such a scheme); should one come,
// it is answered here and may be cached for a day, so a command stays one
// request.
#include <cassert>
#include <cctype>

#include <nlohmann/json.hpp>

#include "asset_resolve.h"
#include "lib/json_out.h"
#include "permissions.h"
#include "shell_internal.h"

namespace velmo {
namespace {

const std::vector<std::pair<std::string, std::string>>& cors_headers() {
  static const std::vector<std::pair<std::string, std::string>> headers{
      {"Access-Control-Allow-Origin", "*"},
  };
  return headers;
}

GBytes* bytes_of(std::string text) {
  auto* owned = new std::string(std::move(text));
  return g_bytes_new_with_free_func(owned->data(), owned->size(),
                                    [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
}

void answer_refused(WebKitURISchemeRequest* request) {
  finish_request(request, 403, "application/json", bytes_of(json_string("request refused")), cors_headers());
}

// Carries one command's answer back to its scheme request. The request is a
// WebKit object: it is finished, and released, on the main loop only.
class SchemeAnswer final : public Answer {
 public:
  explicit SchemeAnswer(WebKitURISchemeRequest* request) : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}

  ~SchemeAnswer() override {
    // A command that dropped its request without answering must not leave
    // the page waiting for ever.
    if (!answered()) error("the command ended without an answer");
    WebKitURISchemeRequest* request = request_;
    post_to_main_loop([request] { g_object_unref(request); });
  }

 protected:
  void deliver_json(std::string text) override { finish(200, "application/json", std::move(text)); }
  void deliver_bytes(std::vector<std::uint8_t> data) override {
    auto* owned = new std::vector<std::uint8_t>(std::move(data));
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, owned);
    finish_bytes(200, "application/octet-stream", bytes);
  }
  void deliver_error(std::string message) override { finish(400, "application/json", json_string(message)); }

 private:
  void finish(guint status, const char* type, std::string body) { finish_bytes(status, type, bytes_of(std::move(body))); }
  void finish_bytes(guint status, const char* type, GBytes* bytes) {
    // A synchronous command answers on the main thread: no detour through
    // the loop, which would cost every command one more wake-up.
    if (g_main_context_is_owner(g_main_context_default())) {
      return finish_request(request_, status, type, bytes, cors_headers());
    }
    WebKitURISchemeRequest* request = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request_));
    post_to_main_loop([request, status, type, bytes] {
      finish_request(request, status, type, bytes, cors_headers());
      g_object_unref(request);
    });
  }

  WebKitURISchemeRequest* request_;
};

struct PendingBody {
  WebKitURISchemeRequest* request;
  std::weak_ptr<Shell*> shell;
  std::string name;
  std::map<std::string, std::string> headers;
  bool raw;
  GOutputStream* sink;
};

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void body_read(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingBody> pending(static_cast<PendingBody*>(data));
  GError* error = nullptr;
  g_output_stream_splice_finish(G_OUTPUT_STREAM(source), result, &error);
  auto shell = pending->shell.lock();
  if (error || !shell || !*shell) {
    std::string message = error ? std::string("request body: ") + error->message : "the shell has gone";
    if (error) g_error_free(error);
    finish_request(pending->request, 400, "application/json", bytes_of(json_string(message)), cors_headers());
  } else {
    GBytes* bytes = g_memory_output_stream_steal_as_bytes(G_MEMORY_OUTPUT_STREAM(pending->sink));
    gsize size = 0;
    const auto* data_bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes, &size));
    CommandRequest request;
    request.name = std::move(pending->name);
    if (pending->raw) {
      request.body = RawBody(data_bytes, data_bytes + size);
    } else {
      std::string text(reinterpret_cast<const char*>(data_bytes), size);
      request.body = JsonBody{text.empty() ? std::string("{}") : std::move(text)};
    }
    g_bytes_unref(bytes);
    request.headers = std::move(pending->headers);
    request.window = (*shell)->context().main_window().label;
    request.answer = std::make_shared<SchemeAnswer>(pending->request);
    (*shell)->run_command(std::move(request));
  }
  g_object_unref(pending->sink);
  g_object_unref(pending->request);
}

}  // namespace

void Shell::handle_ipc(WebKitURISchemeRequest* request) {
  assert_main_thread();
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  SoupMessageHeaders* soup = webkit_uri_scheme_request_get_http_headers(request);
  // The view's address changes when a navigation starts, while the old
  // document still runs until the new one commits; the request's own Origin
  // names the document that sent it, so both must be ours.
  const char* origin = soup ? soup_message_headers_get_one(soup, "Origin") : nullptr;
  if (!is_own_page(webkit_uri_scheme_request_get_web_view(request)) || !origin || !is_own_origin(origin)) {
    return answer_refused(request);
  }

  if (method && std::string_view(method) == "OPTIONS") {
    auto headers = cors_headers();
    headers.emplace_back("Access-Control-Allow-Methods", "POST, GET, OPTIONS");
    const char* asked = soup ? soup_message_headers_get_one(soup, "Access-Control-Request-Headers") : nullptr;
    headers.emplace_back("Access-Control-Allow-Headers", asked ? asked : "*");
    headers.emplace_back("Access-Control-Max-Age", "86400");
    return finish_request(request, 204, "text/plain", g_bytes_new_static("", 0), headers);
  }

  const char* path = webkit_uri_scheme_request_get_path(request);
  std::string_view encoded = path ? path : "";
  if (encoded.starts_with('/')) encoded.remove_prefix(1);

  auto pending = std::make_unique<PendingBody>();
  pending->name = percent_decode_lossy(encoded);
  pending->shell = handle();
  pending->raw = false;
  if (soup) {
    soup_message_headers_foreach(
        soup,
        [](const char* name, const char* value, gpointer data) {
          static_cast<std::map<std::string, std::string>*>(data)->insert_or_assign(lower(name), value);
        },
        &pending->headers);
  }
  if (auto it = pending->headers.find("content-type"); it != pending->headers.end()) {
    pending->raw = it->second.starts_with("application/octet-stream");
  }
  pending->request = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request));
  pending->sink = g_memory_output_stream_new_resizable();
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (!body) body = g_memory_input_stream_new();
  GOutputStream* sink = pending->sink;
  g_output_stream_splice_async(sink, body,
                               static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE |
                                                                     G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
                               G_PRIORITY_DEFAULT, nullptr, body_read, pending.release());
  g_object_unref(body);
}

void Shell::run_command(CommandRequest request) {
  assert_main_thread();
  if (request.name.starts_with("plugin:") && run_shell_call(request.name, request)) return;
  std::string name = request.name;
  auto answer = request.answer;
  if (!request.name.starts_with("plugin:") && parts_.command_handler(platform(), std::move(request))) return;
  answer->error("Command " + name + " not found");
}

// The gate in front of every shell operation: the key must be granted to
// the calling window, and a scoped operation's URL must be in its scope.
// Only the main view showing our own page gets here (handle_ipc refuses the
// rest). A granted operation this shell does not have answers "not supported".
bool Shell::run_shell_call(const std::string& name, CommandRequest& request) {
  std::string args = "{}";
  if (auto* json = std::get_if<JsonBody>(&request.body)) args = std::move(json->text);

  std::optional<std::string> url;
  if (const PermissionEntry* entry = find_permission(name); entry && entry->grant.scope != 0) {
    auto parsed = nlohmann::json::parse(args, nullptr, false);
    if (parsed.is_object() && parsed.contains("url") && parsed["url"].is_string()) url = parsed["url"].get<std::string>();
  }
  GateRequest gate{name, request.window, true, url ? std::optional<std::string_view>(*url) : std::nullopt};
  if (auto refusal = check_shell_operation(gate)) {
    request.answer->error(std::move(*refusal));
    return true;
  }

  std::string_view rest = std::string_view(name).substr(7);
  std::size_t bar = rest.find('|');
  ShellCall call;
  call.group = std::string(rest.substr(0, bar));
  call.command = std::string(rest.substr(bar + 1));
  call.args = std::move(args);
  call.answer = request.answer;
  bool handled = false;
  bool plugin_group = false;
  for (auto& plugin : parts_.plugins) {
    if (plugin->group() != call.group) continue;
    plugin_group = true;
    handled = plugin->handle(*this, call);
    break;
  }
  if (!plugin_group) handled = handle_core_call(*this, call);
  if (!handled) request.answer->error(name + " not supported");
  return true;
}

}  // namespace velmo
