/*
 * Runs HttpClient against a local HttpPeer that answers from a JSON script and whose CA file most
 * of the clients are given. The fixture's tests send a transfer, block until the I/O thread
 * delivers the outcome and check the reply or the failure text. Proxy variables are cleared before
 * each of them, since they could send the requests elsewhere.
 */
#include "lib/http_client.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "lib/test_support.h"

namespace velmo {
namespace {

using testing::HttpPeer;
using testing::TempDir;

// HTTP_PROXY in capitals is not in the list because libcurl ignores that spelling.
void clear_proxies() {
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
    unsetenv(name);
}

// The callback refers to the local promise, which is still there when it runs because get() blocks
// until the outcome is set.
HttpOutcome send_and_wait(const HttpClient& client, HttpTransfer transfer) {
  std::promise<HttpOutcome> promise;
  auto result = promise.get_future();
  client.send(std::move(transfer), [&promise](HttpOutcome outcome) { promise.set_value(std::move(outcome)); });
  return result.get();
}

HttpTransfer get(std::string url) {
  HttpTransfer t;
  t.url = std::move(url);
  return t;
}

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { clear_proxies(); }
  TempDir dir;
};

TEST_F(HttpClientTest, RedirectRuleSeesEachHopAndMayStop) {
  HttpPeer peer(VELMO_HTTP_PEER,
                R"({"/a": {"redirect": "/b"}, "/b": {"redirect": "/c", "status": 307},
                    "/c": {"body": "end", "headers": {"X-Kind": "last"}}})",
                dir.path(), true);
  HttpClient client({std::chrono::milliseconds(5000), peer.ca_file()});
  std::vector<std::size_t> seen;
  HttpTransfer t = get(peer.url("/a"));
  t.follow = [&seen](const RedirectStep& step) {
    seen.push_back(step.visited.size());
    return true;
  };
  HttpOutcome all = send_and_wait(client, t);
  ASSERT_TRUE(all.reply) << all.error;
  EXPECT_EQ(all.reply->status, 200);
  EXPECT_EQ(all.reply->body, "end");
  EXPECT_EQ(all.reply->url, peer.url("/c"));
  ASSERT_NE(all.reply->header("x-kind"), nullptr);
  EXPECT_EQ(*all.reply->header("x-kind"), "last");
  // The rule sees visited as {/a} at the first redirect and {/a, /b} at the second, hence the
  // sizes 1 and 2.
  EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2}));
  // Without a rule, the redirect itself is the answer.
  HttpOutcome first = send_and_wait(client, get(peer.url("/a")));
  ASSERT_TRUE(first.reply);
  EXPECT_EQ(first.reply->status, 301);
  EXPECT_EQ(*first.reply->header("location"), "/b");
}

TEST_F(HttpClientTest, HeadCheckAndCapStopTheBody) {
  HttpPeer peer(VELMO_HTTP_PEER, R"({"/big": {"body_size": 50000000}, "/ok": {"body_size": 1000}})", dir.path(),
                true);
  HttpClient client({std::chrono::milliseconds(5000), peer.ca_file()});
  HttpTransfer capped = get(peer.url("/big"));
  // The peer's 50,000,000 bytes are far past this cap, so the client has to stop early; the peer's
  // report of an unfinished response confirms it below.
  capped.body_cap = 100000;
  capped.too_large = "too big";
  EXPECT_EQ(send_and_wait(client, capped).error, "too big");
  HttpTransfer refused = get(peer.url("/ok"));
  refused.check_head = [](const HttpReply& head) -> std::optional<std::string> {
    return "no " + std::to_string(head.status);
  };
  EXPECT_EQ(send_and_wait(client, refused).error, "no 200");
  auto reports = peer.reports(2);
  ASSERT_GE(reports.size(), 1u);
  EXPECT_NE(reports[0].find(R"("path":"/big")"), std::string::npos);
  EXPECT_NE(reports[0].find(R"("finished":false)"), std::string::npos);
}

TEST_F(HttpClientTest, FailureTexts) {
  HttpPeer peer(VELMO_HTTP_PEER, R"({"/silent": {"silent": true}, "/x": {"body": "x"}})", dir.path(), true);
  HttpClient quick({std::chrono::milliseconds(1000), peer.ca_file()});
  auto started = std::chrono::steady_clock::now();
  std::string timed_out = send_and_wait(quick, get(peer.url("/silent"))).error;
  // Only the start is compared, because the rest is libcurl's own wording.
  EXPECT_TRUE(timed_out.starts_with("operation timed out for url (" + peer.url("/silent") + "): ")) << timed_out;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  // The system's store is not consulted, whatever it holds.
  setenv("SSL_CERT_FILE", peer.ca_file().c_str(), 1);
  setenv("CURL_CA_BUNDLE", peer.ca_file().c_str(), 1);
  // Both variables name the CA that the other clients accept this peer with, so a certificate
  // error shows that neither was used in place of the stored roots.
  HttpClient stored_roots({std::chrono::milliseconds(5000), {}});
  std::string tls = send_and_wait(stored_roots, get(peer.url("/x"))).error;
  unsetenv("SSL_CERT_FILE");
  unsetenv("CURL_CA_BUNDLE");
  EXPECT_TRUE(tls.starts_with("error sending request for url (" + peer.url("/x") + "): ")) << tls;
  EXPECT_NE(tls.find("certificate"), std::string::npos) << tls;
  // No response head arrives here, so the text blames the request and not the body.
  std::string refused = send_and_wait(quick, get("https://127.0.0.1:1/")).error;
  EXPECT_TRUE(refused.starts_with("error sending request for url (https://127.0.0.1:1/): ")) << refused;
}

TEST(HttpReasonPhrase, Table) {
  EXPECT_EQ(http_reason_phrase(404), "Not Found");
  EXPECT_EQ(http_reason_phrase(301), "Moved Permanently");
  // 599 has no entry in the table.
  EXPECT_EQ(http_reason_phrase(599), "");
}

}  // namespace
}  // namespace velmo
