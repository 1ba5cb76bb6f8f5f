/*
 * Runs the search_folder command on trees built in temporary folders and compares its JSON answer
 * with the expected hits. Requests go through search(), and hits() turns a successful answer into
 * short strings relative to the root, in the order of the answer, so comparing the lists also
 * checks the walk order. The last test generates its tree from a fixed seed and takes grep's
 * output as the expectation.
 */
#include "lib/folder_search.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>

#include <nlohmann/json.hpp>

#include "lib/test_support.h"
#include "lib/text.h"
#include "platform/headless/headless_platform.h"

namespace velmo {
namespace {

using Json = nlohmann::json;
using Kind = CommandOutcome::Kind;
using testing::make_dirs;
using testing::make_link;
using testing::TempDir;
using testing::write_file;

// Each call builds its own platform, so no state passes from one search to the next. dump() throws
// on text that is not UTF-8, so root and query must be valid UTF-8 here.
CommandOutcome search(const std::string& root, const std::string& query, bool case_sensitive) {
  HeadlessPlatform p;
  return p.run("search_folder", Json{{"root", root}, {"query", query}, {"caseSensitive", case_sensitive}}.dump());
}

// The hits as "relative-path:line:text" for compact comparison.
std::vector<std::string> hits(const std::string& root, const std::string& query, bool case_sensitive = true,
                              bool* truncated = nullptr) {
  auto out = search(root, query, case_sensitive);
  // An error answer is recorded as a failure here, so a test that expects no hits cannot pass on
  // the empty list returned below.
  EXPECT_EQ(out.kind, Kind::Json) << out.text;
  if (out.kind != Kind::Json) return {};
  Json j = Json::parse(out.text);
  // Left untouched when the command fails; callers preset the opposite of the value they expect.
  if (truncated) *truncated = j["truncated"];
  std::vector<std::string> list;
  for (const Json& h : j["hits"]) {
    std::string path = h["path"];
    EXPECT_EQ(path.substr(0, root.size()), root);
    EXPECT_EQ(path.substr(path.rfind('/') + 1), h["name"].get<std::string>());
    // Cuts the root and one slash, so `root` must be passed without a trailing slash.
    list.push_back(path.substr(root.size() + 1) + ":" + std::to_string(h["line"].get<std::uint64_t>()) + ":" +
                   h["text"].get<std::string>());
  }
  return list;
}

using Lines = std::vector<std::string>;

TEST(SearchFolder, ChecksComeInOrder) {
  TempDir t;
  write_file(t / "f.md", "");
  make_dirs(t / ".ssh");
  std::string q200, q201;
  // Each of these characters takes two bytes: q200 is 400 bytes long yet within the limit, which
  // counts characters. One more letter makes 201 and is refused.
  for (int i = 0; i < 200; ++i) q200 += "\u00E9";
  q201 = q200 + "e";
  struct Case {
    std::string root, query, error;
  } cases[] = {
      {"docs", "x", "docs: path not allowed"},
      {t / ".ssh", "", t / ".ssh: path not allowed"},
      {t / ".config/x", "x", t / ".config/x: path not allowed"},
      {t.path(), "", "Invalid search text"},
      {t.path(), q201, "Invalid search text"},
      {t / "f.md", "x", t / "f.md: not a folder"},
      {t / "none", "x", t / "none: not a folder"},
  };
  // The ".ssh" row also has an empty query, and its expected error shows that the path check
  // answers first.
  for (const Case& c : cases) {
    auto out = search(c.root, c.query, true);
    EXPECT_EQ(out.kind, Kind::Error);
    EXPECT_EQ(out.text, c.error);
  }
  EXPECT_EQ(search(t.path(), q200, true).text, R"({"hits":[],"truncated":false})");
  // Spaces are searched as they are.
  write_file(t / "s.md", "a  b\n");
  EXPECT_EQ(hits(t.path(), "  "), (Lines{"s.md:1:a  b"}));
}

TEST(SearchFolder, WalkOrderFilesBeforeSubfoldersSorted) {
  TempDir t;
  write_file(t / "b.md", "x\n");
  write_file(t / "A.md", "x\n");
  make_dirs(t / "a/z");
  write_file(t / "a/z/deep.md", "x\n");
  write_file(t / "a/c.md", "x\n");
  make_dirs(t / "B");
  write_file(t / "B/d.md", "x\n");
  // Lower-cased keys put "A.md" before "b.md" and folder "a" before "B", where plain byte order
  // would put "B" first. The walk is depth-first, so "a/z" is finished before "B" starts.
  EXPECT_EQ(hits(t.path(), "x"), (Lines{"A.md:1:x", "b.md:1:x", "a/c.md:1:x", "a/z/deep.md:1:x", "B/d.md:1:x"}));
}

TEST(SearchFolder, SkipsHiddenNamesLinksAndOtherFiles) {
  TempDir t;
  make_dirs(t / "root");
  std::string r = t / "root";
  for (const char* name : {"Notes.MD", "a.markdown", "b.TXT", ".md", "c.md.bak", ".hidden.md", "n.pdf"})
    write_file(r + "/" + name, "hit\n");
  make_dirs(r + "/.git");
  write_file(r + "/.git/x.md", "hit\n");
  make_dirs(t / "outside");
  write_file(t / "outside/o.md", "hit\n");
  // Both link targets contain the query, so following either link would add a hit.
  make_link(t / "outside", r + "/linked");
  make_link(t / "outside/o.md", r + "/l.md");
  // A lone E9 byte is not valid UTF-8, so the whole file is skipped although "hit" itself is plain
  // ASCII.
  write_file(r + "/latin1.md", "hit caf\xE9\n");
  EXPECT_EQ(hits(r, "hit"), (Lines{"a.markdown:1:hit", "b.TXT:1:hit", "Notes.MD:1:hit"}));
  // A root that is itself a link is searched.
  make_link(t / "outside", t / "root-link");
  EXPECT_EQ(hits(t / "root-link", "hit"), (Lines{"o.md:1:hit"}));
}

// The root has depth 0. A folder at depth 15 still queues its subfolders, so files in the folder
// at depth 16 are searched, but that folder queues none and level 17 is never listed.
TEST(SearchFolder, SixteenLevelsDeepAreSearchedSeventeenAreNot) {
  TempDir t;
  std::string folder = t.path();
  for (int depth = 1; depth <= 17; ++depth) {
    folder += "/d";
    make_dirs(folder);
    write_file(folder + "/f.md", "level " + std::to_string(depth) + "\n");
  }
  auto found = hits(t.path(), "level");
  ASSERT_EQ(found.size(), 16u);
  EXPECT_EQ(found.back().substr(found.back().rfind(':') + 1), "level 16");
}

TEST(SearchFolder, LinesTextAndCase) {
  TempDir t;
  std::string long_line = "  ";
  for (int i = 0; i < 300; ++i) long_line += (i % 10 == 0) ? "\u00E9" : "k";
  // Gives six lines: two ending in CR LF, the long one, the two spellings of the German word, and
  // a last line without a line end.
  write_file(t / "a.md",
             "first x\r\nx and x and x\r\n" + long_line + "  \n\tSTRASSE\nSTRA\u1E9EE \u00A0\nlast x");
  Lines got = hits(t.path(), "x");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "a.md:1:first x");
  EXPECT_EQ(got[1], "a.md:2:x and x and x");  // one hit however often it matches
  EXPECT_EQ(got[2], "a.md:6:last x");

