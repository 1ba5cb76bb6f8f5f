/*
 * Drives the asset commands through a headless platform and compares exact answers, exact error
 * texts and the files left on disk. Small helpers reduce an outcome to one string, so a single
 * comparison covers both its kind and its content. The fetch tests share one local HTTPS peer,
 * whose routes are set up once for the suite and whose certificate the client is told to accept.
 * The fetch time limit is shared by the whole program, so each test that shortens it puts ten
 * seconds back before it ends.
 */
#include "lib/assets.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "lib/http_client.h"
#include "lib/runtime.h"
#include "lib/test_support.h"
#include "platform/headless/headless_platform.h"

namespace velmo::assets_test {
namespace {

using Json = nlohmann::json;
using Kind = CommandOutcome::Kind;
using testing::exists;
using testing::make_dirs;
using testing::make_link;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// An outcome of another kind becomes marked text instead of a parse exception, so a failed
// comparison shows the error that came back.
std::string answer_of(const CommandOutcome& out) {
  if (out.kind != Kind::Json) return "(error: " + out.text + ")";
  return Json::parse(out.text).get<std::string>();
}

std::string error_of(const CommandOutcome& out) {
  return out.kind == Kind::Error ? out.text : "(not an error: " + out.text + ")";
}

CommandOutcome import(HeadlessPlatform& p, const std::string& src, const std::string& dir) {
  return p.run("import_asset", Json{{"src", src}, {"docDir", dir}}.dump());
}

// The image travels as the raw body, while folder and file name travel as headers. Callers
// percent-encode the name themselves.
CommandOutcome save(HeadlessPlatform& p, std::map<std::string, std::string> headers, std::string_view bytes) {
  return p.run("save_asset", RequestBody{RawBody(bytes.begin(), bytes.end())}, std::move(headers));
}

// A replaced character adds a "-" unless the result already ends in one. In "a  --  b" the first
// two spaces give one dash, the two kept dashes follow, and the last two spaces add nothing: three
// dashes in all.
TEST(AssetStem, Cleaning) {
  struct Case {
    std::string_view stem, cleaned;
  } cases[] = {
      {"Photo 1 (final)", "Photo-1-final"},
      {"---", "image"},
      {"¿?", "image"},
      {"été_2024", "été_2024"},
      {"a  b", "a-b"},
      {"a  --  b", "a---b"},  // a kept "-" is not a run
      {"", "image"},
      {"日本語٣", "日本語٣"},  // alphabetic and numeric in Unicode's sense
      {"x\xE2\x80\x94y", "x-y"},
  };
  for (const Case& c : cases) EXPECT_EQ(clean_asset_stem(c.stem), c.cleaned) << c.stem;
  std::string long_stem;
  // "é" takes two bytes in UTF-8, so this stem is 160 bytes long. Keeping 60 of them (120 bytes)
  // shows that the limit counts characters and does not split one.
  for (int i = 0; i < 80; ++i) long_stem += "é";
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += "é";
  EXPECT_EQ(clean_asset_stem(long_stem), sixty);
}

TEST(RequestHeader, DecodingAndErrors) {
  CommandRequest r{"save_asset", RawBody{}, {}, {}, nullptr};
  // In "c", E2 82 is the start of a three-byte character that is cut off after "ab", hence index
  // 2. In "e", neither "%" is followed by two hex digits, so the text passes unchanged.
  r.headers = {{"a", "photo%20one+x.png"}, {"b", "%FF.png"}, {"c", "ab%E2%82"}, {"d", "caf\xC3\xA9"}, {"e", "%zz%4"}};
  struct Case {
    std::string name, value, error;
  } cases[] = {
      {"a", "photo one+x.png", ""},
      {"b", "", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"c", "", "incomplete utf-8 byte sequence from index 2"},
      {"d", "", "missing header: d"},  // not visible ASCII
      {"e", "%zz%4", ""},
      {"x-file-name", "", "missing header: x-file-name"},
  };
  for (const Case& c : cases) {
    std::string value;
    auto error = request_header(r, c.name, value);
    EXPECT_EQ(error.value_or(""), c.error) << c.name;
    if (!error) {
      EXPECT_EQ(value, c.value) << c.name;
    }
  }
}

TEST(ImportAsset, StoresUnderCleanUniqueNames) {
  TempDir t;
  make_dirs(t / "pics");
  make_dirs(t / "docs/img");
  write_file(t / "pics/Photo 1 (final).JPG", "jpeg bytes");
  write_file(t / "pics/---.png", "p");
  write_file(t / "pics/¿?.png", "q");
  write_file(t / "pics/été_2024.webp", "w");
  write_file(t / "docs/img/a.png", "a");
  HeadlessPlatform p;
  std::string docs = t / "docs";
  // The space and "(" together become one dash and the closing ")" is trimmed from the end. The
  // extension is lower-cased.
  EXPECT_EQ(answer_of(import(p, t / "pics/Photo 1 (final).JPG", docs)), "assets/Photo-1-final.jpg");
  // The same source again gets a number between stem and extension; the first copy is not
  // overwritten.
  EXPECT_EQ(answer_of(import(p, t / "pics/Photo 1 (final).JPG", docs)), "assets/Photo-1-final-1.jpg");
  EXPECT_EQ(read_file(t / "docs/assets/Photo-1-final-1.jpg"), "jpeg bytes");
  EXPECT_EQ(answer_of(import(p, t / "pics/---.png", docs)), "assets/image.png");
  // "---" and "¿?" both clean down to "image", so the second one collides with the first and takes
  // the number.
  EXPECT_EQ(answer_of(import(p, t / "pics/¿?.png", docs)), "assets/image-1.png");
  EXPECT_EQ(answer_of(import(p, t / "pics/été_2024.webp", docs)), "assets/été_2024.webp");
  // Already beside the document: answered where it is, nothing copied.
  EXPECT_EQ(answer_of(import(p, t / "docs/img/a.png", docs)), "img/a.png");
  EXPECT_FALSE(exists(t / "docs/assets/a.png"));
  // A folder that does not exist yet is made with its parents.
  EXPECT_EQ(answer_of(import(p, t / "pics/---.png", t / "new/deeper")), "assets/image.png");
  auto mode = std::filesystem::status(t / "new/deeper/assets/image.png").permissions();
  // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
  // 022 the stored file must have mode 0644.
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(static_cast<mode_t>(mode), 0666 & ~mask);
}

TEST(ImportAsset, RefusalsInOrder) {
  TempDir t;
  make_dirs(t / "docs");
  make_dirs(t / "home/.ssh/notes");
  write_file(t / "ok.png", "x");
  HeadlessPlatform p;
  // The file does not exist either, yet the format error comes back: the extension is judged
  // before the disk is consulted.
  EXPECT_EQ(error_of(import(p, t / "missing.bmp", t / "docs")), "unsupported image format");
  EXPECT_EQ(error_of(import(p, "rel.png", t / "docs")), "rel.png: path not allowed");
  // The folder lies one level below .ssh, so the refusal has to cover what is inside a sensitive
  // folder, not just the folder itself.
  std::string secret = t / "home/.ssh/notes";
  EXPECT_EQ(error_of(import(p, t / "ok.png", secret)), secret + ": path not allowed");
  EXPECT_EQ(error_of(import(p, t / "gone.png", t / "docs")), t / "gone.png" + ": No such file or directory");
  // 60 MB without writing them: the size comes from the metadata.
  {
    int fd = open((t / "big.png").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_EQ(ftruncate(fd, 60'000'000), 0);
    close(fd);
  }
  EXPECT_EQ(error_of(import(p, t / "big.png", t / "docs")), "image too large (max 50 MB)");
  // Every refusal above comes before the assets folder is created, so a rejected import leaves no
  // empty folder beside the document.
  EXPECT_FALSE(exists(t / "docs/assets"));
}

TEST(SaveAsset, HeadersBodyAndNames) {
  TempDir t;
  make_dirs(t / "docs");
  HeadlessPlatform p;
  std::string docs = t / "docs";
  EXPECT_EQ(error_of(save(p, {{"x-doc-dir", docs}}, "x")), "missing header: x-file-name");
  // This request has no headers either, so the answer also shows that the kind of body is checked
  // before them.
  EXPECT_EQ(error_of(p.run("save_asset", R"({"x":1})")), "invalid request body");
  EXPECT_EQ(answer_of(save(p, {{"x-doc-dir", docs}, {"x-file-name", "photo%20one.png"}}, "png")),
            "assets/photo-one.png");
  EXPECT_EQ(read_file(t / "docs/assets/photo-one.png"), "png");
  // The stem keeps its capitals; the extension alone is lower-cased.
  EXPECT_EQ(answer_of(save(p, {{"x-doc-dir", docs}, {"x-file-name", "Diagram.PNG"}}, "d")), "assets/Diagram.png");
  EXPECT_EQ(error_of(save(p, {{"x-doc-dir", docs}, {"x-file-name", "%FF.png"}}, "x")),
            "invalid utf-8 sequence of 1 bytes from index 0");
  EXPECT_EQ(error_of(save(p, {{"x-doc-dir", docs}, {"x-file-name", "notes.txt"}}, "x")), "unsupported image format");
  EXPECT_EQ(error_of(save(p, {{"x-doc-dir", "docs"}, {"x-file-name", "a.png"}}, "x")), "docs: path not allowed");
  // One byte over the limit, 52,428,801 in all, is already refused.
  EXPECT_EQ(error_of(save(p, {{"x-doc-dir", docs}, {"x-file-name", "a.png"}}, std::string(ASSET_SIZE_LIMIT + 1, 'x'))),
            "image too large (max 50 MB)");
}

TEST(SaveAsset, GivesUpAfterTheLastNumberedName) {
  TempDir t;
  make_dirs(t / "docs/assets");
  write_file(t / "docs/assets/image.png", "");
  // Together with the plain image.png this takes all 9,999 names that are tried: the bare one and
  // the numbers 1 to 9998.
  for (int n = 1; n <= 9998; ++n) write_file(t / ("docs/assets/image-" + std::to_string(n) + ".png"), "");
  HeadlessPlatform p;
  EXPECT_EQ(error_of(save(p, {{"x-doc-dir", t / "docs"}, {"x-file-name", "image.png"}}, "x")),
            "too many files with the same name in assets/");
  // Freeing the highest number shows that 9998 itself is still tried, which pins the end of the
  // range from both sides.
  unlink((t / "docs/assets/image-9998.png").c_str());
  EXPECT_EQ(answer_of(save(p, {{"x-doc-dir", t / "docs"}, {"x-file-name", "image.png"}}, "x")),
            "assets/image-9998.png");
}

// "assets" may be a link: into a sensitive folder it is refused, elsewhere it
// keeps working.
TEST(SaveAsset, AssetsLinkIsCheckedWhereItLeads) {
  TempDir t;
  make_dirs(t / "home/.ssh");
  make_dirs(t / "elsewhere");
  make_dirs(t / "bad");
  make_dirs(t / "good");
  make_link(t / "home/.ssh", t / "bad/assets");
  make_link(t / "elsewhere", t / "good/assets");
  HeadlessPlatform p;
  // The error names the path through the link, not the folder it leads to.
  EXPECT_EQ(error_of(save(p, {{"x-doc-dir", t / "bad"}, {"x-file-name", "a.png"}}, "x")),
            t / "bad/assets" + ": path not allowed");
  EXPECT_TRUE(std::filesystem::is_empty(t / "home/.ssh"));
  EXPECT_EQ(answer_of(save(p, {{"x-doc-dir", t / "good"}, {"x-file-name", "a.png"}}, "x")), "assets/a.png");
  EXPECT_EQ(read_file(t / "elsewhere/a.png"), "x");
}

// A write that fails part-way leaves no half image behind.
TEST(SaveAsset, FailedWriteRemovesTheFile) {
  TempDir t;
  make_dirs(t / "docs/assets");
  // The file size limit holds for a whole process, so it is set in a child; the test process would
  // otherwise fail its own later writes.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ kills the process. Ignored, it lets the write fail with an error that the
    // store has to handle.
    signal(SIGXFSZ, SIG_IGN);
    // The first 4,096 of the 10,000 bytes fit, so the failure comes after the file exists and
    // holds data.
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    AssetResult r = store_asset_image(t / "docs", "big.png", std::string(10000, 'b'));
    // The exit code carries the child's verdict to the parent. _exit skips the exit handlers and
    // buffered output inherited from the test program.
    _exit(r.error && *r.error == t / "docs/assets/big.png" + ": File too large" ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(std::filesystem::is_empty(t / "docs/assets"));
}

// gtest builds a new fixture for each test, so every test gets its own platform, while the static
// folder and peer live from the suite's set-up to its tear-down.
class FetchRemoteImage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A proxy set in the environment could take requests that are meant for the local peer.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);
    dir = new TempDir;
    Json routes = {
        {"/x.png", {{"headers", {{"Content-Type", "image/png"}}}, {"body_size", 3000}}},
        {"/upper.png", {{"headers", {{"Content-Type", "image/PNG; charset=x"}}}, {"body", "P"}}},
        {"/missing", {{"status", 404}}},
        {"/odd", {{"status", 599}}},
        {"/svg", {{"headers", {{"Content-Type", "image/svg+xml"}}}, {"body", "<svg/>"}}},
        {"/html", {{"headers", {{"Content-Type", "text/html"}}}, {"body", "<p>"}}},
        {"/untyped", {{"body", "x"}}},
        {"/to-http", {{"redirect", "http://127.0.0.1:1/x.png"}}},
        {"/exact", {{"headers", {{"Content-Type", "image/webp"}}}, {"body_size", REMOTE_IMAGE_SIZE_LIMIT}}},
        {"/over", {{"headers", {{"Content-Type", "image/webp"}}}, {"body_size", REMOTE_IMAGE_SIZE_LIMIT + 1}}},
        {"/huge", {{"headers", {{"Content-Type", "image/gif"}}}, {"body_size", 50'000'000}}},
        {"/silent", {{"silent", true}}},
    };
    // r1 → r2 → … : four redirects then the image from /r5; /s1 … /s5 redirect once more.
    for (int i = 1; i <= 4; ++i)
      routes["/r" + std::to_string(i)] = {{"redirect", "/r" + std::to_string(i + 1)}};
    routes["/r5"] = routes["/x.png"];
    // The statuses go to /s1 to /s5 in order, so /s1 answers 301 and /s5, the fifth redirect,
    // answers 308.
    const int statuses[] = {301, 302, 303, 307, 308};
    for (int i = 1; i <= 5; ++i)
      routes["/s" + std::to_string(i)] = {{"redirect", "/s" + std::to_string(i + 1)}, {"status", statuses[i - 1]}};
    // A good image waits behind the fifth redirect. Following one too many would therefore succeed
    // and fail the test that expects an error.
    routes["/s6"] = routes["/x.png"];
    peer = new testing::HttpPeer(VELMO_HTTP_PEER, routes.dump(), dir->path(), true);
    set_test_ca_file(peer->ca_file());
  }
  static void TearDownTestSuite() {
    set_test_ca_file({});
    // The peer was given the folder's path, so it goes before the folder does.
    delete peer;
    delete dir;
  }
  CommandOutcome fetch(const std::string& url) { return p.run("fetch_remote_image", Json{{"url", url}}.dump()); }
  std::string error(const std::string& path) { return error_of(fetch(peer->url(path))); }

