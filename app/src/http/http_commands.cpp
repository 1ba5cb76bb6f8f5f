/*
 * Checks a request from the page, sends it over HTTP and turns the reply into JSON, and looks up
 * single outside values for the page. A send passes through three stages: the JSON record becomes
 * a SendRequest, that becomes an HttpTransfer, and the reply becomes the answer's text. Each of
 * the first two stages yields either its result or a fault message, and a fault ends the command
 * before anything is sent. The lookups answer with a JSON string, and names are tested against the
 * prefix before any variable or .env file is read.
 */
#include "http/http_commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/file_io.h"
#include "lib/http_client.h"
#include "lib/json_out.h"
#include "lib/path_guard.h"
#include "lib/text.h"
#include "lib/url.h"

namespace velmo {
namespace {

using Json = nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

// Counts header values, not names: a name that came three times uses three of the hundred.
constexpr std::size_t HEADERS_REPORTED = 100;
constexpr std::size_t HEADER_VALUE_CHARS = 8192;
// The first address counts too, so nine redirects are followed and the tenth is refused.
constexpr std::size_t REDIRECT_ADDRESSES = 10;
// The starting folder is one of the six, so at most five parents are searched.
constexpr std::size_t DOTENV_FOLDERS = 6;
constexpr std::size_t ENV_FILE_LIMIT = 16 * 1024 * 1024;

// An absent timeout stays apart from 0, because they end differently: none becomes 30 s, 0 becomes
// 1 s.
struct SendRequest {
  std::string method;
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;
  std::optional<std::uint64_t> timeout;
};

std::string member_fault(std::string_view member, std::string_view reason) {
  return "member " + std::string(member) + ": " + std::string(reason);
}

// The record's members by the kind checks every command argument gets, so
// the reasons read alike; a fault is the argument error's reason.
std::variant<SendRequest, std::string> decode_request(const Json& record) {
  if (!record.is_object())
    return "type must be object, but is " + std::string(record.type_name());
  SendRequest r;
  // The two names are told apart by their first letter below, so a further name in this list would
  // be stored as the url.
  for (const char* name : {"method", "url"}) {
    auto it = record.find(name);
    if (it == record.end()) return "missing required key " + std::string(name);
    if (auto fault = check_kind(ArgKind::Text, *it)) return member_fault(name, *fault);
    (name[0] == 'm' ? r.method : r.url) = it->get<std::string>();
  }
  auto headers = record.find("headers");
  if (headers == record.end()) return "missing required key headers";
  if (!headers->is_array()) return member_fault("headers", "type must be array, but is " + std::string(headers->type_name()));
  for (std::size_t i = 0; i < headers->size(); ++i) {
    const Json& pair = (*headers)[i];
    std::string member = "headers[" + std::to_string(i) + "]";
    // The length is checked before the strings, so that pair[0] and pair[1] exist when they are
    // read. ["a"] is reported as "array of 1".
    if (!pair.is_array() || pair.size() != 2)
      return member_fault(member, "type must be array of two strings, but is " +
                                      (pair.is_array() ? "array of " + std::to_string(pair.size())
                                                       : std::string(pair.type_name())));
    if (auto fault = check_kind(ArgKind::TextList, pair)) return member_fault(member, *fault);
    r.headers.push_back(HttpHeader{pair[0].get<std::string>(), pair[1].get<std::string>()});
  }
  // A null body means the same as none: the request goes out with an empty body.
  if (auto body = record.find("body"); body != record.end() && !body->is_null()) {
    if (auto fault = check_kind(ArgKind::Text, *body)) return member_fault("body", *fault);
    r.body = body->get<std::string>();
  }
  if (auto t = record.find("timeoutSecs"); t != record.end() && !t->is_null()) {
    // Must come before the conversion, which would not fail by itself: the JSON library would turn
    // 1.5 into 1 and -1 into a huge number.
    if (auto fault = check_kind(ArgKind::Unsigned, *t)) return member_fault("timeoutSecs", *fault);
    r.timeout = t->get<std::uint64_t>();
  }
  return r;
}

bool is_tchar(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Empty text is no token, so an empty method or header name is refused as well.
bool is_token(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return is_tchar(static_cast<unsigned char>(c)); });
}

// The result points into the text passed in, which has to outlive it.
std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// 0 stands for a scheme without a known port, so two addresses of such a scheme that name no port
// still compare as equal.
std::uint16_t default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return 0;
}

