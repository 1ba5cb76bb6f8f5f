/*
 * Runs the HTTP commands through a headless platform and compares their answers with exact texts
 * and values. Requests go to a local peer whose routes echo, delay, redirect or send bodies of
 * chosen sizes, so what was sent and what was reported can both be checked. The timeout and
 * redirect rules are also called directly, without a network. The value lookups work on temporary
 * folders and on variables the tests set themselves.
 */
#include "http/http_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "lib/test_support.h"
#include "platform/headless/headless_platform.h"

namespace velmo::http_test {
namespace {

using Json = nlohmann::json;
using Kind = CommandOutcome::Kind;
using testing::TempDir;
using testing::write_file;

// Any other outcome comes back as marked text, so a comparison with the expected message fails and
// shows what came instead.
std::string error_of(const CommandOutcome& out) {
  return out.kind == Kind::Error ? out.text : "(not an error: " + out.text + ")";
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Headers are a list of pairs rather than an object, because their order and repeated names have
// to survive.
Json request(const std::string& method, const std::string& url, const Pairs& headers = {}) {
  Json list = Json::array();
  for (const auto& [name, value] : headers) list.push_back(Json::array({name, value}));
  return Json{{"method", method}, {"url", url}, {"headers", list}};
}

// The result is `size` bytes long with the tail included, so the tail must not be longer than
// `size`: the subtraction is unsigned and would wrap.
std::string with_bytes(std::size_t size, std::string_view tail) {
  std::string s(size - tail.size(), 'a');
  return s + std::string(tail);
}

// The peer and its folder are started once and shared by the suite, so its reports pile up over
// the tests; each test has a platform of its own.
class HttpSend : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A proxy set in the surrounding shell could otherwise take the requests meant for the local
    // peer.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);
    dir = new TempDir;
    Json many = Json::object();
    // Starting at 1000 keeps every number four digits wide, so the order by name, in which the
    // JSON object holds them, is also the order by number.
    for (int i = 0; i < 150; ++i) many["X-H" + std::to_string(1000 + i)] = "v";
    // "é" is C3 A9: the limit falls between the two bytes.
    std::string cut = with_bytes(HTTP_BODY_LIMIT, "\xC3") + "\xA9 and more";
    // The table is handed over as JSON text, and writing it throws on invalid UTF-8. So `cut`
    // holds both bytes of its "é" and is only split by the limit, and the image's bytes are given
    // in base64.
    Json routes = {
        {"/echo", {{"echo", true}}},
        {"/slow", {{"delay_ms", 3000}, {"body", "late"}}},
        {"/big", {{"body_size", 2 * HTTP_BODY_LIMIT}}},
        {"/huge", {{"body_size", 64 * HTTP_BODY_LIMIT}}},
        {"/exact", {{"body", with_bytes(HTTP_BODY_LIMIT, "")}}},
        {"/png", {{"headers", {{"Content-Type", "image/png"}}}, {"body_base64", "iVBORw0KGgoAAAANSUhEUgAAAAE="}}},
        {"/cut", {{"body", cut}}},
        {"/many", {{"headers", many}, {"body", "x"}}},
        {"/long", {{"headers", {{"X-Long", std::string(10000, 'v')}}}, {"body", "x"}}},
        {"/missing", {{"status", 404}, {"body", "gone"}}},
        {"/broken", {{"status", 500}}},
        {"/to-localhost", {{"redirect", "http://localhost:1/echo"}}},
        {"/to-port", {{"redirect", "http://127.0.0.1:1/echo"}}},
        {"/post-303", {{"redirect", "/echo"}, {"status", 303}}},
        {"/post-307", {{"redirect", "/echo"}, {"status", 307}}},
    };
    // Ten redirects from /r1 to /r11 are one more than is followed; the nine from /n1 to /n10
    // below just fit.
    for (int i = 1; i <= 10; ++i) routes["/r" + std::to_string(i)] = {{"redirect", "/r" + std::to_string(i + 1)}};
    routes["/r11"] = {{"body", "end"}};
    for (int i = 1; i <= 9; ++i) routes["/n" + std::to_string(i)] = {{"redirect", "/n" + std::to_string(i + 1)}};
    routes["/n10"] = {{"body", "end"}};
    peer = new testing::HttpPeer(VELMO_HTTP_PEER, routes.dump(), dir->path(), false);
  }
  static void TearDownTestSuite() {
    // The peer goes first, since it was given the folder's path to work with.
    delete peer;
    delete dir;
  }
  CommandOutcome send(const Json& r) { return p.run("http_send", Json{{"request", r}}.dump()); }
  // After a failure the caller gets an empty object, so an error's plain text is never parsed as
  // JSON.
  Json ok(const Json& r) {
    auto out = send(r);
    EXPECT_EQ(out.kind, Kind::Json) << out.text;
    return out.kind == Kind::Json ? Json::parse(out.text) : Json::object();
  }
  // What the peer's echo route saw.
  Json echoed(const Json& r) { return Json::parse(ok(r).value("body", std::string("{}"))); }
  std::string url(std::string_view path) { return peer->url(path); }

