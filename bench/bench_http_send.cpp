// http_send through invoke_dispatch against plain libcurl easy handles, both
// to a fixed-response server of this program on 127.0.0.1: 1,000 sequential
// GETs of a small response each way, the overhead being the difference of
// the medians (figure 0.5 ms); then a 1 MiB response through http_send,
// median of 50 (figure 20 ms; libcurl's own time printed beside).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/multicall.hpp"
#include "bench_support.h"
#include "platform/headless/headless_platform.h"

namespace velmo::bench_http_send {

// Answers every connection with the response for its path ("/big" or any
// other) and closes it, as the runner asks for fresh connections.
class FixedServer {
 public:
  // The answers are complete before the thread starts and never change afterwards, so serve()
  // reads them without a lock. The port in addr stays 0, which lets the kernel pick a free one;
  // getsockname then reads it back for url(). Since listen comes before the thread, a client that
  // connects early waits in the backlog.
  FixedServer() {
    std::string big(1024 * 1024, 'x');
    small_ = head(2) + "ok";
    big_ = head(big.size()) + big;
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd_, 64);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // stop_ is set before the socket is shut down, so when accept fails serve() sees the flag and
  // leaves its loop; join would otherwise wait for good.
  ~FixedServer() {
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  static std::string head(std::size_t size) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
           std::to_string(size) + "\r\n\r\n";
  }
  void serve() {
    while (!stop_) {
      int client = accept(fd_, nullptr, nullptr);
      if (client < 0) continue;
      std::string request;
      char buf[4096];
      // The blank line ends the headers of a GET, which has no body. Searching the whole buffer
      // each time also finds an end mark split between two reads.
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = read(client, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
      }
      // The space after the path makes the match exact: "/bigger" would get the small answer.
      const std::string& answer = request.starts_with("GET /big ") ? big_ : small_;
      // write may accept only part of the 1 MiB answer, so each round goes on from sent.
      for (std::size_t sent = 0; sent < answer.size();) {
        ssize_t n = write(client, answer.data() + sent, answer.size() - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      close(client);
    }
  }
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::string small_, big_;
  std::thread thread_;
};

// libcurl takes any count other than the one it passed as a write error, so the full size is
// returned though the data is dropped.
std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// Sorts its own copy and needs at least one value. An even count gives the upper middle: 1,000
// runs yield index 500, the 501st smallest.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <class F>
std::vector<double> times_ms(int runs, F&& fn) {
  std::vector<double> out;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    fn();
    out.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return out;
}

VELMO_BENCH_PROGRAM(bench_http_send) {
  // libcurl reads proxies from these variables. They are cleared before the server thread starts,
  // as changing the environment is unsafe beside other threads.
  for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);
  FixedServer server;
  velmo::HeadlessPlatform platform;
  std::string body = "{\"request\":{\"method\":\"GET\",\"url\":\"" + server.url("/small") + "\",\"headers\":[]}}";
  std::string big_body = "{\"request\":{\"method\":\"GET\",\"url\":\"" + server.url("/big") + "\",\"headers\":[]}}";
  bool failed = false;
  // failed stays true once set, so one bad outcome among all the runs is enough.
  auto send = [&](const std::string& b) {
    auto out = platform.run("http_send", b);
    failed = failed || out.kind != velmo::CommandOutcome::Kind::Json;
  };
  // One untimed request keeps first-use costs out of the samples.
  send(body);
  auto runner = times_ms(1000, [&] { send(body); });

  curl_global_init(CURL_GLOBAL_DEFAULT);
  auto plain_get = [](const std::string& url) {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
    // Closes the connection after the transfer, so that each run pays for a new connect.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_perform(easy);
    curl_easy_cleanup(easy);
  };
  std::string url = server.url("/small");
  auto plain = times_ms(1000, [&] { plain_get(url); });
  // Medians of 0.9 and 0.6 ms would give an overhead of 0.3 ms, within the figure.
  double overhead = median(runner) - median(plain);
  std::printf("http_send median %.3f ms, libcurl easy median %.3f ms\n", median(runner), median(plain));
  int code = velmo::bench::report("bench_http_send overhead", overhead, 0.5);

  std::string big_url = server.url("/big");
  double plain_big = median(times_ms(50, [&] { plain_get(big_url); }));
  std::printf("1 MiB with libcurl easy: median %.3f ms\n", plain_big);
  send(big_body);
  double big = median(times_ms(50, [&] { send(big_body); }));
  code |= velmo::bench::report("bench_http_send 1 MiB", big, 20);
  // Checked last and ahead of the figures, because a request that fails early could look fast.
  if (failed) {
    std::printf("some requests failed\n");
    return 1;
  }
  return code;
}

}  // namespace velmo::bench_http_send