  auto long_hit = hits(t.path(), "kkk");
  ASSERT_EQ(long_hit.size(), 1u);
  // The string starts with "a.md:3:". Searching from index 5 passes the colon at index 4 and finds
  // the one at 6, after which the text begins.
  std::string text = long_hit[0].substr(long_hit[0].find(':', 5) + 1);
  EXPECT_EQ(count_chars(text), 200u);
  EXPECT_EQ(text.substr(0, 4), "\u00E9kk");  // trimmed, then cut

  // Lower-casing turns U+1E9E into U+00DF but never into "ss", so each spelling finds only its own
  // line. The hit shows the original capitals.
  EXPECT_EQ(hits(t.path(), "stra\u00DFe", false), (Lines{"a.md:5:STRA\u1E9EE"}));
  EXPECT_EQ(hits(t.path(), "strasse", false), (Lines{"a.md:4:STRASSE"}));
  EXPECT_TRUE(hits(t.path(), "strasse", true).empty());
  // A CR belongs to the line end, not to the text; a query cannot span lines.
  EXPECT_TRUE(hits(t.path(), "x\r").empty());
  EXPECT_TRUE(hits(t.path(), "x\nx").empty());
}

TEST(SearchFolder, FiveHundredHitsThenTruncated) {
  TempDir t;
  std::string text;
  for (int i = 0; i < 499; ++i) text += "match\n";
  write_file(t / "a.md", text);
  write_file(t / "b.md", "match\n");
  // Starts as true so that the check below proves the answer set it to false: 499 and 1 hits reach
  // the limit exactly. The match in c.md is the 501st, which stops the walk without being added.
  bool truncated = true;
  EXPECT_EQ(hits(t.path(), "match", true, &truncated).size(), 500u);
  EXPECT_FALSE(truncated);
  write_file(t / "c.md", "match\n");
  auto got = hits(t.path(), "match", true, &truncated);
  EXPECT_EQ(got.size(), 500u);
  EXPECT_TRUE(truncated);
  EXPECT_EQ(got.back(), "b.md:1:match");
}

TEST(SearchFolder, LargeFilesCountButAreNotRead) {
  TempDir t;
  // "big.md" sorts first: 3 MiB holding the query, never read; then 19,999
  // empty files; "zz.md" would be the 20,000th file without the big one.
  int fd = open((t / "big.md").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_EQ(write(fd, "needle\n", 7), 7);
  // Extends the file with zeros to 3 MiB, over the 2 MiB limit, without writing that much data.
  ASSERT_EQ(ftruncate(fd, 3 * 1024 * 1024), 0);
  close(fd);
  char name[32];
  for (int i = 0; i < 19'999; ++i) {
    std::snprintf(name, sizeof name, "/f%05d.md", i);
    close(open((t.path() + name).c_str(), O_CREAT | O_WRONLY, 0644));
  }
  write_file(t / "zz.md", "needle\n");
  bool truncated = false;
  EXPECT_TRUE(hits(t.path(), "needle", true, &truncated).empty());
  // The big file, 19,999 empty ones and zz.md make 20,001, so the walk stops before zz.md is read.
  // Without the big file zz.md is the 20,000th, which is still allowed.
  EXPECT_TRUE(truncated);
  unlink((t / "big.md").c_str());
  EXPECT_EQ(hits(t.path(), "needle", true, &truncated), (Lines{"zz.md:1:needle"}));
  EXPECT_FALSE(truncated);
}

// On a generated ASCII tree the hits must be GNU grep's, as sets of path:line.
TEST(SearchFolder, AgreesWithGrep) {
  TempDir t;
  // The seed is fixed and the raw generator output is reduced with %, so the same tree arises on
  // each run. It must stay within 500 matching lines, or the search would stop early and miss
  // lines that grep reports.
  std::mt19937 rng(20240601);
  const char* words[] = {"alpha", "Beta", "GAMMA", "delta", "needle", "Needle", "NEEDLE", "x", "needles", " "};
  std::string folder = t.path();
  for (int f = 0; f < 40; ++f) {
    if (f % 8 == 0) {
      folder = t / ("d" + std::to_string(f % 3) + "/s" + std::to_string(f));
      make_dirs(folder);
    }
    std::string text;
    int lines = 1 + static_cast<int>(rng() % 30);
    for (int l = 0; l < lines; ++l) {
      int n = static_cast<int>(rng() % 8);
      for (int w = 0; w < n; ++w) text += words[rng() % std::size(words)], text += ' ';
      text += '\n';
    }
    const char* ext = f % 5 == 0 ? ".txt" : f % 7 == 0 ? ".markdown" : ".md";
    write_file(folder + "/file" + std::to_string(f) + ext, text);
  }
  for (bool case_sensitive : {true, false}) {
    // -F makes grep look for a plain substring, as the search does. The path stands in single
    // quotes, so it must not contain one.
    std::string command = std::string("grep -rnF ") + (case_sensitive ? "" : "-i ") +
                          "--include='*.md' --include='*.markdown' --include='*.txt' -e needle '" + t.path() + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> expected;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, pipe)) {
      std::string line = buf;
      // grep prints path:line:text, and the part before the second colon is kept. This needs a
      // path without colons and lines that fit `buf`; at most seven words make a text of 56
      // characters.
      std::size_t first = line.find(':');
      std::size_t second = line.find(':', first + 1);
      expected.insert(line.substr(t.path().size() + 1, second - t.path().size() - 1));
    }
    pclose(pipe);
    // popen can succeed even when grep cannot run, so an empty expectation must fail rather than
    // match an empty result.
    ASSERT_FALSE(expected.empty());
    std::set<std::string> got;
    for (const std::string& h : hits(t.path(), "needle", case_sensitive)) got.insert(h.substr(0, h.rfind(':')));
    EXPECT_EQ(got, expected) << (case_sensitive ? "case-sensitive" : "case-insensitive");
  }
}

}  // namespace
}  // namespace velmo
