/*
 * Checks the path guard from its text tests up to the full decision on real files and links in a
 * temporary folder. The table-driven tests print the failing path, and the extension and folder
 * tests need no file system. Since ensure_path_allowed returns a message on refusal and nothing on
 * success, an empty result means allowed.
 */
#include "lib/path_guard.h"

#include <gtest/gtest.h>

#include "lib/image_types.h"
#include "lib/test_support.h"

namespace velmo {
namespace {

using testing::make_dirs;
using testing::make_link;
using testing::TempDir;
using testing::write_file;

TEST(PathGuard, ExtensionTestIgnoresAsciiCaseOfTheLastName) {
  // A trailing slash does not hide the name, so "b.md/" passes, while "x.md/.." ends in no name
  // and fails. ".md" has its only dot in front and so has no extension.
  struct Case {
    std::string_view path;
    bool allowed;
  } cases[] = {
      {"/Users/me/NOTES.MD", true},      {"/Users/me/a.tar.md", true},   {"/Users/me/b.md/", true},
      {"/Users/me/notes.md.bak", false}, {"/Users/me/.md", false},       {"/Users/me/notes", false},
      {"/Users/me/notes.", false},       {"/Users/me/x.md/..", false},   {"/", false},
      {"/Users/me/x.m\xC3\xA9", false},  {"/Users/me/x.\xFFmd", false},
  };
  for (const Case& c : cases) EXPECT_EQ(has_allowed_extension(c.path, MARKDOWN_EXTENSIONS), c.allowed) << c.path;
  // An empty list allows no extension at all, unlike passing no list to ensure_path_allowed.
  EXPECT_FALSE(has_allowed_extension("/a/x.md", Extensions{}));
}

TEST(PathGuard, SensitiveFoldersMatchWholeNamesInAnyAsciiCase) {
  // Only a whole component counts: ".sshx", ".ssh.md" and "a.local" contain a listed name but are
  // not equal to one. The folder may also be the last component, as in "/h/.aws".
  struct Case {
    std::string_view path;
    bool sensitive;
  } cases[] = {
      {"/Users/me/.SSH/notes.md", true},  {"/Users/me/.config/app/readme.md", true},
      {"/h/.Password-Store/x", true},     {"/h/.aws", true},
      {"/Users/me/ssh/notes.md", false},  {"/Users/me/.sshx/notes.md", false},
      {"/h/.ssh.md", false},              {"/h/a.local/x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_sensitive_path(c.path), c.sensitive) << c.path;
}

TEST(PathGuard, RefusesByTextAndAgainAfterResolvingLinks) {
  TempDir t;
  write_file(t / "notes.md", "n");
  write_file(t / "x.pdf", "p");
  make_dirs(t / ".ssh");
  write_file(t / ".ssh/config", "secret");
  make_dirs(t / ".aws");
  make_dirs(t / "docs");
  make_dirs(t / "projects");
  make_dirs(t / ".kube");
  // The target comes first, then the link. Each link name passes the text test, so a refusal of
  // one must come from the later steps.
  make_link(t / ".ssh/config", t / "link.md");
  make_link(t / "notes.md", t / "good.md");
  make_link(t / "x.pdf", t / "pdf-link.md");
  // "nothing.md" is never created, which leaves "new.md" dangling.
  make_link(t / "nothing.md", t / "new.md");
  make_link(t / ".aws", t / "awslink");
  make_link(t / ".ssh", t / "sshlink");

  std::optional<Extensions> markdown = Extensions(MARKDOWN_EXTENSIONS);
  // "awslink/new.md" does not exist, so it is refused through its folder, which resolves to
  // ".aws". For "missing-folder/new.md" the folder does not resolve either, and the text test
  // decides. The explicit length 4 in the last row keeps the NUL byte, which would otherwise end
  // the string at once.
  struct Case {
    std::string path;
    std::optional<Extensions> extensions;
    bool allowed;
  } cases[] = {
      {"", std::nullopt, false},
      {"notes.md", markdown, false},
      {"./notes.md", markdown, false},
      {t / "notes.md", markdown, true},
      {t / "NOTES.MD", markdown, true},  // missing, but its folder resolves
      {t / ".SSH/notes.md", markdown, false},
      {t / ".sshx/notes.md", markdown, true},
      {t / "link.md", markdown, false},       // into .ssh, and no extension once resolved
      {t / "good.md", markdown, true},
      {t / "pdf-link.md", markdown, false},   // resolves to a pdf
      {t / "new.md", markdown, false},        // dangling link
      {t / "docs/new.md", markdown, true},
      {t / "awslink/new.md", markdown, false},
      {t / "sshlink", std::nullopt, false},
      {t / "missing-folder/new.md", markdown, true},
      {t / "projects", std::nullopt, true},
      {t / ".kube", std::nullopt, false},
      {t / "docs/../notes.md", markdown, true},
      {t / "docs/../x.pdf", markdown, false},
      {t / "notes.md" + std::string("\0.md", 4), markdown, false},
  };
  for (const Case& c : cases) {
    auto refused = ensure_path_allowed(c.path, c.extensions);
    EXPECT_EQ(!refused, c.allowed) << c.path;
    if (refused) {
      EXPECT_EQ(*refused, c.path + ": path not allowed");
    }
  }

  // Images are checked against their own list.
  write_file(t / "a.PNG", "");
  // EXPECT_FALSE means allowed here, because the optional holds a message only on refusal.
  EXPECT_FALSE(ensure_path_allowed(t / "a.PNG", Extensions(IMAGE_EXTENSIONS)));
  EXPECT_TRUE(ensure_path_allowed(t / "notes.md", Extensions(IMAGE_EXTENSIONS)));
}

TEST(PathGuard, JoinAddsOneSlash) {
  EXPECT_EQ(join_path("/a", "b"), "/a/b");
  EXPECT_EQ(join_path("/a/", "b"), "/a/b");
  EXPECT_EQ(join_path("/", "b"), "/b");
}

}  // namespace
}  // namespace velmo