  static TempDir* dir;
  static testing::HttpPeer* peer;
  HeadlessPlatform p;
};
TempDir* FetchRemoteImage::dir = nullptr;
testing::HttpPeer* FetchRemoteImage::peer = nullptr;

// Fetches the same address with the curl program, as an independent reference. If curl fails, the
// result lacks the expected bytes and the comparison fails.
std::string curl_bytes(const std::string& url, const std::string& ca) {
  std::string out;
  FILE* pipe = popen(("curl -s --noproxy '*' --cacert '" + ca + "' '" + url + "'").c_str(), "r");
  char buf[65536];
  while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  pclose(pipe);
  return out;
}

TEST_F(FetchRemoteImage, BytesOfAcceptedImages) {
  std::string port = std::to_string(peer->port());
  // The upper-case scheme must be accepted, /r1 reaches its image after four redirects, and /exact
  // is a body of exactly the permitted size.
  for (std::string url : {"HTTPS://127.0.0.1:" + port + "/x.png", peer->url("/r1"), peer->url("/exact")}) {
    auto out = fetch(url);
    ASSERT_EQ(out.kind, Kind::Bytes) << url << ": " << out.text;
    // /r5, where the /r1 chain ends, has the same route as /x.png, so both share one reference.
    std::string oracle = curl_bytes(peer->url(url.ends_with("exact") ? "/exact" : "/x.png"), peer->ca_file());
    EXPECT_EQ(std::string(out.bytes.begin(), out.bytes.end()), oracle) << url;
  }
  // The type is "image/PNG; charset=x": letter case and parameters must not matter.
  EXPECT_EQ(fetch(peer->url("/upper.png")).kind, Kind::Bytes);
}

// A redirect that is not followed is answered with its own status. /to-http leads away from https,
// so its 301 comes back and the target is not fetched.
TEST_F(FetchRemoteImage, Refusals) {
  EXPECT_EQ(error_of(fetch("http://127.0.0.1:1/x.png")), "only https images are supported");
  EXPECT_EQ(error_of(fetch("ftp://x")), "only https images are supported");
  struct Case {
    const char* path;
    std::string error;
  } cases[] = {
      {"/missing", "HTTP 404 Not Found"},
      {"/odd", "HTTP 599 <unknown status code>"},
      {"/svg", "unsupported image type"},
      {"/html", "unsupported image type"},
      {"/untyped", "unsupported image type"},
      {"/to-http", "HTTP 301 Moved Permanently"},
      {"/s1", "HTTP 308 Permanent Redirect"},  // the fifth redirect's own status
      {"/over", "image too large (max 10 MB)"},
  };
  for (const Case& c : cases) EXPECT_EQ(error(c.path), c.error) << c.path;
}

TEST_F(FetchRemoteImage, HugeBodyIsCutAndSilencePeerTimesOut) {
  EXPECT_EQ(error("/huge"), "image too large (max 10 MB)");
  bool cut = false;
  // The peer's report may arrive after the fetch has answered, so it is polled for up to 100 times
  // 100 ms. "finished":false means that the peer could not send all 50,000,000 bytes.
  for (int tries = 0; tries < 100 && !cut; ++tries) {
    for (const std::string& line : peer->reports())
      if (line.find(R"("path":"/huge")") != std::string::npos)
        cut = line.find(R"("finished":false)") != std::string::npos;
    if (!cut) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(cut);
  set_remote_image_timeout_for_testing(std::chrono::milliseconds(1000));
  auto started = std::chrono::steady_clock::now();
  std::string silent = error("/silent");
  set_remote_image_timeout_for_testing(std::chrono::milliseconds(10'000));
  EXPECT_TRUE(silent.starts_with("operation timed out for url (")) << silent;
  // Four seconds leaves slack over the one-second limit, yet stays well below the usual ten, so it
  // shows that the shortened limit was used.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
}

// A hanging fetch holds no runtime worker: with two workers and four fetches
// in flight, another asynchronous command still answers at once.
TEST_F(FetchRemoteImage, AsyncCommandsAnswerWhileFetchesHang) {
  set_remote_image_timeout_for_testing(std::chrono::milliseconds(1000));
  TaskRuntime two(TaskRuntime::Options{2});
  std::atomic<int> finished{0};
  std::vector<std::thread> threads;
  // run returns the finished outcome, so each hanging fetch needs a thread and a platform of its
  // own; the two workers are what they share.
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      HeadlessPlatform own({}, &two);
      own.run("fetch_remote_image", Json{{"url", peer->url("/silent")}}.dump());
      ++finished;
    });
  // Gives the four fetches time to start and occupy whatever they occupy before the quick command
  // is sent.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  HeadlessPlatform quick({}, &two);
  auto started = std::chrono::steady_clock::now();
  auto out = quick.run("fetch_remote_image", Json{{"url", "http://x"}}.dump());
  EXPECT_EQ(error_of(out), "only https images are supported");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
  // No fetch has ended yet, so the quick answer came while all four were pending and not because a
  // worker had become free.
  EXPECT_EQ(finished.load(), 0);
  // The threads use the runtime and the counter by reference, so they must end before either is
  // destroyed.
  for (auto& t : threads) t.join();
  set_remote_image_timeout_for_testing(std::chrono::milliseconds(10'000));
}

}  // namespace
}  // namespace velmo::assets_test
