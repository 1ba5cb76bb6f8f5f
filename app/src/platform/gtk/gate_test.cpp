// The gate in front of the shell's operations, as the page meets it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "gtk_test_support.h"
#include "permissions.h"
#include "shell_internal.h"

namespace velmo {
namespace {

using Kind = testing::CapturedAnswer::Kind;

class GateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Whatever gets through must not leave the machine: the feed's request
    // goes to a proxy on a closed local port.
    setenv("https_proxy", "http://127.0.0.1:9", 1);
    setenv("HTTPS_PROXY", "http://127.0.0.1:9", 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    shell_ = std::make_unique<testing::TestShell>();
  }
  std::unique_ptr<testing::TestShell> shell_;
};

TEST_F(GateTest, RefusesWhatIsNotGrantedOrOutsideItsScope) {
  struct Case {
    const char* name;
    const char* body;
    const char* window;
    const char* error;
  };
  const Case cases[] = {
      {"plugin:http|fetch", R"({"url":"https://example.org/downloads/latest.json"})", "main",
       "https://example.org/downloads/latest.json: url not allowed"},
      {"plugin:http|fetch", R"({"url":"http://127.0.0.1:9/"})", "main", "http://127.0.0.1:9/: url not allowed"},
      {"plugin:opener|open_url", R"({"url":"file:///etc/passwd"})", "main", "file:///etc/passwd: url not allowed"},
      {"plugin:opener|open_url", R"({"url":"tel:+390000"})", "main", "tel:+390000: url not allowed"},
      {"plugin:dialog|ask", R"({"message":"x"})", "main", "plugin:dialog|ask not allowed"},
      {"plugin:dialog|confirm", R"({"message":"x"})", "main", "plugin:dialog|confirm not allowed"},
      {"plugin:window|set_size", "{}", "main", "plugin:window|set_size not allowed"},
      {"plugin:nope|nope", "{}", "main", "plugin:nope|nope not allowed"},
      {"plugin:window|set_title", R"({"title":"x"})", "other", "plugin:window|set_title not allowed"},
      // Granted to the page's window but not built by this shell.
      {"plugin:tray|new", "{}", "main", "plugin:tray|new not supported"},
      {"plugin:http|fetch_send", "{}", "main", "plugin:http|fetch_send not supported"},
  };
  for (const Case& c : cases) {
    auto answer = shell_->call(c.name, c.body, c.window);
    EXPECT_EQ(answer.kind, Kind::Error) << c.name << " " << c.body;
    EXPECT_EQ(answer.text, c.error) << c.name << " " << c.body;
  }
  EXPECT_STREQ(gtk_window_get_title(shell_->shell().window()), "velmo");
}

TEST_F(GateTest, LetsThroughTheFeedWebAndMailAddressesAndTheWindowOperations) {
  std::string feed(update_feed_url());
  // The feed passes the gate and then fails on the missing network.
  auto fetched = shell_->call("plugin:http|fetch", R"({"url":")" + feed + R"(","connectTimeout":2000})");
  EXPECT_EQ(fetched.kind, Kind::Error);
  EXPECT_TRUE(fetched.text.starts_with("error sending request for url (" + feed + "): ")) << fetched.text;
  EXPECT_EQ(fetched.text.find("not allowed"), std::string::npos) << fetched.text;
  // Arguments of the wrong kind are an error, not a crash of the shell.
  EXPECT_EQ(shell_->call("plugin:http|fetch", R"({"url":")" + feed + R"(","method":5})").text,
            "invalid args `method` for http|fetch: expected a string");
  EXPECT_EQ(shell_->call("plugin:http|fetch", R"({"url":")" + feed + R"(","connectTimeout":-1})").text,
            "invalid args `connectTimeout` for http|fetch: expected a number of milliseconds");

  // No handler is installed here, so opening fails, but not at the gate.
  for (const char* url : {"mailto:someone@example.org", "https://127.0.0.1:9/", "http://127.0.0.1:9/"}) {
    auto opened = shell_->call("plugin:opener|open_url", std::string(R"({"url":")") + url + "\"}");
    EXPECT_EQ(opened.text.find("not allowed"), std::string::npos) << url << ": " << opened.text;
  }

  EXPECT_EQ(shell_->call("plugin:window|set_title", R"({"title":"Velmo"})").text, "null");
  EXPECT_STREQ(gtk_window_get_title(shell_->shell().window()), "Velmo");
  EXPECT_EQ(shell_->call("plugin:window|set_theme", R"({"theme":"dark"})").text, "null");
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  EXPECT_TRUE(dark);
  EXPECT_EQ(shell_->call("plugin:window|set_theme", R"({"theme":"none"})").text, "null");

  // Close goes through the close request; with no page subscriber the window goes.
  EXPECT_EQ(shell_->call("plugin:window|close", "{}").text, "null");
  EXPECT_TRUE(testing::run_main_loop_until([&] { return shell_->shell().window() == nullptr; }));
}

TEST_F(GateTest, DestroyClosesTheMainWindow) {
  EXPECT_EQ(shell_->call("plugin:window|destroy", "{}").text, "null");
  EXPECT_TRUE(testing::run_main_loop_until([&] { return shell_->shell().window() == nullptr; }));
}

TEST_F(GateTest, AFetchEndsWhenCancelled) {
  // A proxy on a local port that takes the connection and never answers.
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::string proxy = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  setenv("https_proxy", proxy.c_str(), 1);
  setenv("HTTPS_PROXY", proxy.c_str(), 1);

  std::string feed(update_feed_url());
  auto fetched = std::make_shared<testing::CapturedAnswer>();
  CommandRequest request;
  request.name = "plugin:http|fetch";
  request.body = JsonBody{R"({"url":")" + feed + R"(","rid":7})"};
  request.window = "main";
  request.answer = std::make_shared<testing::CapturingAnswer>(fetched);
  shell_->shell().run_command(std::move(request));
  testing::run_main_loop_until([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(fetched->kind, Kind::None);

  EXPECT_EQ(shell_->call("plugin:http|fetch_cancel", R"({"rid":8})").text, "null");
  EXPECT_EQ(shell_->call("plugin:http|fetch_cancel", R"({"rid":7})").text, "null");
  EXPECT_TRUE(testing::run_main_loop_until([&] { return fetched->kind != Kind::None; }));
  EXPECT_EQ(fetched->text, feed + ": request cancelled");
  close(listener);
}

}  // namespace
}  // namespace velmo
