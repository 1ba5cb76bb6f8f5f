/*
 * Runs the file commands by name through a `HeadlessPlatform`, with arguments as JSON text, and
 * checks the kind and exact wording of each answer. The tests work on real files in a `TempDir`,
 * so after a save they also look at the disk: the content, the mode, the links and any name left
 * behind. Two tests call a function directly instead: the failing write, which needs a child
 * process with its own limits, and the table of lexical paths. Settings that belong to the whole
 * process, the umask and the working directory, are put back before the results are checked.
 */
#include "lib/file_commands.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "lib/test_support.h"
#include "platform/headless/headless_platform.h"

namespace velmo {
namespace {

using Json = nlohmann::json;
using Kind = CommandOutcome::Kind;
using testing::exists;
using testing::make_dirs;
using testing::make_link;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

CommandOutcome run(HeadlessPlatform& p, const std::string& name, const Json& body) {
  return p.run(name, body.dump());
}

CommandOutcome run_path(HeadlessPlatform& p, const std::string& name, const std::string& path) {
  return run(p, name, Json{{"path", path}});
}

// An answer that is not an error comes back as marked text, so the comparison with the expected
// message fails and shows what arrived instead.
std::string error_of(const CommandOutcome& out) {
  return out.kind == Kind::Error ? out.text : "(not an error: " + out.text + ")";
}

// Names of the entries of a folder that a save might have left behind.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  // The iterator reports hidden names too, so a leftover ".new.md.{random}.tmp" would show up; its
  // order is unspecified, hence the sort.
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ListDir, KeepsFoldersAndMarkdownFilesFoldersFirst) {
  TempDir t;
  std::string d = t / "D";
  // "2024.notes" has an ending that is not Markdown and must still be listed, because the name
  // filter applies to files alone; ".git" goes for its leading dot.
  for (const char* folder : {"B", "a", "2024.notes", ".git"}) make_dirs(d + "/" + folder);
  for (const char* file : {"c.md", "A.md", "b.txt", ".hidden.md", "image.png", "md", "e.markdown"})
    write_file(d + "/" + file, "");
  // Links are classed by what they point to: "L" leads to a folder and counts as one. "x.md" leads
  // nowhere, so its status cannot be read; it counts as a file and stays for its name.
  make_link(d + "/B", d + "/L");
  make_link(d + "/gone", d + "/x.md");
  HeadlessPlatform p;
  auto out = run_path(p, "list_dir", d);
  ASSERT_EQ(out.kind, Kind::Json) << out.text;
  std::string listed;
  for (const Json& e : Json::parse(out.text)) {
    EXPECT_EQ(e["path"], d + "/" + e["name"].get<std::string>());
    listed += e["name"].get<std::string>() + (e["is_dir"].get<bool>() ? "/ " : " ");
  }
  // Within each group the lower-cased names decide, so "a" comes before "B" and "A.md" before
  // "b.txt". The bare name "md" has no extension and is left out.
  EXPECT_EQ(listed, "2024.notes/ a/ B/ L/ A.md b.txt c.md e.markdown x.md ");

  // The member order and the path as received, trailing slash kept.
  make_dirs(t / "E/sub");
  out = run_path(p, "list_dir", t / "E/");
  EXPECT_EQ(out.text, R"([{"name":"sub","path":")" + t.path() + R"(/E/sub","is_dir":true}])");
}

TEST(ListDir, SortsByFullLowerCaseAsUtf8Bytes) {
  TempDir t;
  // With the final-sigma rule "ΑΣ 1" lowers to "ας 1" and sorts before
  // "ας0"; a plain sigma would put it after. A name that is not UTF-8 gets
  // U+FFFD, which sorts after ASCII.
  for (const char* name : {"z.md", "\xFF.md", "\u03B1\u03C20.md", "\u0391\u03A3 1.md", "Zz.md"})
    write_file(t / name, "");
  HeadlessPlatform p;
  auto out = run_path(p, "list_dir", t.path());
  ASSERT_EQ(out.kind, Kind::Json) << out.text;
  std::vector<std::string> names;
  for (const Json& e : Json::parse(out.text)) names.push_back(e["name"]);
  // "z.md" precedes "Zz.md" because the keys "z.md" and "zz.md" first differ at the second byte,
  // where "." sorts before "z".
  EXPECT_EQ(names, (std::vector<std::string>{"z.md", "Zz.md", "\u0391\u03A3 1.md", "\u03B1\u03C20.md", "\uFFFD.md"}));
  // The path is joined from the converted name, so it carries U+FFFD as well and not the raw byte.
  EXPECT_NE(out.text.find(t.path() + "/\uFFFD.md"), std::string::npos);
}

TEST(ListDir, Failures) {
  TempDir t;
  make_dirs(t / "empty");
  write_file(t / "file.md", "");
  HeadlessPlatform p;
  EXPECT_EQ(run_path(p, "list_dir", t / "empty").text, "[]");
  EXPECT_EQ(error_of(run_path(p, "list_dir", t / "file.md")), t / "file.md: Not a directory");
  EXPECT_EQ(error_of(run_path(p, "list_dir", t / "none")), t / "none: No such file or directory");
  // A relative path is refused by the guard before the folder is opened, so whether "docs" exists
  // does not matter.
  EXPECT_EQ(error_of(run_path(p, "list_dir", "docs")), "docs: path not allowed");
}

TEST(ReadTextFile, AnswersTheTextUnchanged) {
  TempDir t;
  // A byte order mark, CRLF line ends, a tab and quotes: any newline conversion, stripped mark or
  // wrong JSON escape would change the text.
  std::string text = "\xEF\xBB\xBF# T\xC3\xADtulo\r\n\r\nline\ttwo \"q\"\r\n";
  write_file(t / "c.md", text);
  HeadlessPlatform p;
  auto out = run_path(p, "read_text_file", t / "c.md");
  ASSERT_EQ(out.kind, Kind::Json);
  EXPECT_EQ(Json::parse(out.text).get<std::string>(), text);
}

TEST(ReadTextFile, FiftyMebibytesIsTheLimit) {
  TempDir t;
  std::string big(FILE_SIZE_LIMIT, 'a');
  write_file(t / "big.md", big);
  HeadlessPlatform p;
  auto out = run_path(p, "read_text_file", t / "big.md");
  ASSERT_EQ(out.kind, Kind::Json);
  // The two extra bytes are the quotes around the JSON string; the letter "a" needs no escape.
  EXPECT_EQ(out.text.size(), FILE_SIZE_LIMIT + 2);
  // One byte more; a multi-byte character at the cut must not matter.
  big.back() = '\xC3';
  big += '\xA9';
  write_file(t / "big.md", big);
  EXPECT_EQ(error_of(run_path(p, "read_text_file", t / "big.md")), t / "big.md: file too large");
}

TEST(ReadTextFile, Failures) {
  TempDir t;
  write_file(t / "latin1.txt", "caf\xE9 cr\xE8me");
  HeadlessPlatform p;
  EXPECT_EQ(error_of(run_path(p, "read_text_file", t / "latin1.txt")),
            t / "latin1.txt: stream did not contain valid UTF-8");
  EXPECT_EQ(error_of(run_path(p, "read_text_file", t / "none.md")), t / "none.md: No such file or directory");
  // The file does not exist, yet the answer is the guard's refusal: the extension is checked
  // before anything is opened.
  EXPECT_EQ(error_of(run_path(p, "read_text_file", t / "a.pdf")), t / "a.pdf: path not allowed");
  make_dirs(t / "dir.md");
  // Opening a folder for reading succeeds; it is the first read that fails, and its errno must
  // reach the answer.
  EXPECT_EQ(error_of(run_path(p, "read_text_file", t / "dir.md")), t / "dir.md: Is a directory");
}

TEST(WriteTextFile, CreatesAndReplaces) {
  TempDir t;
  HeadlessPlatform p;
  // A new file gets 0666 less the umask: with 027 that leaves the 0640 checked below.
  mode_t old_mask = umask(027);
  auto out = run(p, "write_text_file", {{"path", t / "new.md"}, {"content", "one"}});
  umask(old_mask);
  EXPECT_EQ(out.text, "null");
  EXPECT_EQ(read_file(t / "new.md"), "one");
  struct stat st;
  ASSERT_EQ(stat((t / "new.md").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  EXPECT_EQ(run(p, "write_text_file", {{"path", t / "new.md"}, {"content", "two, longer"}}).text, "null");
  EXPECT_EQ(read_file(t / "new.md"), "two, longer");
  EXPECT_EQ(run(p, "write_text_file", {{"path", t / "page.HTML"}, {"content", "<p>"}}).text, "null");
  // No temporary file stays behind.
  EXPECT_EQ(names_in(t.path()), (std::vector<std::string>{"new.md", "page.HTML"}));
}

TEST(WriteTextFile, RefusalsWriteNothing) {
  TempDir t;
  HeadlessPlatform p;
  EXPECT_EQ(error_of(run(p, "write_text_file", {{"path", t / "a.pdf"}, {"content", "x"}})), t / "a.pdf: path not allowed");
  EXPECT_EQ(error_of(run(p, "write_text_file", {{"path", t / "a.md"}})),
            "invalid args `content` for command `write_text_file`: command write_text_file missing required key content");
  // The missing folder shows when the temporary file is created, but the message must name the
  // document's path, not the temporary one.
  EXPECT_EQ(error_of(run(p, "write_text_file", {{"path", t / "no/a.md"}, {"content", "x"}})),
            t / "no/a.md: No such file or directory");
  make_dirs(t / "dir.md");
  EXPECT_EQ(error_of(run(p, "write_text_file", {{"path", t / "dir.md"}, {"content", "x"}})), t / "dir.md: Is a directory");
  EXPECT_EQ(names_in(t.path()), (std::vector<std::string>{"dir.md"}));
  EXPECT_TRUE(names_in(t / "dir.md").empty());
}

TEST(WriteTextFile, KeepsTheModeAndFollowsAFinalLink) {
  TempDir t;
  make_dirs(t / "real");
  write_file(t / "real/doc.md", "old");
  // 0604 is neither the 0600 the temporary file starts with nor a usual default, so finding it
  // afterwards proves the mode was copied from the old file.
  chmod((t / "real/doc.md").c_str(), 0604);
  make_link("real/doc.md", t / "link.md");
  HeadlessPlatform p;
  EXPECT_EQ(run(p, "write_text_file", {{"path", t / "link.md"}, {"content", "new"}}).text, "null");
  struct stat st;
  // `lstat` looks at the link itself; a rename over "link.md" would have turned it into a regular
  // file.
  ASSERT_EQ(lstat((t / "link.md").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_file(t / "real/doc.md"), "new");
  ASSERT_EQ(stat((t / "real/doc.md").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  // The temporary file is made beside the link's target, so this is the folder to search for
  // leftovers.
  EXPECT_EQ(names_in(t / "real"), (std::vector<std::string>{"doc.md"}));
}

TEST(WriteTextFile, HardLinkedFileIsWrittenInPlace) {
  TempDir t;
  write_file(t / "a.md", "old");
  ASSERT_EQ(link((t / "a.md").c_str(), (t / "b.md").c_str()), 0);
  HeadlessPlatform p;
  EXPECT_EQ(run(p, "write_text_file", {{"path", t / "a.md"}, {"content", "new"}}).text, "null");
  // Both names share one inode, so the new text shows under "b.md" too. A rename would have left
  // "old" there.
  EXPECT_EQ(read_file(t / "b.md"), "new");
}

TEST(WriteTextFile, FolderRefusingNewFilesGetsTheFileWrittenInPlace) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  TempDir t;
  make_dirs(t / "ro");
  write_file(t / "ro/a.md", "old");
  // Without write permission on the folder no temporary file can be created. The existing "a.md"
  // is then written in place, while "b.md", which would be new, gets the error.
  chmod((t / "ro").c_str(), 0555);
  HeadlessPlatform p;
  EXPECT_EQ(run(p, "write_text_file", {{"path", t / "ro/a.md"}, {"content", "new"}}).text, "null");
  EXPECT_EQ(read_file(t / "ro/a.md"), "new");
  EXPECT_EQ(error_of(run(p, "write_text_file", {{"path", t / "ro/b.md"}, {"content", "x"}})),
            t / "ro/b.md: Permission denied");
}

TEST(WriteTextFile, AFailingWriteLeavesTheOldFile) {
  TempDir t;
  std::string path = t / "doc.md";
  std::string old(1000, 'o');
  write_file(path, old);
  // The limit and the ignored signal apply to the child alone, so the test process keeps its own
  // settings.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The file-size limit makes the write fail part-way, as a full disk would.
    signal(SIGXFSZ, SIG_IGN);
    // 4096 lies between the old 1000 bytes and the new 10000, so part of the text is written
    // before the error comes.
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    auto failed = save_text_file(path, std::string(10000, 'n'));
    // `_exit` skips the exit handlers and output buffers copied from the parent; the exit status
    // carries the verdict back.
    _exit(failed && *failed == path + ": File too large" ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(path), old);
  EXPECT_EQ(names_in(t.path()), (std::vector<std::string>{"doc.md"}));
}

TEST(FileMtime, MillisecondsOrNull) {
  TempDir t;
  write_file(t / "a.md", "");
  // 1700000000 s and 123456789 ns make 1700000000123 ms: the rest below a millisecond is cut off,
  // not rounded.
  timespec times[2] = {{1700000000, 123456789}, {1700000000, 123456789}};
  ASSERT_EQ(utimensat(AT_FDCWD, (t / "a.md").c_str(), times, 0), 0);
  HeadlessPlatform p;
  EXPECT_EQ(run_path(p, "file_mtime", t / "a.md").text, "1700000000123");
  // Times before 1970 are answered as 0, since the result is unsigned.
  timespec before[2] = {{-5, 0}, {-5, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (t / "a.md").c_str(), before, 0), 0);
  EXPECT_EQ(run_path(p, "file_mtime", t / "a.md").text, "0");
  // A missing file is a normal answer, null, and not an error.
  unlink((t / "a.md").c_str());
  auto out = run_path(p, "file_mtime", t / "a.md");
  EXPECT_EQ(out.kind, Kind::Json);
  EXPECT_EQ(out.text, "null");
  EXPECT_EQ(error_of(run_path(p, "file_mtime", "a.md")), "a.md: path not allowed");
}

TEST(ReadImageFile, BytesAfterFormatGuardAndSize) {
  TempDir t;
  // The length is given because the text ends in a zero byte, which a plain C string would drop.
  write_file(t / "p.PNG", std::string("\x89PNG\r\n\x1a\n\0", 9));
  HeadlessPlatform p;
  auto out = run_path(p, "read_image_file", t / "p.PNG");
  ASSERT_EQ(out.kind, Kind::Bytes);
  EXPECT_EQ(out.bytes.size(), 9u);
  EXPECT_EQ(out.bytes[0], 0x89);
  // This path is both of the wrong format and relative; the message shows that the format is
  // checked before the guard.
  EXPECT_EQ(error_of(run_path(p, "read_image_file", "picture.bmp")), "unsupported image format");
  EXPECT_EQ(error_of(run_path(p, "read_image_file", "photo.png")), "photo.png: path not allowed");
  EXPECT_EQ(error_of(run_path(p, "read_image_file", t / "none.gif")), t / "none.gif: No such file or directory");
  // `ftruncate` sets the size without writing 50 MiB of data; the command refuses the file by its
  // reported size.
  int fd = open((t / "huge.jpg").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_EQ(ftruncate(fd, FILE_SIZE_LIMIT + 1), 0);
  close(fd);
  EXPECT_EQ(error_of(run_path(p, "read_image_file", t / "huge.jpg")), "image too large (max 50 MB)");
}

TEST(InitialFile, FirstExistingMarkdownArgumentMadeAbsolute) {
  TempDir t;
  make_dirs(t / "folder.md");
  write_file(t / "notes.MD", "");
  write_file(t / "a.pdf", "");
  std::string previous = std::filesystem::current_path();
  std::filesystem::current_path(t.path());
  // The first four arguments fail in turn: no such file, a folder, a missing file, a wrong type.
  // "notes.MD" is the first match and ends the search, so "later.md", which was never created, is
  // not looked at.
  HeadlessPlatform p({"--verbose", "folder.md", "gone.md", "a.pdf", "notes.MD", t / "later.md"});
  auto out = p.run("initial_file", "{}");
  HeadlessPlatform none({"--verbose", "folder.md"});
  auto nothing = none.run("initial_file", "{}");
  std::filesystem::current_path(previous);
  EXPECT_EQ(out.text, "\"" + t / "notes.MD" + "\"");
  EXPECT_EQ(nothing.kind, Kind::Json);
  EXPECT_EQ(nothing.text, "null");
}

// The paths need not exist. ".." stays because the component before it may be a link, and three
// leading slashes become one while exactly two are kept.
TEST(InitialFile, AbsoluteFormIsLexical) {
  struct Case {
    std::string_view arg, cwd, out;
  } cases[] = {
      {"notes.md", "/home/u", "/home/u/notes.md"},
      {"./a/./b/../c.md", "/w", "/w/a/b/../c.md"},
      {"/a//b/./c.md", "/w", "/a/b/c.md"},
      {"//srv/x.md", "/w", "//srv/x.md"},
      {"///srv/x.md", "/w", "/srv/x.md"},
      {"x.md", "/", "/x.md"},
  };
  for (const Case& c : cases) EXPECT_EQ(lexical_absolute(c.arg, c.cwd), c.out) << c.arg;
}

}  // namespace
}  // namespace velmo
