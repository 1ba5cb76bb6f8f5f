#include "lib/pandoc_export.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/test_support.h"
#include "platform/headless/headless_platform.h"

namespace velmo {
namespace {

using testing::make_dirs;
using testing::read_file;
using testing::run_program;
using testing::TempDir;
using testing::write_file;
using Json = nlohmann::json;

// A red pixel.
const std::string PNG(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00"
    "\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x00\x03\x01\x01\x00\xc9"
    "\xfe\x92\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    69);

// The answer to `export_pandoc`: "null" or the message.
std::string export_pandoc(const Json& args) {
  HeadlessPlatform platform;
  CommandOutcome out = platform.run("export_pandoc", args.dump());
  return out.text;
}

// A document folder "d" with an image inside and one beside it, and PATH
// replaced for the test (pandoc is looked up on it at every export).
class ExportPandoc : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    make_dirs(docs);
    write_file(docs + "/in.png", PNG);
    write_file(dir / "x.png", PNG);
  }
  void TearDown() override { setenv("PATH", saved_path_.c_str(), 1); }

  // A pandoc of its own first on PATH: a shell script with `body`.
  void fake_pandoc(const std::string& body) {
    std::string bin = dir / "bin";
    make_dirs(bin);
    write_file(bin + "/pandoc", "#!/bin/sh\n" + body);
    chmod((bin + "/pandoc").c_str(), 0755);
    setenv("PATH", (bin + ":" + saved_path_).c_str(), 1);
  }
  // One that records its arguments, a line each, and reads its input.
  void recording_pandoc() { fake_pandoc("printf '%s\\n' \"$@\" > '" + record + "'\ncat > /dev/null\n"); }

  Json request(std::string_view markdown, std::string_view format = "docx") const {
    return {{"path", out_file}, {"markdown", markdown}, {"format", format}, {"baseDir", docs}};
  }

