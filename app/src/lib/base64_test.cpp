/*
 * Checks the encoder against fixed vectors and against the base64 program, which reads the same
 * random bytes from a temporary file.
 */
#include "lib/base64.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace velmo {
namespace {

std::string encode(std::string_view text) {
  return base64_encode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(Base64, RfcVectors) {
  const char* cases[][2] = {{"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                            {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (auto& c : cases) EXPECT_EQ(encode(c[0]), c[1]) << c[0];
}

// The system's encoder is the reference for every length and byte value.
TEST(Base64, MatchesCoreutilsOnRandomData) {
  // The fixed seed repeats the same data on each run, so a failing length can be reproduced.
  std::mt19937 rng(7);
  char path[] = "/tmp/velmo-base64-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  // Lengths 0 to 100 cover the empty input and each remainder of three many times over.
  for (std::size_t n = 0; n <= 100; ++n) {
    std::vector<std::uint8_t> data(n);
    for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    FILE* f = std::fopen(path, "wb");
    std::fwrite(data.data(), 1, n, f);
    std::fclose(f);
    // -w0 turns off the program's line wrapping, which would otherwise break up results longer
    // than 76 characters.
    FILE* p = popen((std::string("base64 -w0 ") + path).c_str(), "r");
    std::string expected;
    char buf[512];
    for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, p)) > 0;) expected.append(buf, got);
    pclose(p);
    EXPECT_EQ(base64_encode(data), expected) << n;
  }
  std::remove(path);
}

}  // namespace
}  // namespace velmo
