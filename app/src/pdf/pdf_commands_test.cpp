/*
 * Tests the print file's name, folder and creation directly, and sends both commands through a
 * headless platform to check the errors given for bad arguments. The command cases all fail before
 * conversion, so no PDF is produced and no viewer is opened.
 */
#include "pdf/pdf_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "lib/test_support.h"
#include "platform/headless/headless_platform.h"

namespace velmo {
namespace {

using testing::TempDir;
using Json = nlohmann::json;

// A complete, accepted set of options; tests remove one field from it to provoke a single error.
Json valid_options() {
  return Json{{"paper", "a4"},   {"marginMm", 22},     {"header", Json::array()}, {"footer", Json::array()},
              {"title", "Report"}, {"date", "2026-01-02"}};
}

// A success is marked in the returned text, so it cannot be mistaken for the expected error
// message.
std::string error_of(const CommandOutcome& out) {
  return out.kind == CommandOutcome::Kind::Error ? out.text : "(not an error: " + out.text + ")";
}

TEST(PrintFileName, PidAndNanoseconds) {
  EXPECT_EQ(print_file_name(4242, 1700000000123456789ull), "velmo-print-4242-1700000000123456789.pdf");
  EXPECT_EQ(print_file_name(1, 0), "velmo-print-1-0.pdf");
}

TEST(PrintFolder, AbsoluteTmpdirOnly) {
  const char* saved = std::getenv("TMPDIR");
  // Copied because setenv and unsetenv below may invalidate the pointer that getenv returned.
  // `saved` is used afterwards only to tell a set variable from an unset one.
  const std::string kept = saved ? saved : "";
  struct Case {
    const char* tmpdir;
    const char* folder;
  } cases[] = {{"/var/tmp/x", "/var/tmp/x"}, {"relative/tmp", "/tmp"}, {"", "/tmp"}, {nullptr, "/tmp"}};
  for (const Case& c : cases) {
    c.tmpdir ? setenv("TMPDIR", c.tmpdir, 1) : unsetenv("TMPDIR");
    EXPECT_EQ(print_folder(), c.folder);
  }
  saved ? setenv("TMPDIR", kept.c_str(), 1) : unsetenv("TMPDIR");
}

// The planted link takes nanosecond 100, so the first file must be 101 and the link's target must
// keep its content.
TEST(WritePrintFile, PrivateNewFileNeverThroughAPlantedLink) {
  TempDir t;
  testing::write_file(t / "victim", "keep");
  testing::make_link(t / "victim", t / print_file_name(7, 100));

  PrintFile first = write_print_file(t.path(), 7, 100, "%PDF-1");
  ASSERT_EQ(first.error, "");
  EXPECT_EQ(first.path, t / print_file_name(7, 101));
  EXPECT_EQ(testing::read_file(t / "victim"), "keep");
  EXPECT_EQ(testing::read_file(first.path), "%PDF-1");
  struct stat st {};
  ASSERT_EQ(::stat(first.path.c_str(), &st), 0);
  // The mask covers all permission bits, so access for group or others would fail the test too.
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // A second print in the same nanosecond gets the next name.
  PrintFile second = write_print_file(t.path() + "/", 7, 100, "%PDF-2");
  ASSERT_EQ(second.error, "");
  EXPECT_EQ(second.path, t / print_file_name(7, 102));
  EXPECT_EQ(testing::read_file(first.path), "%PDF-1");
}

TEST(WritePrintFile, FailureNamesTheFullPath) {
  TempDir t;
  // The folder does not exist, which is no name clash: the first attempt ends the search and the
  // message keeps nanosecond 5.
  PrintFile file = write_print_file(t / "gone", 7, 5, "%PDF");
  EXPECT_EQ(file.error, t / "gone/velmo-print-7-5.pdf: No such file or directory");
}

TEST(PdfCommands, GuardAndOptionsAnsweredBeforeAnyConversion) {
  install_pdf_commands();
  HeadlessPlatform p;
  TempDir t;
  Json missing_title = valid_options();
  missing_title.erase("title");
  // The first two cases fail on the path, by a wrong extension and by being relative; the others
  // fail on the options. The last body is written by hand because a JSON object built in code
  // cannot hold the same key twice.
  struct Case {
    std::string name;
    std::string body;
    std::string error;
  } cases[] = {
      {"export_pdf", Json{{"path", t / "a.txt"}, {"markdown", ""}, {"options", valid_options()}}.dump(),
       t / "a.txt: path not allowed"},
      {"export_pdf", Json{{"path", "a.pdf"}, {"markdown", ""}, {"options", valid_options()}}.dump(),
       "a.pdf: path not allowed"},
      {"export_pdf", Json{{"path", t / "a.pdf"}, {"markdown", ""}, {"options", missing_title}}.dump(),
       "invalid args `options` for command `export_pdf`: missing field `title`"},
      {"print_pdf", Json{{"markdown", ""}, {"options", missing_title}}.dump(),
       "invalid args `options` for command `print_pdf`: missing field `title`"},
      {"export_pdf",
       R"({"path":")" + t / "a.pdf" +
           R"(","markdown":"","options":{"paper":"a4","paper":"a4","marginMm":1,"header":[],"footer":[],"title":"","date":""}})",
       "invalid args `options` for command `export_pdf`: duplicate field `paper`"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(p.run(c.name, c.body)), c.error) << c.body;
  // A refused export must not leave even an empty file at the target.
  EXPECT_FALSE(testing::exists(t / "a.txt"));
  EXPECT_FALSE(testing::exists(t / "a.pdf"));
}

}  // namespace
}  // namespace velmo