// Whether the bytes, not UTF-8 as a whole, are UTF-8 text up to one
// character that the cut left incomplete; then `keep` is the length before it.
bool cut_inside_character(std::string_view bytes, std::size_t& keep) {
  // Walks back to the last byte that is not a continuation byte. Three steps are enough: a
  // character has at most four bytes, and a cut one lacks at least one of them.
  std::size_t start = bytes.size();
  for (std::size_t back = 0; back < 3 && start > 0; ++back) {
    --start;
    if ((static_cast<unsigned char>(bytes[start]) & 0xC0) != 0x80) break;
  }
  if (start == bytes.size()) return false;
  auto lead = static_cast<unsigned char>(bytes[start]);
  // C0, C1 and bytes above F4 never begin a character, so they get length 0, as does a
  // continuation byte with no lead in reach.
  std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  std::string tail(bytes.substr(start));
  // A tail as long as its lead byte asks for was not cut, so the invalid bytes have another cause
  // and the body counts as binary.
  if (length == 0 || tail.size() >= length || !is_valid_utf8(bytes.substr(0, start))) return false;
  // The tail starts a real character when some continuation completes it.
  for (char c : {'\x80', '\x90', '\xA0'})
    if (is_valid_utf8(tail + std::string(length - tail.size(), c))) {
      // Three fillers cover every lead byte: after E0 the next byte must be at least A0, after F0
      // at least 90, while ED and F4 take 80. A tail such as E0 80 fits none and is refused.
      keep = start;
      return true;
    }
  return false;
}

// Writes the object by hand, which fixes the order of its fields; the JSON library's default
// object would sort them by name.
std::string response_json(const HttpReply& reply, std::uint64_t millis) {
  // Values of one name together, in the order names first came.
  std::vector<std::pair<std::string, std::vector<std::string>>> grouped;
  for (const HttpHeader& h : reply.headers) {
    std::string name;
    ascii_lower_into(h.name, name);
    auto it = std::find_if(grouped.begin(), grouped.end(), [&](const auto& g) { return g.first == name; });
    if (it == grouped.end()) {
      grouped.emplace_back(std::move(name), std::vector<std::string>{});
      // Adding a group may move the vector's storage, so the iterator is taken anew.
      it = std::prev(grouped.end());
    }
    it->second.push_back(h.value);
  }
  std::string_view body;
  bool binary = false;
  // Three cases: valid text goes out whole, text cut by the limit loses its incomplete last
  // character, and anything else is binary with an empty body. Only a truncated reply gets the
  // second reading; a complete body that ends in half a character is binary.
  if (is_valid_utf8(reply.body)) {
    body = reply.body;
  } else if (std::size_t keep = 0; reply.truncated && cut_inside_character(reply.body, keep)) {
    body = std::string_view(reply.body).substr(0, keep);
  } else {
    binary = true;
  }
  std::string out;
  out.reserve(body.size() + body.size() / 8 + 4096);
  out += "{\"status\":" + std::to_string(reply.status) + ",\"statusText\":";
  json_append_string(out, http_reason_phrase(reply.status));
  out += ",\"headers\":[";
  std::size_t count = 0;
  for (const auto& [name, values] : grouped)
    for (const std::string& value : values) {
      // Leaves only the inner loop; the names that follow stop here at their first value, so
      // nothing more is added.
      if (count == HEADERS_REPORTED) break;
      if (count++) out += ',';
      out += '[';
      json_append_string(out, lossy_utf8(name));
      out += ',';
      json_append_string(out, first_chars(lossy_utf8(value), HEADER_VALUE_CHARS));
      out += ']';
    }
  out += "],\"body\":";
  json_append_string(out, body);
  out += binary ? ",\"binary\":true" : ",\"binary\":false";
  out += reply.truncated ? ",\"truncated\":true" : ",\"truncated\":false";
  // Counts the bytes received, not those shown: a binary body is empty but keeps its size, and a
  // cut one can be a few bytes longer than its text.
  out += ",\"size\":" + std::to_string(reply.body.size()) + ",\"millis\":" + std::to_string(millis) + "}";
  return out;
}