  static TempDir* dir;
  static testing::HttpPeer* peer;
  HeadlessPlatform p;
};
TempDir* HttpSend::dir = nullptr;
testing::HttpPeer* HttpSend::peer = nullptr;

// None and 0 are different cases: the first takes the default, the second is raised to the lower
// bound.
TEST(HttpSendTimeout, DefaultAndRange) {
  EXPECT_EQ(http_send_timeout(std::nullopt).count(), 30);
  EXPECT_EQ(http_send_timeout(0).count(), 1);
  EXPECT_EQ(http_send_timeout(500).count(), 120);
  EXPECT_EQ(http_send_timeout(7).count(), 7);
}

// Each pair is judged as the first redirect, with one address visited, so only host, scheme and
// port decide. The last two checks keep the addresses alike and move only the count across its
// limit.
TEST(HttpRedirectRule, SameHostSchemeAndPort) {
  struct Case {
    const char* from;
    const char* to;
    bool follow;
  } cases[] = {
      {"http://h/a", "http://h/b", true},
      {"http://h/a", "http://h:80/b", true},
      {"http://h/a", "https://h/b", true},
      {"http://h:80/a", "https://h:443/b", true},  // default ports are no ports
      {"http://h:8080/a", "https://h:8080/b", false},
      {"http://h/a", "https://h:8443/b", false},
      {"http://h:8080/a", "https://h/b", false},
      {"https://h/a", "http://h/b", false},
      {"http://h:81/a", "http://h:81/b", true},
      {"http://h:81/a", "http://h:82/b", false},
      {"http://h/a", "http://H/b", true},  // the same host once parsed
      {"http://h/a", "http://g/b", false},
      {"http://127.0.0.1/a", "http://localhost/b", false},
  };
  for (const Case& c : cases) EXPECT_EQ(http_redirect_allowed(c.from, c.to, 1), c.follow) << c.from << " → " << c.to;
  EXPECT_TRUE(http_redirect_allowed("http://h/a", "http://h/b", 9));
  EXPECT_FALSE(http_redirect_allowed("http://h/a", "http://h/b", 10));
}

// Each record has a single fault, so the expected reason does not depend on the order of the
// checks.
TEST_F(HttpSend, ArgumentErrors) {
  const std::string prefix = "invalid args `request` for command `http_send`: ";
  Json fractional = request("GET", url("/echo"));
  fractional["timeoutSecs"] = 1.5;
  Json negative = request("GET", url("/echo"));
  negative["timeoutSecs"] = -1;
  Json no_url = {{"method", "GET"}, {"headers", Json::array()}};
  Json bad_pair = request("GET", url("/echo"));
  // One string where two belong fails on the pair's length; the pair below has the right length
  // and fails on the kind of its second element.
  bad_pair["headers"] = Json::array({Json::array({"a"})});
  Json not_text = request("GET", url("/echo"));
  not_text["headers"] = Json::array({Json::array({"a", 1})});
  struct Case {
    Json r;
    std::string reason;
  } cases[] = {
      {fractional, "member timeoutSecs: type must be unsigned integer, but is floating-point number"},
      {negative, "member timeoutSecs: type must be unsigned integer, but is negative integer"},
      {no_url, "missing required key url"},
      {bad_pair, "member headers[0]: type must be array of two strings, but is array of 1"},
      {not_text, "member headers[0]: type must be string, but is number"},
      {Json("GET"), "type must be object, but is string"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(send(c.r)), prefix + c.reason);
}

// The route waits 3 s. At least 900 ms shows that 0 did not mean giving up at once, and less than
// 2500 ms that the limit, not the late reply, ended the call.
TEST_F(HttpSend, ZeroTimeoutIsOneSecond) {
  Json r = request("GET", url("/slow"));
  r["timeoutSecs"] = 0;
  auto started = std::chrono::steady_clock::now();
  std::string error = error_of(send(r));
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(error.starts_with("operation timed out for url (" + url("/slow") + ")")) << error;
  EXPECT_GE(took, std::chrono::milliseconds(900));
  EXPECT_LT(took, std::chrono::milliseconds(2500));
}

// The messages differ in what they repeat: the method and the header's name come back as given,
// while a bad value is reported under the lower-case name and is not itself shown.
TEST_F(HttpSend, AddressMethodAndHeaderFaults) {
  struct Case {
    Json r;
    std::string error;
  } cases[] = {
      {request("GET", "ftp://x"), "ftp://x: only http and https addresses are allowed"},
      {request("GET", "mailto:a@b"), "mailto:a@b: only http and https addresses are allowed"},
      {request("GET", "nowhere"), "nowhere: relative URL without a base"},
      {request("GE T", url("/echo")), "invalid method: GE T"},
      {request("", url("/echo")), "invalid method: "},
      {request("GET", url("/echo"), {{"X-A", "a\nb"}}), "invalid value for header x-a"},
      {request("GET", url("/echo"), {{"X-B", "a\x7f"}}), "invalid value for header x-b"},
      {request("GET", url("/echo"), {{"Bad Name", "v"}}), "invalid header name: Bad Name"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(send(c.r)), c.error);
}

// Compares what the peer received with what the page asked for, including what must be replaced,
// kept or left out.
TEST_F(HttpSend, RequestArrivesAsGiven) {
  Json trimmed = echoed(request(" get ", "  " + url("/echo?q=1") + "  "));
  EXPECT_EQ(trimmed["method"], "GET");
  EXPECT_EQ(trimmed["url"], "/echo?q=1");
  EXPECT_EQ(trimmed["headers"]["user-agent"], "velmo");
  EXPECT_EQ(trimmed["headers"]["accept"], "*/*");
  EXPECT_EQ(echoed(request("PROPFIND", url("/echo")))["method"], "PROPFIND");

  // Content-Length and Host must not get through. The two X-Trace values must both arrive in
  // order, and the page's User-Agent and Accept must take the place of the defaults.
  Json r = request("POST", url("/echo"),
                   {{"Content-Length", "999"}, {"X-Trace", "one"}, {"Host", "\n"}, {"X-Trace", "two"},
                    {"User-Agent", "mine"}, {"Accept", "text/plain"}, {"X-Empty", ""}, {"X-Utf", "zoë"}});
  std::string body = "{\"a\": 1}\n" + std::string(2000, 'b');
  r["body"] = body;
  Json seen = echoed(r);
  EXPECT_EQ(seen["body"], body);
  // The true length, 9 + 2000 = 2009, and not the 999 from the header list.
  EXPECT_EQ(seen["headers"]["content-length"], std::to_string(body.size()));
  EXPECT_EQ(seen["headers"]["x-trace"], "one, two");
  EXPECT_EQ(seen["headers"]["user-agent"], "mine");
  EXPECT_EQ(seen["headers"]["accept"], "text/plain");
  EXPECT_EQ(seen["headers"]["x-empty"], "");
  // "ë" is C3 AB; read as two Latin-1 characters and written as UTF-8 again, it becomes C3 83 C2
  // AB. So the two bytes arrived unchanged.
  EXPECT_EQ(seen["headers"]["x-utf"], "zo\xC3\x83\xC2\xAB");  // the peer reads header bytes as Latin-1
  // Nothing is added on the page's behalf: the body gets no guessed type, and its size brings no
  // "expect" header.
  EXPECT_FALSE(seen["headers"].contains("content-type"));
  EXPECT_FALSE(seen["headers"].contains("expect"));
  // A body on GET stays a GET.
  Json get_body = request("GET", url("/echo"));
  get_body["body"] = "x";
  EXPECT_EQ(echoed(get_body)["method"], "GET");
}

TEST_F(HttpSend, BodyLimitAndText) {
  // Twice the limit, so exactly half is kept. The pattern counts up from 0 to 250, and 128 after
  // 127 is a continuation byte without a lead, so the body is not text.
  Json big = ok(request("GET", url("/big")));
  EXPECT_EQ(big["size"], HTTP_BODY_LIMIT);
  EXPECT_EQ(big["truncated"], true);
  EXPECT_EQ(big["binary"], true);  // bytes i % 251
  // A body that ends exactly at the limit is complete: only bytes beyond it make a reply
  // truncated.
  Json exact = ok(request("GET", url("/exact")));
  EXPECT_EQ(exact["size"], HTTP_BODY_LIMIT);
  EXPECT_EQ(exact["truncated"], false);
  EXPECT_EQ(exact["binary"], false);
  Json png = ok(request("GET", url("/png")));
  // A binary body is left out of the answer, but its size is still told.
  EXPECT_EQ(png["binary"], true);
  EXPECT_EQ(png["body"], "");
  EXPECT_EQ(png["size"], 20);
  // The last byte inside the limit is C3, half of "é". It is dropped from the text, which leaves
  // 1,048,575 letters, and the body still counts as text.
  Json cut = ok(request("GET", url("/cut")));
  EXPECT_EQ(cut["binary"], false);
  EXPECT_EQ(cut["truncated"], true);
  EXPECT_EQ(cut["body"], std::string(HTTP_BODY_LIMIT - 1, 'a'));
  // Reading stops at the limit: the peer's write fails long before its end
  // (2 MiB may all fit in the loopback's buffers, so here with 64 MiB).
  EXPECT_EQ(ok(request("GET", url("/huge")))["size"], HTTP_BODY_LIMIT);
  std::optional<Json> big_report;
  // The peer's reports cover all requests so far, and the one for /huge may come late. Each round
  // asks for one line more than were seen; a round that brings none ends the wait, and the
  // assertion below then fails.
  for (std::size_t seen = 0; !big_report;) {
    std::vector<std::string> lines = peer->reports(seen + 1, 5000);
    if (lines.size() == seen) break;  // nothing more came
    seen = lines.size();
    for (const std::string& line : lines)
      if (Json report = Json::parse(line); report["path"] == "/huge") big_report = report;
  }
  ASSERT_TRUE(big_report);
  EXPECT_EQ((*big_report)["finished"], false);
  // Half of the 64 MiB: far more than the 1 MiB read, which leaves room for what the buffers took
  // before the connection closed.
  EXPECT_LT((*big_report)["sent"], 32 * HTTP_BODY_LIMIT);
}

TEST_F(HttpSend, ResponseFields) {
  Json many = ok(request("GET", url("/many")));
  // Of 150 headers the first hundred are reported. They run from x-h1000 to x-h1099, so the cut
  // falls at the end and the order is kept.
  ASSERT_EQ(many["headers"].size(), 100u);
  EXPECT_EQ(many["headers"][0][0], "x-h1000");
  std::vector<std::string> keys;
  for (const Json& h : many["headers"]) keys.push_back(h[0]);
  EXPECT_TRUE(std::find(keys.begin(), keys.end(), "x-h1099") != keys.end());
  EXPECT_EQ(many["status"], 200);
  EXPECT_EQ(many["statusText"], "OK");
  EXPECT_GE(many["millis"], 0);
  Json longer = ok(request("GET", url("/long")));
  for (const Json& h : longer["headers"])
    if (h[0] == "x-long") {
      // The route sends 10,000 characters; the value is shortened, and the header itself stays.
      EXPECT_EQ(h[1].get<std::string>().size(), 8192u);
    }
  Json missing = ok(request("GET", url("/missing")));
  EXPECT_EQ(missing["status"], 404);
  EXPECT_EQ(missing["statusText"], "Not Found");
  EXPECT_EQ(missing["body"], "gone");
  EXPECT_EQ(ok(request("GET", url("/broken")))["statusText"], "Internal Server Error");
  // Field order as the page reads it.
  auto out = send(request("GET", url("/missing")));
  // Looks at the raw text, because parsing it into a JSON object would sort the fields and hide
  // their order.
  EXPECT_TRUE(out.text.starts_with("{\"status\":404,\"statusText\":\"Not Found\",\"headers\":[")) << out.text;
}

TEST_F(HttpSend, Redirects) {
  // /n1 to /n10 are ten addresses; when the last redirect is judged nine have been visited, which
  // is still allowed.
  Json nine = ok(request("GET", url("/n1")));
  EXPECT_EQ(nine["status"], 200);
  EXPECT_EQ(nine["body"], "end");
  // At /r10 ten addresses have been visited, so its redirect is not followed. Its own 301 becomes
  // the answer, with the location /r11 for the page to see.
  Json ten = ok(request("GET", url("/r1")));
  EXPECT_EQ(ten["status"], 301);
  for (const Json& h : ten["headers"])
    if (h[0] == "location") {
      EXPECT_EQ(h[1], "/r11");
    }
  // A refused redirect is an answer, not an error: the 301 itself comes back, and port 1 is not
  // contacted. Here the host's name differs, in the next line only the port.
  EXPECT_EQ(ok(request("GET", url("/to-localhost")))["status"], 301);
  EXPECT_EQ(ok(request("GET", url("/to-port")))["status"], 301);
  // After a 303 the request goes on as a GET without its body; after a 307 both method and body
  // are repeated.
  Json post = request("POST", url("/post-303"));
  post["body"] = "data";
  Json after_303 = echoed(post);
  EXPECT_EQ(after_303["method"], "GET");
  EXPECT_EQ(after_303["body"], "");
  post["url"] = url("/post-307");
  Json after_307 = echoed(post);
  EXPECT_EQ(after_307["method"], "POST");
  EXPECT_EQ(after_307["body"], "data");
}

// What `curl` itself sends for the same request.
Json curl_echo(const std::string& args) {
  std::string out;
  // The arguments pass through the shell, so callers put quotes around addresses and headers. The
  // proxy option keeps curl on the local peer too.
  FILE* pipe = popen(("curl -s --noproxy '*' " + args).c_str(), "r");
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  pclose(pipe);
  return Json::parse(out);
}

// Takes the command-line tool as the measure: for the same request the peer must see the same
// method, address, headers and body.
TEST_F(HttpSend, SendsWhatCurlSends) {
  auto strip = [](Json seen) {
    // The one header that has to differ, as each program sends its own name.
    seen["headers"].erase("user-agent");
    return seen;
  };
  Json get = request("GET", url("/echo?x=1"), {{"X-One", "1"}, {"X-Two", "two words"}});
  EXPECT_EQ(strip(echoed(get)), strip(curl_echo("-H 'X-One: 1' -H 'X-Two: two words' '" + url("/echo?x=1") + "'")));
  // The type is given to both sides, because curl adds a form type of its own to --data-binary
  // when none is named.
  Json post = request("POST", url("/echo"), {{"Content-Type", "application/json"}, {"X-Id", "7"}});
  post["body"] = "{\"k\":\"v\"}";
  EXPECT_EQ(strip(echoed(post)),
            strip(curl_echo("-H 'Content-Type: application/json' -H 'X-Id: 7' --data-binary '{\"k\":\"v\"}' '" +
                            url("/echo") + "'")));
}

// Every test has its own temporary folder, so a file written by one is not found by another.
class HttpValues : public ::testing::Test {
 protected:
  void SetUp() override {
    // Moves the configuration folder into the temporary one, so the user's own environments file
    // is neither read nor overwritten.
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    testing::make_dirs(dir / "config");
  }
  std::string error(const std::string& name, const Json& args) { return error_of(p.run(name, args.dump())); }
  // Takes the text out of the JSON string these commands answer with. An error comes back in
  // brackets, so a failed comparison shows its message.
  std::string value(const std::string& name, const Json& args) {
    auto out = p.run(name, args.dump());
    return out.kind == Kind::Json ? Json::parse(out.text).get<std::string>() : "(error: " + out.text + ")";
  }
  TempDir dir;
  HeadlessPlatform p;
};

// Goes through the file's three states: missing, readable and not UTF-8. The readable one comes
// back byte for byte, with its spaces and final line break, as the command does not parse it.
TEST_F(HttpValues, EnvironmentsFile) {
  auto folders = std::get<AppFolders>(p.app_folders());
  EXPECT_EQ(value("http_env", Json::object()), "{}");
  testing::make_dirs(folders.config);
  std::string path = folders.config + "/http-env.json";
  write_file(path, "{\"dev\": {\"a\": \"b\"}}\n");
  EXPECT_EQ(value("http_env", Json::object()), "{\"dev\": {\"a\": \"b\"}}\n");
  // E9 is "é" in Latin-1; followed by a quote it is no UTF-8 character.
  write_file(path, "{\"caf\xE9\": {}}");
  EXPECT_EQ(error("http_env", Json::object()), path + ": invalid UTF-8 text");
}

TEST_F(HttpValues, ProcessVariables) {
  setenv("VELMO_TEST_SET", "v a l", 1);
  unsetenv("VELMO_X");
  EXPECT_EQ(value("http_process_env", {{"name", "VELMO_TEST_SET"}}), "v a l");
  // HOME is normally set, so this shows that the name alone decides. The next line shows that the
  // prefix is matched with its case.
  EXPECT_EQ(error("http_process_env", {{"name", "HOME"}}), "only variables starting with VELMO_ can be read");
  EXPECT_EQ(error("http_process_env", {{"name", "velmo_x"}}), "only variables starting with VELMO_ can be read");
  EXPECT_EQ(error("http_process_env", {{"name", "VELMO_X"}}), "environment variable VELMO_X is not set");
}

TEST_F(HttpValues, DotenvLines) {
  // Each line stands for one rule: the export word, spaces around "=", both kinds of quotes,
  // whole-key matching, a second "=", CRLF line ends, and quotes that do not form a pair.
  struct Case {
    std::string line;
    std::string expected;
  } cases[] = {
      {"export VELMO_A = 'x y'", "x y"},
      {"VELMO_A=\"x y\"", "x y"},
      {"VELMO_AB=no\nVELMO_A=yes", "yes"},
      {"VELMO_A=b=c", "b=c"},
      {"# note\r\nVELMO_A=crlf\r\n", "crlf"},
      {"VELMO_A='", "'"},
      {"VELMO_A='mixed\"", "'mixed\""},
  };
  std::string folder = dir / "doc";
  testing::make_dirs(folder);
  for (const Case& c : cases) {
    // Replaces the previous case's file, so only this case's lines are searched.
    write_file(folder + "/.env", c.line);
    EXPECT_EQ(value("http_dotenv", {{"folder", folder}, {"name", "VELMO_A"}}), c.expected) << c.line;
  }
}

TEST_F(HttpValues, DotenvSearch) {
  std::string deep = dir / "a/b/c";
  testing::make_dirs(deep);
  write_file(dir / "a/.env", "VELMO_A=from a\nVELMO_AB=other\n");
  // The search tries c, then b, and finds the file in a.
  EXPECT_EQ(value("http_dotenv", {{"folder", deep}, {"name", "VELMO_A"}}), "from a");  // the grandparent's
  EXPECT_EQ(error("http_dotenv", {{"folder", deep}, {"name", "VELMO_NONE"}}),
            "VELMO_NONE not found in any .env from " + deep + " upwards");
  // Six folders at most: seven levels down, the file is out of reach.
  std::string deeper = dir / "a/1/2/3/4/5/6";
  testing::make_dirs(deeper);
  EXPECT_EQ(error("http_dotenv", {{"folder", deeper}, {"name", "VELMO_A"}}),
            "VELMO_A not found in any .env from " + deeper + " upwards");
  EXPECT_EQ(value("http_dotenv", {{"folder", dir / "a/1/2/3/4/5"}, {"name", "VELMO_A"}}), "from a");
  EXPECT_EQ(error("http_dotenv", {{"folder", ""}, {"name", "VELMO_A"}}),
            "save the document first: .env is looked up next to it");
  EXPECT_EQ(error("http_dotenv", {{"folder", deep}, {"name", "HOME"}}), "only keys starting with VELMO_ can be read");
  // The folder exists but lies under .ssh, so the path check refuses it and the answer is not the
  // "not found" of a finished search.
  std::string secret = dir / "home/.ssh/keys";
  testing::make_dirs(secret);
  EXPECT_EQ(error("http_dotenv", {{"folder", secret}, {"name", "VELMO_A"}}), secret + ": path not allowed");
}

}  // namespace
}  // namespace velmo::http_test