  TempDir dir;
  std::string docs = dir / "d";
  std::string out_file = dir / "out.docx";
  std::string record = dir / "args";
  std::string saved_path_;
};

TEST_F(ExportPandoc, FormatAndPath) {
  recording_pandoc();
  EXPECT_EQ(export_pandoc(request("x", "DOCX")), "unsupported format: DOCX");
  EXPECT_EQ(export_pandoc(request("x", "odt")), out_file + ": path not allowed");
  EXPECT_EQ(export_pandoc(request("x")), "null");
  EXPECT_EQ(read_file(record), "-f\ngfm-raw_html+tex_math_dollars\n-t\ndocx\n-o\n" + out_file +
                                   "\n--resource-path\n" + docs + "\n");
}

TEST_F(ExportPandoc, ImagesOutsideTheFolderAreRefused) {
  recording_pandoc();
  const std::string outside = ": image outside the document folder";
  struct Case {
    std::string markdown;
    std::string answer;
  } cases[] = {
      {"![](https://e.org/a.png) ![](HTTP://e.org/b.png) ![](data:image/png;base64,AA)", "null"},
      {"![](in.png) ![](sub/../in.png) ![](y.png)", "null"},
      {"![](C:/x.png)", "C:/x.png" + outside},
      {"![](/etc/x.png)", "/etc/x.png" + outside},
      {"![](\\x.png)", "\\x.png" + outside},
      {"![](../x.png)", "../x.png" + outside},
      {"![](..%2Fx.png)", "..%2Fx.png" + outside},
      {"![](ftp%3A//e.org/x.png)", "ftp%3A//e.org/x.png" + outside},
      // pandoc decodes the target and reads a leading "/" as absolute.
      {"![](%2F" + dir.path().substr(1) + "%2Fx.png)", "%2F" + dir.path().substr(1) + "%2Fx.png" + outside},
      {"![](in.png)\n\n[a]: x\n\n![b][r]\n\n[r]: ../x.png\n\n![](/etc/y.png)", "../x.png" + outside},
      // The check reads footnotes as pandoc does: this is a note with an
      // image, not a link reference definition.
      {"Text[^1].\n\n[^1]: ![](/etc/passwd)\n", "/etc/passwd" + outside},
  };
  for (const Case& c : cases) EXPECT_EQ(export_pandoc(request(c.markdown)), c.answer) << c.markdown;

  std::string link = docs + "/link.png";
  ASSERT_EQ(symlink((dir / "x.png").c_str(), link.c_str()), 0);
  EXPECT_EQ(export_pandoc(request("![](link.png)")), "link.png" + outside);
}

TEST_F(ExportPandoc, WithoutAUsableFolder) {
  recording_pandoc();
  const std::string outside = ": image outside the document folder";
  Json no_folder = {{"path", out_file}, {"markdown", "![](y.png)"}, {"format", "docx"}};
  EXPECT_EQ(export_pandoc(no_folder), "y.png" + outside);
  no_folder["markdown"] = "![](https://e.org/a.png)";
  EXPECT_EQ(export_pandoc(no_folder), "null");
  EXPECT_EQ(read_file(record), "-f\ngfm-raw_html+tex_math_dollars\n-t\ndocx\n-o\n" + out_file + "\n");

  Json missing = request("![](y.png)");
  missing["baseDir"] = dir / "gone";
  EXPECT_EQ(export_pandoc(missing), "y.png" + outside);
  missing["markdown"] = "![](https://e.org/a.png)";
  EXPECT_EQ(export_pandoc(missing), "null");
  EXPECT_TRUE(read_file(record).ends_with("--resource-path\n" + dir / "gone" + "\n"));

  // pandoc splits its resource path at colons, into folders not checked.
  std::string colon = dir / "a:" + dir.path();
  make_dirs(colon);
  Json split = request("![](x.png)");
  split["baseDir"] = colon;
  EXPECT_EQ(export_pandoc(split), "x.png" + outside);
}

TEST_F(ExportPandoc, WritesDocxAndOdt) {
  const std::string markdown =
      "# Heading\n\n| left | right |\n|---|---|\n| cell | value |\n\nText[^1] and $x^2$.\n\n"
      "[^1]: The footnote.\n\n![pixel](in.png)\n";
  ASSERT_EQ(export_pandoc(request(markdown)), "null");
  testing::ProgramRun plain = run_program({"pandoc", "-t", "plain", out_file});
  for (const char* text : {"Heading", "cell", "value", "The footnote.", "x\xC2\xB2"})
    EXPECT_NE(plain.out.find(text), std::string::npos) << text << " in " << plain.out;
  testing::ProgramRun listing = run_program({"unzip", "-l", out_file});
  EXPECT_NE(listing.out.find("word/media/"), std::string::npos) << listing.out;

  Json odt = request(markdown, "odt");
  odt["path"] = dir / "out.odt";
  ASSERT_EQ(export_pandoc(odt), "null");
  plain = run_program({"pandoc", "-t", "plain", dir / "out.odt"});
  for (const char* text : {"Heading", "cell", "The footnote."})
    EXPECT_NE(plain.out.find(text), std::string::npos) << text << " in " << plain.out;
}

TEST_F(ExportPandoc, PandocFailures) {
  setenv("PATH", (dir / "empty").c_str(), 1);
  EXPECT_EQ(export_pandoc(request("x")), "pandoc not found. Install it (sudo apt install pandoc) and try again.");
  setenv("PATH", saved_path_.c_str(), 1);

  Json nowhere = request("x");
  nowhere["path"] = dir / "no/such/out.docx";
  std::string message = export_pandoc(nowhere);
  EXPECT_TRUE(message.starts_with("pandoc: ") && message.find("does not exist") != std::string::npos) << message;
  EXPECT_NE(message.back(), '\n');

  fake_pandoc("printf ' \\n[WARNING] careful\\n' >&2\ncat > /dev/null\n");
  EXPECT_EQ(export_pandoc(request("x")), "null");
  fake_pandoc("cat > /dev/null\nprintf '\\n  bad \\377 input \\n\\n' >&2\nexit 3\n");
  EXPECT_EQ(export_pandoc(request("x")), "pandoc: bad \xEF\xBF\xBD input");
  fake_pandoc("kill -9 $$\n");
  EXPECT_EQ(export_pandoc(request("x")), "pandoc: ");
  // One that fails before reading its input: its message, not the closed
  // pipe that the Markdown's write runs into.
  fake_pandoc("echo 'unknown option --x' >&2\nexit 2\n");
  EXPECT_EQ(export_pandoc(request(std::string(1 << 20, 'm'))), "pandoc: unknown option --x");
}

TEST_F(ExportPandoc, LargeStreamsInBothDirections) {
  std::string markdown(1 << 20, 'm');
  // 1 MB to standard error before reading: the export drains it meanwhile.
  fake_pandoc("head -c 1048576 /dev/zero >&2\nwc -c > '" + record + "'\n");
  EXPECT_EQ(export_pandoc(request(markdown)), "null");
  EXPECT_EQ(read_file(record), "1048576\n");
  // A pandoc that leaves without reading: the write fails, the child is
  // reaped, and the test process is not ended by SIGPIPE.
  fake_pandoc("exit 0\n");
  EXPECT_EQ(export_pandoc(request(markdown)), "pandoc: Broken pipe");
}

}  // namespace
}  // namespace velmo