// The request as the client sends it, or the fault's message.
std::variant<HttpTransfer, std::string> build_transfer(const SendRequest& r) {
  HttpTransfer t;
  std::string url(trim_ascii(r.url));
  auto parsed = parse_url(url);
  if (auto* fault = std::get_if<std::string>(&parsed)) return url + ": " + *fault;
  const Url& u = std::get<Url>(parsed);
  // An address such as "mailto:a@b" has no host and is refused here as well.
  if ((u.scheme != "http" && u.scheme != "https") || !u.host || u.host->empty())
    return url + ": only http and https addresses are allowed";
  t.url = u.href();
  std::string method(trim_ascii(r.method));
  // Done before the token check, so " get " is sent as GET while "GE T" still fails on its space.
  for (char& c : method)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (!is_token(method)) return "invalid method: " + r.method;
  t.method = std::move(method);
  bool agent = false;
  for (const HttpHeader& h : r.headers) {
    std::string_view name = trim_ascii(h.name);
    if (!is_token(name)) return "invalid header name: " + h.name;
    std::string lower;
    ascii_lower_into(name, lower);
    // These describe the connection and the body's framing, so the page's own values are dropped.
    // That happens before the value is checked, so a bad value in one of them is no fault.
    if (lower == "host" || lower == "connection" || lower == "content-length" || lower == "transfer-encoding")
      continue;
    std::string_view value = trim_ascii(h.value);
    for (char c : value) {
      auto b = static_cast<unsigned char>(c);
      // A line break inside a value would end the header line early. Tabs and bytes from 128 up
      // pass, so UTF-8 text is sent as it is.
      if ((b < 32 && b != '\t') || b == 127) return "invalid value for header " + lower;
    }
    agent = agent || lower == "user-agent";
    t.headers.push_back(HttpHeader{std::string(name), std::string(value)});
  }
  // Any User-Agent from the page, even an empty one, keeps this default out.
  if (!agent) t.headers.push_back(HttpHeader{"User-Agent", "velmo"});
  t.body = r.body;
  t.plain_body = true;
  t.body_cap = HTTP_BODY_LIMIT;
  t.cut_at_cap = true;
  // Every hop is judged against the first address, not the one before it. The closure holds its
  // own copy of that address because it is used after this function has returned.
  t.follow = [start = t.url](const RedirectStep& step) {
    return http_redirect_allowed(start, step.target, step.visited.size());
  };
  return t;
}

// The first line with the name wins. Keys must match whole, so VELMO_AB is passed over when
// VELMO_A is sought, and so is a line commented out with "#".
std::optional<std::string> dotenv_value(std::string_view text, std::string_view name) {
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trim_white_space(line);
    if (line.starts_with("export ")) line.remove_prefix(7);
    // Splits at the first "=", so "VELMO_A=b=c" gives "b=c".
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || trim_white_space(line.substr(0, eq)) != name) continue;
    std::string_view value = trim_white_space(line.substr(eq + 1));
    // One matching pair of quotes is removed; a lone quote or a mixed pair stays part of the
    // value. Escapes inside are not interpreted.
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return std::nullopt;
}

}  // namespace

std::chrono::seconds http_send_timeout(std::optional<std::uint64_t> seconds) {
  // Limits the unsigned number before it becomes a signed count of seconds, so a huge input gives
  // 120 and cannot turn negative.
  return std::chrono::seconds(std::clamp<std::uint64_t>(seconds.value_or(30), 1, 120));
}

bool http_redirect_allowed(std::string_view start, std::string_view target, std::size_t visited) {
  if (visited >= REDIRECT_ADDRESSES) return false;
  auto from = parse_url(start);
  auto to = parse_url(target);
  if (!std::holds_alternative<Url>(from) || !std::holds_alternative<Url>(to)) return false;
  const Url& a = std::get<Url>(from);
  const Url& b = std::get<Url>(to);
  if (a.host != b.host) return false;
  // A port equal to the scheme's default is no port in the standard's
  // reading, so "http://h:80" counts as naming none.
  if (a.scheme == b.scheme) return a.port.value_or(default_port(a.scheme)) == b.port.value_or(default_port(b.scheme));
  // The one change of scheme allowed is up to https with no port named on either side; http on
  // 8080 to https on 8080 is refused, and so is any step from https down to http.
  return a.scheme == "http" && b.scheme == "https" && !a.port && !b.port;
}

void cmd_http_send(CommandCall& call) {
  auto decoded = decode_request(call.args.record("request"));
  if (auto* fault = std::get_if<std::string>(&decoded))
    return call.answer_error(invalid_args("request", call.name, *fault));
  const SendRequest& request = std::get<SendRequest>(decoded);
  auto transfer = build_transfer(request);
  if (auto* fault = std::get_if<std::string>(&transfer)) return call.answer_error(std::move(*fault));
  HttpClient client(HttpClient::Options{http_send_timeout(request.timeout), {}});
  // The callback takes the answer and this start time by value and holds no reference to `call`,
  // since it may run after this function has returned.
  auto started = SteadyClock::now();
  // Answered from the client's thread: no worker waits for the network.
  client.send(std::move(std::get<HttpTransfer>(transfer)), [answer = call.request.answer, started](HttpOutcome outcome) {
    // Only an exchange without a reply is an error; a 404 or 500 has one and is reported like a
    // 200.
    if (!outcome.reply) return answer->error(std::move(outcome.error));
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - started).count();
    answer->json(response_json(*outcome.reply, static_cast<std::uint64_t>(millis)));
  });
}

void cmd_http_env(CommandCall& call) {
  auto folder = config_folder_or_answer(call);
  // With no folder the command has already been answered, so nothing may be answered again here.
  if (!folder) return;
  std::string path = join_path(*folder, "http-env.json");
  std::string text;
  if (int err = read_file_up_to(path, ENV_FILE_LIMIT, text)) {
    // A file that does not exist yet reads as an empty set of environments. The page gets the
    // file's text as a string, unparsed, so malformed JSON is not noticed here.
    if (err == ENOENT) return call.answer_json(json_string("{}"));
    return call.answer_error(path_error(path, err));
  }
  if (!is_valid_utf8(text)) return call.answer_error(path_error(path, "invalid UTF-8 text"));
  call.answer_json(json_string(text));
}

void cmd_http_process_env(CommandCall& call) {
  const std::string& name = call.args.text("name");
  if (!name.starts_with(HTTP_VARIABLE_PREFIX))
    return call.answer_error("only variables starting with " + std::string(HTTP_VARIABLE_PREFIX) + " can be read");
  const char* value = std::getenv(name.c_str());
  // A value that is not UTF-8 gets the same answer as a missing one; an empty value counts as set.
  if (!value || !is_valid_utf8(value)) return call.answer_error("environment variable " + name + " is not set");
  call.answer_json(json_string(value));
}

void cmd_http_dotenv(CommandCall& call) {
  const std::string& folder = call.args.text("folder");
  const std::string& name = call.args.text("name");
  if (!name.starts_with(HTTP_VARIABLE_PREFIX))
    return call.answer_error("only keys starting with " + std::string(HTTP_VARIABLE_PREFIX) + " can be read");
  // A relative or empty folder, such as that of an unsaved document, gives no place to start from.
  if (!folder.starts_with('/')) return call.answer_error("save the document first: .env is looked up next to it");
  if (auto refused = ensure_path_allowed(folder, std::nullopt)) return call.answer_error(std::move(*refused));
  std::string at = folder;
  for (std::size_t i = 0; i < DOTENV_FOLDERS; ++i) {
    std::string text;
    // A file that is missing, unreadable or not UTF-8 is passed over like one without the key, and
    // the search goes on. The nearest file that has the key wins.
    if (read_file_up_to(join_path(at, ".env"), ENV_FILE_LIMIT, text) == 0 && is_valid_utf8(text))
      if (auto value = dotenv_value(text, name)) return call.answer_json(json_string(*value));
    while (at.size() > 1 && at.back() == '/') at.pop_back();
    // The root's own .env has been tried by now, and there is no parent to go to.
    if (at == "/") break;
    std::size_t slash = at.rfind('/');
    // For "/a" the slash is at 0 and the parent is "/", where cutting at the slash would leave an
    // empty path.
    at = slash == 0 ? "/" : at.substr(0, slash);
  }
  call.answer_error(name + " not found in any .env from " + folder + " upwards");
}

}  // namespace velmo
