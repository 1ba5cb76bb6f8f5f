// The driver as a reviewer runs it: a child process, its stdout and exit code.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "lib/test_support.h"

// Runs the built driver as a child process and checks what comes back: the text on stdout, the
// exit code and the files left on disk. A Child forks, redirects and executes the program, and its
// wait() collects the result; velmo_cmd() does both in one call for runs that need no hook or
// kill. DataHome and ConfigHome point the XDG variables at a temporary folder, so successive runs
// in one test share state only through the files there. Expected answers are mostly compared as
// exact text, so key order, number format and the final newline count too. The kill tests stop the
// driver at random moments and then look for half-written files.
extern char** environ;

namespace velmo {
namespace {

using testing::exists;
using testing::make_dirs;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

struct Result {
  std::string out;
  int exit_code = -1;  // -1: killed by a signal
};

// One run of the driver. The constructor starts it and wait() must follow exactly once, also after
// kill_now(): wait() closes the pipe and reaps the process, and no destructor does so in its
// place.
class Child {
 public:
  // `in_child` runs in the forked child just before the driver starts.
  Child(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
        const std::function<void()>& in_child = nullptr) {
    int fds[2];
    // Both pipe ends close on exec. The copy that dup2 puts on descriptor 1 does not carry the
    // flag, so the driver keeps its stdout but inherits neither original end.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> env_text;
    // Entries of the test's own environment pass through unless env names them. With HOME in env,
    // the inherited "HOME=..." is skipped, so the driver sees one HOME and not two, of which
    // getenv would find the first.
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      if (!env.count(entry.substr(0, entry.find('=')))) env_text.push_back(entry);
    }
    for (const auto& [k, v] : env) env_text.push_back(k + "=" + v);
    std::vector<char*> argv{const_cast<char*>(VELMO_CMD_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // The pointers are taken only once env_text has stopped growing. A later push_back could move
    // the strings and leave pointers collected earlier dangling.
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The argument and environment arrays are complete before the fork, so the child only has to
    // redirect, run the hook and exec.
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      // The driver's events and usage messages on stderr are dropped, so a Result holds stdout
      // alone.
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      // The hook changes the child only. A working folder, resource limits and ignored signals all
      // survive execve, which is how a test hands them to the driver; a signal handler function
      // would not survive it.
      if (in_child) in_child();
      execve(VELMO_CMD_PATH, argv.data(), envp.data());
      // Reached only when execve fails. _exit leaves out the exit handlers and the buffered output
      // that the fork copied from the test process, which would otherwise run or print twice.
      _exit(127);
    }
    // The parent has to give up its write end, or the read loop in wait() would not see the end of
    // the output even after the driver has gone.
    close(fds[1]);
    out_ = fds[0];
  }

  // Only sends the signal. A child that has already ended keeps its pid until wait() reaps it, so
  // a late kill cannot hit some other process.
  void kill_now() { ::kill(pid_, SIGKILL); }

  // Reads to the end of the output before waiting for the exit. The other order could hang: a
  // driver with more output than the pipe holds would block in its write while the test waited for
  // it to end. An exit with 3 gives 3, a death by SIGKILL gives -1.
  Result wait() {
    Result r;
    char buf[65536];
    ssize_t n;
    while ((n = read(out_, buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
    close(out_);
    int status = 0;
    waitpid(pid_, &status, 0);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }

 private:
  pid_t pid_;
  int out_;
};

Result velmo_cmd(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
  return Child(args, env).wait();
}

// The folder mixes entries that list_dir must leave out (.git, image.png, and md, which has no
// extension) with those it answers. Folders come before files, and case does not decide the order:
// a stands before B, and A.md before c.md.
TEST(VelmoCmd, AnswersAsTheDriverTableShows) {
  TempDir t;
  std::string d = t / "D";
  for (const char* folder : {"B", "a", ".git"}) make_dirs(d + "/" + folder);
  // The byte order mark and the CR LF show what each command keeps. read_text_file answers both
  // unchanged, while search_folder drops the line end but leaves the mark in the text of its hit.
  std::string c_text = "\xEF\xBB\xBFtext x\r\n";
  write_file(d + "/c.md", c_text);
  write_file(d + "/A.md", "A\n");
  write_file(d + "/image.png", "");
  write_file(d + "/md", "");
  write_file(t / "F", "raw body");

  // Here out lacks the newline that the driver adds after JSON, so the loop appends it. Errors are
  // printed as JSON strings on stdout too, which leaves exit_code as the field that tells an error
  // from an answer that happens to be a string.
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int exit_code;
  } cases[] = {
      {{"list_dir", R"({"path":")" + d + R"("})"},
       R"([{"name":"a","path":")" + d + R"(/a","is_dir":true},{"name":"B","path":")" + d +
           R"(/B","is_dir":true},{"name":"A.md","path":")" + d + R"(/A.md","is_dir":false},{"name":"c.md","path":")" +
           d + R"(/c.md","is_dir":false}])",
       0},
      {{"read_text_file", R"({"path":")" + d + R"(/c.md"})"}, "\"" "\xEF\xBB\xBF" "text x\\r\\n\"", 0},
      {{"read_text_file", R"({"path":"notes.md"})"}, R"("notes.md: path not allowed")", 1},
      {{"read_text_file", "{}"},
       R"("invalid args `path` for command `read_text_file`: command read_text_file missing required key path")", 1},
      {{"read_text_file", R"({"path":5})"},
       R"("invalid args `path` for command `read_text_file`: type must be string, but is number")", 1},
      {{"--body-file", t / "F", "list_dir"},
       R"("invalid args `path` for command `list_dir`: command list_dir expected a value for key path but the IPC call used a bytes payload")",
       1},
      {{"Read_text_file"}, R"("Command Read_text_file not found")", 1},
      {{"search_folder", R"({"root":")" + d + R"(","query":"x","caseSensitive":false})"},
       R"({"hits":[{"path":")" + d + R"(/c.md","name":"c.md","line":1,"text":")" "\xEF\xBB\xBF" R"(text x"}],"truncated":false})",
       0},
      {{"search_folder", R"({"root":")" + d + R"(","query":"","caseSensitive":true})"}, R"("Invalid search text")", 1},
      {{"export_pdf", R"({"path":")" + d + R"(/a.pdf","markdown":"","options":{}})"},
       R"("invalid args `options` for command `export_pdf`: missing field `paper`")", 1},
      {{"--arg", "--verbose", "--arg", d + "/A.md", "initial_file"}, "\"" + d + "/A.md\"", 0},
      {{"initial_file"}, "null", 0},
  };
  for (const Case& c : cases) {
    Result r = velmo_cmd(c.args);
    EXPECT_EQ(r.out, c.out + "\n") << c.args[0];
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args[0];
  }
}

// The rows take save_asset through a missing header, a JSON body where raw bytes are wanted, a
// good call, and a name whose decoded byte is not UTF-8. In the good call "photo%20one.png" is
// percent-decoded and its space becomes a dash, giving photo-one.png.
TEST(VelmoCmd, SaveAssetTakesHeadersAndTheRawBody) {
  TempDir t;
  make_dirs(t / "docs");
  write_file(t / "F", "png bytes");
  // The / of the temporary folder binds tighter than +, so the path is joined first and the header
  // name is put in front of it.
  std::string dir = "x-doc-dir=" + t / "docs";
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int exit_code;
  } cases[] = {
      {{"--header", dir, "--body-file", t / "F", "save_asset"}, R"("missing header: x-file-name")", 1},
      {{"--header", dir, "--header", "x-file-name=a.png", "save_asset", "{}"}, R"("invalid request body")", 1},
      {{"--header", dir, "--header", "x-file-name=photo%20one.png", "--body-file", t / "F", "save_asset"},
       R"("assets/photo-one.png")", 0},
      {{"--header", dir, "--header", "x-file-name=%FF.png", "--body-file", t / "F", "save_asset"},
       R"("invalid utf-8 sequence of 1 bytes from index 0")", 1},
  };
  for (const Case& c : cases) {
    Result r = velmo_cmd(c.args);
    // The argument at index 3 labels the row: it is the x-file-name header, or the body file in
    // the first row, which has no such header.
    EXPECT_EQ(r.out, c.out + "\n") << c.args[3];
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args[3];
  }
  // The test made docs but no assets folder below it, so the command has to create that folder as
  // well as store the body unchanged.
  EXPECT_EQ(read_file(t / "docs/assets/photo-one.png"), "png bytes");
}

TEST(VelmoCmd, RawBytesGoToOutOrStdout) {
  TempDir t;
  // The length is given because the bytes contain a NUL. Built from the literal alone, the string
  // would end after 6 bytes instead of 8.
  std::string png("\x89PNG\r\n\0\n", 8);
  write_file(t / "p.png", png);
  std::string arg = R"({"path":")" + t / "p.png" + R"("})";
  Result r = velmo_cmd({"read_image_file", arg});
  EXPECT_EQ(r.exit_code, 0);
  // Raw bytes are printed as they are, without the newline that follows a JSON answer.
  EXPECT_EQ(r.out, png);
  r = velmo_cmd({"--out", t / "copy", "read_image_file", arg});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(read_file(t / "copy"), png);
}

// The message goes to stderr, so stdout must stay empty. For --now, "1.5" fails because the number
// ends before the text does, and 99999999999999999 parses but exceeds the limit of
// 9'000'000'000'000. A build without test hooks rejects --now as an unknown option, also with 2,
// so these rows need no guard.
TEST(VelmoCmd, UsageErrorsExitTwo) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {},
           {"--nope", "list_dir"},
           {"list_dir", "{}", "extra"},
           {"--arg"},
           {"--header", "novalue", "x"},
           {"--now", "1.5", "load_session"},
           {"--now", "99999999999999999", "load_session"}}) {
    Result r = velmo_cmd(args);
    EXPECT_EQ(r.exit_code, 2) << (args.empty() ? "(none)" : args[0]);
    EXPECT_EQ(r.out, "");
  }
}

// Debian's dictionaries (hunspell-en-us, hunspell-it) in /usr/share/hunspell.
TEST(VelmoCmdSpell, SuggestsFromTheSystemDictionaries) {
  TempDir t;
  // The folder stays empty, so a suggestion cannot come from the resources and has to be found in
  // the system's dictionaries.
  make_dirs(t / "res/dictionaries");
  // The checks look for one expected word, not a whole list, so other suggestions may vary with
  // the installed dictionaries. At most five are allowed for "teh". A word that is right in one of
  // the given languages gets an empty list, and so does a language without a dictionary, which is
  // no error.
  struct Case {
    std::string body;
    std::function<bool(const nlohmann::json&)> check;
  } cases[] = {
      {R"({"word":"teh","languages":["en_US"]})", [](const nlohmann::json& j) { return j.size() <= 5 && std::count(j.begin(), j.end(), "the") == 1; }},
      {R"({"word":"perchè","languages":["it_IT"]})", [](const nlohmann::json& j) { return std::count(j.begin(), j.end(), "perché") == 1; }},
      {R"({"word":"house","languages":["it_IT","en_US"]})", [](const nlohmann::json& j) { return j.empty(); }},
      {R"({"word":"teh","languages":["xx_XX"]})", [](const nlohmann::json& j) { return j.empty(); }},
  };
  for (const Case& c : cases) {
    Result r = velmo_cmd({"--resources", t / "res", "spell_suggest", c.body});
    // Stops the test before the parse, since the empty output of a crashed driver would make the
    // parse throw.
    ASSERT_EQ(r.exit_code, 0) << c.body << r.out;
    nlohmann::json answer = nlohmann::json::parse(r.out);
    EXPECT_TRUE(answer.is_array() && c.check(answer)) << c.body << " gave " << r.out;
  }
  Result bad = velmo_cmd({"spell_suggest", R"({"word":5,"languages":[]})"});
  EXPECT_EQ(bad.out, "\"invalid args `word` for command `spell_suggest`: type must be string, but is number\"\n");
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(velmo_cmd({"set_spellcheck", R"({"languages":["it_IT","en_US"]})"}).out, "null\n");
}

// Without a resources folder, a pair that happens to lie in the folder the
// driver was started from must not be loaded: it would accept "teh".
TEST(VelmoCmdSpell, TheWorkingFolderHoldsNoDictionaries) {
  TempDir t;
  // The pair is planted both in the folder itself and in a dictionaries folder below it, so a
  // lookup by either relative path would be noticed.
  write_file(t / "en_US.aff", "SET UTF-8\n");
  write_file(t / "en_US.dic", "1\nteh\n");
  make_dirs(t / "dictionaries");
  write_file(t / "dictionaries/en_US.aff", "SET UTF-8\n");
  write_file(t / "dictionaries/en_US.dic", "1\nteh\n");
  std::string folder = t.path();
  // The folder is changed in the forked child, so the test process stays where it was. Exit code
  // 126 marks a failed chdir, apart from the 127 of a failed exec.
  Result r = Child({"spell_suggest", R"({"word":"teh","languages":["en_US"]})"}, {},
                   [&folder] { if (chdir(folder.c_str()) != 0) _exit(126); })
                 .wait();
  ASSERT_EQ(r.exit_code, 0) << r.out;
  nlohmann::json answer = nlohmann::json::parse(r.out);
  // Had the planted pair been loaded, "teh" would count as a correct word, the list would be empty
  // and this count 0.
  EXPECT_EQ(std::count(answer.begin(), answer.end(), "the"), 1) << r.out;
}

// delete_file hands the file to the freedesktop Trash: it must land in
// $XDG_DATA_HOME/Trash with a .trashinfo naming where it came from.
TEST(VelmoCmd, DeleteFileMovesToTheTrash) {
  TempDir t;
  make_dirs(t / "home");
  make_dirs(t / "data");
  make_dirs(t / "docs");
  write_file(t / "docs/note.md", "keep me");
  // The variables keep the run away from the user's own Trash, and GIO_USE_VFS=local makes GIO use
  // its plain local file access. The document and the data folder lie under one temporary folder,
  // hence on one file system; GIO may pick a trash folder at the top of the mount for a file that
  // lies on another one.
  std::map<std::string, std::string> env{
      {"HOME", t / "home"}, {"XDG_DATA_HOME", t / "data"}, {"GIO_USE_VFS", "local"}};
  Result r = velmo_cmd({"delete_file", R"({"path":")" + t / "docs/note.md" + R"("})"}, env);
  ASSERT_EQ(r.out, "null\n");
  EXPECT_FALSE(exists(t / "docs/note.md"));
  EXPECT_EQ(read_file(t / "data/Trash/files/note.md"), "keep me");
  std::string info = read_file(t / "data/Trash/info/note.md.trashinfo");
  // With start position 0, rfind can match only at the beginning, so a result of 0 means that info
  // starts with this text.
  EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + t / "docs/note.md" + "\n", 0), 0u) << info;
  EXPECT_NE(info.find("\nDeletionDate="), std::string::npos);

  r = velmo_cmd({"delete_file", R"({"path":")" + t / "docs/note.md" + R"("})"}, env);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out.rfind("\"" + t / "docs/note.md: ", 0), 0u) << r.out;
  // a.pdf does not exist either, yet the answer is the refusal and not a missing-file error: the
  // path is judged before the file is looked for.
  r = velmo_cmd({"delete_file", R"({"path":")" + t / "docs/a.pdf" + R"("})"}, env);
  EXPECT_EQ(r.out, "\"" + t / "docs/a.pdf: path not allowed\"\n");
}

// A save killed at any moment leaves the old text or the new one, whole.
TEST(VelmoCmd, KilledSavesLeaveOldOrNewText) {
  TempDir t;
  std::string path = t / "doc.md";
  auto text_for = [](int i) {
    std::string s = "version " + std::to_string(i) + "\n";
    // The letter run makes the text long enough for a kill to fall inside the write. It travels in
    // one argument, so it has to stay below the 128 KiB that Linux allows for a single one.
    s.append(100'000, static_cast<char>('a' + i % 26));
    return s;
  };
  auto save_args = [&](const std::string& text) {
    // Builds the JSON by hand, with the one newline written as an escape. For version 7 the text
    // has 100'010 bytes: the first 9 are "version 7", byte 10 is the newline that is replaced, and
    // the last 100'000 are the letters. A change to the length in text_for must be made here too.
    return std::vector<std::string>{"write_text_file", R"({"path":")" + path + R"(","content":")" +
                                                           text.substr(0, text.size() - 100'001) + "\\n" +
                                                           text.substr(text.size() - 100'000) + R"("})"};
  };
  std::string current = text_for(0);
  write_file(path, current);

  // How long one whole save takes here sets the range of the kill moments.
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(velmo_cmd(save_args(current)).out, "null\n");
  auto full = (std::chrono::steady_clock::now() - start) / 3;
  std::mt19937 rng(7);
  // The range reaches to 1.2 times the average save, so that some kills come after the file is
  // written. With an average of 5 ms the moments lie between 0 and 6000 microseconds. The fixed
  // seed repeats the engine's numbers, but not the timing of the processes.
  std::uniform_int_distribution<long> moment(0, std::chrono::duration_cast<std::chrono::microseconds>(full).count() * 6 / 5);

  int old_kept = 0, new_written = 0;
  for (int i = 1; i <= 200; ++i) {
    std::string next = text_for(i);
    Child child(save_args(next), {});
    std::this_thread::sleep_for(std::chrono::microseconds(moment(rng)));
    child.kill_now();
    // Reaping the child before the file is read makes sure that no write of its own can still
    // follow.
    child.wait();
    std::string now = read_file(path);
    // current moves on only when the new text is found, so it is always what the file must hold if
    // the next save is stopped. Neighbouring versions differ in their first line and their letter
    // and cannot be mistaken for each other.
    if (now == next) {
      ++new_written;
      current = next;
    } else {
      ASSERT_EQ(now, current) << "save " << i << " left neither the old nor the new text";
      ++old_kept;
    }
  }
  // The two counts are recorded and not checked, because how many kills fall on each side depends
  // on the machine's speed.
  RecordProperty("old_kept", old_kept);
  RecordProperty("new_written", new_written);
  std::printf("killed saves: %d kept the old text, %d had written the new one\n", old_kept, new_written);
}

#ifdef VELMO_TEST_HOOKS
// The history and session tests that set the clock look at this flag at run time and skip, so they
// are still compiled in a build without hooks. The print test is removed by the preprocessor
// instead.
constexpr bool HAS_NOW = true;
#else
constexpr bool HAS_NOW = false;  // velmo-cmd has no --now
#endif

// The driver with the application's data folder under a test's own root.
class DataHome {
 public:
  // The folder is named but not created, so the first command of a test that stores something has
  // to make it and the folders below it.
  std::string data() const { return t_ / "data"; }
  std::string app_folder() const { return data() + "/org.velmo.Velmo"; }
  // The name is the hash that stands for a document's path, not the path itself.
  std::string history_of(const std::string& name) const { return app_folder() + "/history/" + name; }
  std::map<std::string, std::string> env() const { return {{"XDG_DATA_HOME", data()}}; }
  Result run(const std::vector<std::string>& args) const { return velmo_cmd(args, env()); }

 private:
  TempDir t_;
};

std::string add_body(const std::string& path, const std::string& content, const char* force = nullptr) {
  nlohmann::json body{{"path", path}, {"content", content}};
  std::string text = body.dump();
  // Puts force in as raw JSON text just before the closing brace, so {"content":"x","path":"p"}
  // becomes {"content":"x","path":"p","force":true}. The string "null" therefore writes an
  // explicit null, while a null pointer leaves the member out.
  if (force) text.insert(text.size() - 1, std::string(",\"force\":") + force);
  return text;
}

std::string path_body(const std::string& path) {
  return nlohmann::json{{"path", path}}.dump();
}

// Directory iteration has no defined order, so the names are sorted before they are compared. Dot
// files are included, which lets the tests notice leftover temporary files; a folder that does not
// exist throws.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The ids that history_list answers, in its order.
std::vector<std::uint64_t> listed_ids(const DataHome& home, const std::string& path) {
  Result r = home.run({"history_list", path_body(path)});
  // The ASSERT macros work only in functions that return void, so a failed call is merely recorded
  // here and the parse still goes on.
  EXPECT_EQ(r.exit_code, 0) << r.out;
  std::vector<std::uint64_t> ids;
  for (const auto& entry : nlohmann::json::parse(r.out)) ids.push_back(entry.at("id").get<std::uint64_t>());
  return ids;
}

TEST(VelmoCmdHistory, FolderIsNamedByTheHashOfThePathText) {
  DataHome home;
  for (const char* path : {"/tmp/a.md", ""})
    ASSERT_EQ(home.run({"history_add", add_body(path, "text")}).out, "null\n") << path;
  // The names are in sorted order, not in the order of the calls, and the empty path gets a folder
  // like any other. They are written out because a different hash would no longer find histories
  // already on disk.
  EXPECT_EQ(names_in(home.app_folder() + "/history"),
            (std::vector<std::string>{"cbf29ce484222325", "e5b38591c619a842"}));
}

// One document's history under a set clock, step by step.
TEST(VelmoCmdHistory, AddKeepsASnapshotOnlyWhenTheRulesSaySo) {
  if (!HAS_NOW) GTEST_SKIP() << "needs velmo-cmd --now";
  DataHome home;
  const std::string doc = "/d/a.md";
  constexpr std::uint64_t T = 1'700'000'000'000;
  // The steps run in order on one history, each starting from what the earlier ones left. A
  // snapshot's id is the clock's time in milliseconds, and ids is the complete list expected after
  // the step, newest first.
  struct Step {
    std::uint64_t now;
    const char* content;
    const char* force;  // the member's JSON text; null: no member
    // In the fourth row 600'000 ms have passed since the newest snapshot, so only the equal text
    // keeps it from being stored, and the fifth shows that force does not lift that rule. Force
    // lifts the waiting time alone: "four" is kept 1 ms after "three", while "five" without force
    // is not.
    std::vector<std::uint64_t> ids;
    const char* why;
  } steps[] = {
      {T, "one", nullptr, {T}, "the first save"},
      {T + 10'000, "two", nullptr, {T}, "10 s after the newest"},
      {T + 300'000, "two", nullptr, {T + 300'000, T}, "5 minutes after the newest"},
      {T + 900'000, "two", nullptr, {T + 300'000, T}, "equal to the newest"},
      {T + 900'000, "two", "true", {T + 300'000, T}, "equal to the newest, forced"},
      {T + 900'001, "three", "true", {T + 900'001, T + 300'000, T}, "forced, 10 minutes after"},
      {T + 900'002, "four", "true", {T + 900'002, T + 900'001, T + 300'000, T}, "forced, 1 ms after"},
      {T + 900'003, "five", "false", {T + 900'002, T + 900'001, T + 300'000, T}, "not forced, 1 ms after"},
      {T, "six", nullptr, {T + 900'002, T + 900'001, T + 300'000, T}, "the newest lies in the future"},
      {T + 2'000'000, "seven", "null", {T + 2'000'000, T + 900'002, T + 900'001, T + 300'000, T},
       "force null is no force"},
  };
  for (const Step& s : steps) {
    Result r = home.run({"--now", std::to_string(s.now), "history_add", add_body(doc, s.content, s.force)});
    EXPECT_EQ(r.out, "null\n") << s.why;
    EXPECT_EQ(listed_ids(home, doc), s.ids) << s.why;
  }
  // Reading each id back shows that the refused texts, "five" and "six" among them, did not
  // overwrite a stored snapshot.
  std::map<std::uint64_t, std::string> kept{
      {T, "one"}, {T + 300'000, "two"}, {T + 900'001, "three"}, {T + 900'002, "four"}, {T + 2'000'000, "seven"}};
  for (const auto& [id, text] : kept) {
    Result r = home.run({"history_read", R"({"path":"/d/a.md","id":)" + std::to_string(id) + "}"});
    EXPECT_EQ(r.out, "\"" + text + "\"\n") << id;
  }
  // The force member would let a snapshot through at any distance in time, so the error comes from
  // the clock standing before the epoch.
  Result before_epoch = home.run({"--now", "-1", "history_add", add_body(doc, "eight", "true")});
  EXPECT_EQ(before_epoch.out, "\"second time provided was later than self\"\n");
  EXPECT_EQ(before_epoch.exit_code, 1);
}

TEST(VelmoCmdHistory, ThirtyNewestAreKept) {
  if (!HAS_NOW) GTEST_SKIP() << "needs velmo-cmd --now";
  DataHome home;
  // The saves lie 1'000'000 ms apart and differ in text, so each is kept without force. The 31st
  // is one too many and pushes out the oldest, id 1'000'000.
  for (int i = 1; i <= 31; ++i) {
    std::string now = std::to_string(std::uint64_t{1'000'000} * static_cast<std::uint64_t>(i));
    ASSERT_EQ(home.run({"--now", now, "history_add", add_body("/d/a.md", "text " + std::to_string(i))}).out,
              "null\n");
  }
  std::vector<std::uint64_t> expected;
  for (std::uint64_t i = 31; i >= 2; --i) expected.push_back(1'000'000 * i);
  EXPECT_EQ(listed_ids(home, "/d/a.md"), expected);
  // Counts the files as well as the list, since a snapshot that was dropped from the answer but
  // left on disk would not show in the ids.
  EXPECT_EQ(names_in(home.history_of("c6e7552431fc3161")).size(), 30u) << "one file per snapshot, nothing else";
}

TEST(VelmoCmdHistory, ListingAndReading) {
  DataHome home;
  std::string folder = home.history_of("e5b38591c619a842");  // of "/tmp/a.md"
  make_dirs(folder);
  // Names whose stem is not a whole unsigned 64-bit number must be passed over: letters, no
  // digits, a minus sign, a temporary file's name, and 18446744073709551616, one more than the
  // type can hold.
  for (const char* name : {"notes.md", "12a.md", ".md", "+.md", "-3.md", "18446744073709551616.md", ".9.md.tmp"})
    write_file(folder + "/" + name, "not a snapshot");
  // A leading plus is accepted, so this file is listed as id 17.
  write_file(folder + "/+17.md", "plus");
  write_file(folder + "/5.md", "five\n");
  // These bytes are not UTF-8. The list still shows the file with its size of 2, because only
  // reading it needs valid text.
  write_file(folder + "/6.md", "\xff\xfe");
  // The largest id that fits. It must come first in the list, which would fail if ids were
  // compared or printed as signed numbers.
  write_file(folder + "/18446744073709551615.md", "");
  const std::string a = R"("path":"/tmp/a.md")";
  struct Case {
    std::string body;
    std::string out;
    int exit_code;
  } list_cases[] = {
      {"{" + a + "}",
       R"([{"id":18446744073709551615,"size":0},{"id":17,"size":4},{"id":6,"size":2},{"id":5,"size":5}])", 0},
      {R"({"path":"/tmp/b.md"})", "[]", 0},
  }, read_cases[] = {
      {"{" + a + R"(,"id":5})", R"("five\n")", 0},
      {"{" + a + R"(,"id":4})", R"("No such file or directory")", 1},
      {"{" + a + R"(,"id":6})", R"("stream did not contain valid UTF-8")", 1},
      {"{" + a + R"(,"id":-1})",
       R"("invalid args `id` for command `history_read`: type must be unsigned integer, but is negative integer")", 1},
      {"{" + a + R"(,"id":1.5})",
       R"("invalid args `id` for command `history_read`: type must be unsigned integer, but is floating-point number")",
       1},
  };
  for (const Case& c : list_cases) {
    Result r = home.run({"history_list", c.body});
    EXPECT_EQ(r.out, c.out + "\n") << c.body;
    EXPECT_EQ(r.exit_code, c.exit_code) << c.body;
  }
  for (const Case& c : read_cases) {
    Result r = home.run({"history_read", c.body});
    EXPECT_EQ(r.out, c.out + "\n") << c.body;
    EXPECT_EQ(r.exit_code, c.exit_code) << c.body;
  }
}

TEST(VelmoCmdSession, StoresReturnsAndRemovesTheTextByteForByte) {
  DataHome home;
  std::string file = home.app_folder() + "/session.json";
  EXPECT_EQ(home.run({"load_session"}).out, "null\n") << "no file";
  EXPECT_EQ(home.run({"clear_session"}).out, "null\n") << "no file";

  // Not even JSON, with a NUL, quotes, CR LF and characters beyond the BMP.
  std::string text = "{\"tabs\":[ \"\\\r\n";
  // Added as a single character, because appending a string literal would stop at the NUL.
  text += '\0';
  text += " caf\xC3\xA9 \xF0\x9F\x98\x80 }";
  Result saved = home.run({"save_session", nlohmann::json{{"json", text}}.dump()});
  ASSERT_EQ(saved.out, "null\n") << "the missing folders are made";
  // The file holds the text itself, not the JSON string it arrived in. load_session wraps it in
  // JSON again, so the answer is parsed before it is compared.
  EXPECT_EQ(read_file(file), text);
  Result loaded = home.run({"load_session"});
  EXPECT_EQ(loaded.exit_code, 0);
  EXPECT_EQ(nlohmann::json::parse(loaded.out).get<std::string>(), text);
  EXPECT_EQ(names_in(home.app_folder()), std::vector<std::string>{"session.json"});

  // The byte C3 opens a two-byte sequence, but 28 cannot continue one. Such a file loads as null,
  // the same answer as for no session.
  write_file(file, "{\"tabs\":\"\xC3\x28\"}");
  EXPECT_EQ(home.run({"load_session"}).out, "null\n") << "invalid UTF-8";
  EXPECT_EQ(home.run({"clear_session"}).out, "null\n");
  EXPECT_FALSE(exists(file));

  // With a folder at the session's own path, the file can be neither removed nor replaced, so both
  // commands have to report the system's error.
  make_dirs(file + "/inside");
  Result not_removed = home.run({"clear_session"});
  EXPECT_EQ(not_removed.out, "\"Is a directory\"\n");
  EXPECT_EQ(not_removed.exit_code, 1);
  EXPECT_EQ(home.run({"load_session"}).out, "null\n") << "a folder is no session";
  Result not_replaced = home.run({"save_session", R"({"json":"{}"})"});
  EXPECT_EQ(not_replaced.out, "\"" + file + ": Is a directory\"\n");
  EXPECT_EQ(names_in(home.app_folder()), std::vector<std::string>{"session.json"}) << "the temporary file is removed";
}

TEST(VelmoCmdSession, FolderThatCannotBeMadeIsNamedInTheError) {
  TempDir t;
  write_file(t / "data", "a file where the data folder should be");
  Result r = velmo_cmd({"save_session", R"({"json":"{}"})"}, {{"XDG_DATA_HOME", t / "data"}});
  EXPECT_EQ(r.out, "\"" + t / "data/org.velmo.Velmo: Not a directory\"\n");
  EXPECT_EQ(r.exit_code, 1);
}

// A write stopped midway by the file-size limit, as a full disk would stop
// it, must leave the session and the snapshots as they were.
TEST(VelmoCmdSession, AFailingWriteLeavesTheOldFilesAndNoTemporary) {
  if (!HAS_NOW) GTEST_SKIP() << "needs velmo-cmd --now";
  DataHome home;
  ASSERT_EQ(home.run({"save_session", R"({"json":"old session"})"}).out, "null\n");
  ASSERT_EQ(home.run({"--now", "1000", "history_add", add_body("/d/a.md", "old snapshot")}).out, "null\n");
  std::string folder = home.history_of("c6e7552431fc3161");
  ASSERT_EQ(names_in(folder), std::vector<std::string>{"1000.md"});

  auto limited = [] {
    signal(SIGXFSZ, SIG_IGN);
    // Past the limit the system sends SIGXFSZ, which would end the driver; with the signal
    // ignored, the write fails with "File too large" instead. 4096 bytes let a part of the 10'000
    // through, so the failure comes after the file has been begun.
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  std::string big(10'000, 'n');
  Result r = Child({"save_session", nlohmann::json{{"json", big}}.dump()}, home.env(), limited).wait();
  // The error names the temporary file, which shows that the text is written beside session.json
  // and not into it.
  EXPECT_EQ(r.out, "\"" + home.app_folder() + "/session.json.tmp: File too large\"\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(read_file(home.app_folder() + "/session.json"), "old session");
  EXPECT_EQ(names_in(home.app_folder()), (std::vector<std::string>{"history", "session.json"}));

  // Only one second separates this call from the snapshot at 1000, so without force the waiting
  // time would end it before any write was tried.
  r = Child({"--now", "2000", "history_add", add_body("/d/a.md", big, "true")}, home.env(), limited).wait();
  EXPECT_EQ(r.out, "\"File too large\"\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"1000.md"});
  EXPECT_EQ(read_file(folder + "/1000.md"), "old snapshot");
}

// Session saves and forced snapshots killed at any moment leave whole files:
// the session is one of the texts sent, and every snapshot is complete.
TEST(VelmoCmdSession, KilledWritesLeaveWholeFiles) {
  DataHome home;
  auto text_for = [](int i) {
    std::string s = "version " + std::to_string(i) + "\n";
    s.append(100'000, static_cast<char>('a' + i % 26));
    return s;
  };
  auto args_for = [&](int i) {
    std::string text = text_for(i);
    // Even versions go to the session and odd ones to the history. The parity of a version found
    // later therefore tells whether it lies in the right place.
    if (i % 2 == 0) return std::vector<std::string>{"save_session", nlohmann::json{{"json", text}}.dump()};
    return std::vector<std::string>{"history_add", add_body("/d/a.md", text, "true")};
  };
  // The version a file holds, checked to be whole; -1 when it is not.
  auto version_in = [&](const std::string& path) {
    std::string text = read_file(path);
    int v = -1;
    // The first line alone would not prove a file whole: a copy of version 5 cut off halfway still
    // starts with "version 5". Building the full text again and comparing it finds the cut.
    if (std::sscanf(text.c_str(), "version %d", &v) != 1 || text != text_for(v)) return -1;
    return v;
  };
  ASSERT_EQ(home.run(args_for(0)).out, "null\n");
  std::string folder = home.history_of("c6e7552431fc3161");

  auto start = std::chrono::steady_clock::now();
  // Runs versions 99998 to 100001, two of each kind, for the average time. The numbers lie outside
  // the 1 to 200 of the loop, so they cannot pass for one of its writes, and the adds create the
  // history folder that names_in needs.
  for (int i = -2; i <= 1; ++i) ASSERT_EQ(home.run(args_for(i + 100'000)).out, "null\n");
  auto full = (std::chrono::steady_clock::now() - start) / 4;
  std::mt19937 rng(12);
  std::uniform_int_distribution<long> moment(
      0, std::chrono::duration_cast<std::chrono::microseconds>(full).count() * 6 / 5);

  int written = 0, stopped = 0;
  for (int i = 1; i <= 200; ++i) {
    Child child(args_for(i), home.env());
    std::this_thread::sleep_for(std::chrono::microseconds(moment(rng)));
    child.kill_now();
    child.wait();
    int session = version_in(home.app_folder() + "/session.json");
    ASSERT_GE(session, 0) << "call " << i << " left a broken session";
    ASSERT_EQ(session % 2, 0) << "call " << i;
    // True only for even calls; for odd ones the search through the snapshots below sets it.
    bool wrote = session == i;
    for (const std::string& name : names_in(folder)) {
      if (name[0] == '.') continue;  // a killed add's temporary file, never listed
      int v = version_in(folder + "/" + name);
      ASSERT_TRUE(v >= 0 && v % 2 == 1) << "call " << i << " left a broken snapshot " << name;
      wrote = wrote || v == i;
    }
    (wrote ? written : stopped) += 1;
  }
  RecordProperty("written", written);
  RecordProperty("stopped", stopped);
  std::printf("killed writes: %d had written their file, %d were stopped before\n", written, stopped);
}

// The counterpart of DataHome for settings, with XDG_CONFIG_HOME set. The folder is not created
// here either, which lets a test see whether a command made it.
class ConfigHome {
 public:
  std::string config() const { return t_ / "config"; }
  std::string app_folder() const { return config() + "/org.velmo.Velmo"; }
  std::string settings_file() const { return app_folder() + "/pdf-settings.json"; }
  Result run(const std::vector<std::string>& args) const { return velmo_cmd(args, {{"XDG_CONFIG_HOME", config()}}); }

 private:
  TempDir t_;
};

const std::string DEFAULT_SETTINGS =
    R"({"paper":"a4","marginMm":22.0,"header":["","","{title}"],"footer":["","{page} / {pages}",""]})";

// The margin is passed as text, so that the printed form is checked too: 5.0 and not 5. Header and
// footer are ready JSON arrays, whereas paper is a bare word that gets its quotes here.
std::string settings_answer(const std::string& paper, const std::string& margin, const std::string& header,
                            const std::string& footer) {
  return R"({"paper":")" + paper + R"(","marginMm":)" + margin + R"(,"header":)" + header + R"(,"footer":)" + footer +
         "}";
}

TEST(VelmoCmdPdfSettings, SaveStoresTheNormalisedRecordThatLoadAnswers) {
  ConfigHome home;
  Result none = home.run({"load_pdf_settings"});
  EXPECT_EQ(none.out, DEFAULT_SETTINGS + "\n");
  EXPECT_EQ(none.exit_code, 0);
  EXPECT_FALSE(exists(home.config())) << "a load makes nothing";

  // Nearly every part needs work: the paper's capital letter goes, 4.5 is raised to 5.0, the
  // header's two cells are filled up to three, the footer's fourth cell is cut off and the unknown
  // theme is dropped.
  std::string settings = R"({"header":["Left \"quoted\" \\ part",""],"marginMm":4.5,"paper":"Letter",)"
                         R"("footer":["{date}","{page} / {pages}","été","dropped"],"theme":"dark"})";
  Result saved = home.run({"save_pdf_settings", R"({"settings":)" + settings + "}"});
  // The cell the record left out stays empty: only the defaults name the title.
  std::string answer = settings_answer("letter", "5.0", R"(["Left \"quoted\" \\ part","",""])",
                           R"(["{date}","{page} / {pages}","été"])");
  EXPECT_EQ(saved.out, answer + "\n");
  EXPECT_EQ(saved.exit_code, 0);
  EXPECT_EQ(names_in(home.app_folder()), std::vector<std::string>{"pdf-settings.json"});

  // Compares the stored bytes with a sample file, so a change in the writer's layout or key order
  // fails here even if the record still loads.
  std::string golden = read_file(VELMO_CMD_TESTDATA "/pdf-settings.json");
  EXPECT_EQ(read_file(home.settings_file()), golden);
  EXPECT_EQ(home.run({"load_pdf_settings"}).out, saved.out) << "byte for byte";
}

TEST(VelmoCmdPdfSettings, FilesLoadNormalisedOrAsTheDefaults) {
  // Paper, margin and header are raw JSON, quotes included, so that a row can also put in a value
  // of the wrong type, such as "12.5" as a string.
  auto object = [](const std::string& paper, const std::string& margin, const std::string& header) {
    return R"({"paper":)" + paper + R"(,"marginMm":)" + margin + R"(,"header":)" + header +
           R"(,"footer":["","{page} / {pages}",""]})";
  };
  const std::string title = R"(["","","{title}"])";
  const std::string footer = R"(["","{page} / {pages}",""])";
  auto answer = [&](const std::string& paper, const std::string& margin, const std::string& header) {
    return settings_answer(paper, margin, header, footer);
  };
  std::string letters(250, 'x');
  // A file with the wrong structure gives the defaults as a whole: a missing or repeated field, an
  // unknown paper, text after the record. A margin out of range is only moved to the nearest
  // limit, 3 to 5.0 and 75 to 60.0, though 1e39 gives 22.0. An array of four elements counts as a
  // record, and one of three does not.
  struct Case {
    // Cells are cut at 200 characters, not bytes: the é takes two bytes but counts as one, so 199
    // letters remain after it. Control characters are removed, among them tab, newline, NUL, DEL
    // and U+0085, which turns the mixed cell into "abcde".
    std::string file, answer;
  } cases[] = {
      {object(R"("LETTER")", "22", title), answer("letter", "22.0", title)},
      {object(R"("letter ")", "22", title), DEFAULT_SETTINGS},
      {object(R"("legal")", "22", title), DEFAULT_SETTINGS},
      {object(R"("a4")", "3", title), answer("a4", "5.0", title)},
      {object(R"("a4")", "75", title), answer("a4", "60.0", title)},
      {object(R"("a4")", "1e39", title), answer("a4", "22.0", title)},
      {object(R"("a4")", "12.5", title), answer("a4", "12.5", title)},
      {object(R"("a4")", R"("12.5")", title), DEFAULT_SETTINGS},
      {R"({"paper":"letter","marginMm":30,"header":[]})", DEFAULT_SETTINGS},
      {R"({"paper":"letter","paper":"letter","marginMm":30,"header":[],"footer":[]})", DEFAULT_SETTINGS},
      {R"(["letter",30,[]])", DEFAULT_SETTINGS},
      {object("\"letter\xC3\"", "22", title), DEFAULT_SETTINGS},
      {object(R"("letter")", "22", title) + " {}", DEFAULT_SETTINGS},
      {"", DEFAULT_SETTINGS},
      {R"(["letter",30,["a"],[]])", settings_answer("letter", "30.0", R"(["a","",""])", R"(["","",""])")},
      {R"({"footer":[],"extra":{"paper":1,"x":[{"marginMm":"y"}]},"header":["h"],"marginMm":30,"paper":"letter"})"
       "\n \n",
       settings_answer("letter", "30.0", R"(["h","",""])", R"(["","",""])")},
      {object(R"("a4")", "22", R"(["1","2","3","4","5"])"), answer("a4", "22.0", R"(["1","2","3"])")},
      {object(R"("a4")", "22", R"(["1"])"), answer("a4", "22.0", R"(["1","",""])")},
      {object(R"("a4")", "22", "[\"a\\tb\\nc\xC2\x85" "d\\u007f\\u0000e\"]"), answer("a4", "22.0", R"(["abcde","",""])")},
      {object(R"("a4")", "22", "[\"" + letters + "\",\"\xC3\xA9" + letters + "\"]"),
       answer("a4", "22.0", "[\"" + letters.substr(0, 200) + "\",\"\xC3\xA9" + letters.substr(0, 199) + "\",\"\"]")},
  };
  // Each row gets a folder of its own, so a file from an earlier row cannot supply the answer.
  for (const Case& c : cases) {
    ConfigHome home;
    make_dirs(home.app_folder());
    write_file(home.settings_file(), c.file);
    Result r = home.run({"load_pdf_settings"});
    EXPECT_EQ(r.out, c.answer + "\n") << c.file;
    EXPECT_EQ(r.exit_code, 0) << c.file;
    EXPECT_EQ(read_file(home.settings_file()), c.file) << "neither repaired nor removed";
  }
}

TEST(VelmoCmdPdfSettings, SaveRefusalsNameTheCauseAndKeepTheOldFile) {
  ConfigHome home;
  ASSERT_EQ(home.run({"save_pdf_settings", R"({"settings":["a4",30,[],[]]})"}).exit_code, 0);
  // The later attempts ask for letter and this record holds a4, so an unchanged file proves that
  // nothing of them was stored.
  const std::string old = read_file(home.settings_file());
  const std::string prefix = "invalid args `settings` for command `save_pdf_settings`: ";
  // Where loading a malformed record quietly answers the defaults, saving one is an error that
  // names the field or the type at fault.
  struct Case {
    std::string body, message;
  } cases[] = {
      {R"({"settings":{"paper":"a4","marginMm":22,"header":[],"footer":[],"paper":"a4"}})",
       prefix + "duplicate field `paper`"},
      {R"({"settings":["a4",22,[]]})", prefix + "invalid length 3, expected struct PdfSettings with 4 elements"},
      {R"({"settings":{"paper":"a4","marginMm":22,"header":[]}})", prefix + "missing field `footer`"},
      {R"({"settings":{"paper":"a4","marginMm":"22","header":[],"footer":[]}})",
       prefix + "type must be number, but is string"},
      {R"({"settings":{"paper":"a4","marginMm":22,"header":[1],"footer":[]}})",
       prefix + "type must be string, but is number"},
      {R"({})", prefix + "command save_pdf_settings missing required key settings"},
  };
  for (const Case& c : cases) {
    Result r = home.run({"save_pdf_settings", c.body});
    EXPECT_EQ(r.out, nlohmann::json(c.message).dump() + "\n") << c.body;
    EXPECT_EQ(r.exit_code, 1) << c.body;
  }
  EXPECT_EQ(read_file(home.settings_file()), old);

  // A temporary file that cannot be written.
  make_dirs(home.app_folder() + "/pdf-settings.json.tmp");
  Result blocked_temp = home.run({"save_pdf_settings", R"({"settings":["letter",30,[],[]]})"});
  EXPECT_EQ(blocked_temp.out, "\"" + home.app_folder() + "/pdf-settings.json.tmp: Is a directory\"\n");
  EXPECT_EQ(blocked_temp.exit_code, 1);
  EXPECT_EQ(read_file(home.settings_file()), old);

  // A configuration folder whose path runs through a regular file.
  TempDir t;
  write_file(t / "config", "not a folder");
  Result blocked = velmo_cmd({"save_pdf_settings", R"({"settings":["letter",30,[],[]]})"},
                             {{"XDG_CONFIG_HOME", t / "config"}});
  EXPECT_EQ(blocked.out, "\"" + t / "config/org.velmo.Velmo: Not a directory\"\n");
  EXPECT_EQ(blocked.exit_code, 1);
  EXPECT_EQ(read_file(t / "config"), "not a folder");
}

// The answers hold the content without its Markdown marks: the code keeps its final newline but
// loses the fences, and the formula loses its dollar signs. A text with nothing to list gives an
// empty array, not null.
TEST(VelmoCmdListing, AnswersCompactRecords) {
  struct Case {
    std::string command, markdown, out;
  } cases[] = {
      {"list_code", "```sql\nselect 1;\n```\n", R"([{"lang":"sql","code":"select 1;\n"}])"},
      {"list_code", "", "[]"},
      {"list_math", "$x^2$", R"([{"display":false,"tex":"x^2"}])"},
      {"list_math", "", "[]"},
  };
  for (const Case& c : cases) {
    Result r = velmo_cmd({c.command, nlohmann::json{{"markdown", c.markdown}}.dump()});
    EXPECT_EQ(r.out, c.out + "\n") << c.command << " " << c.markdown;
    EXPECT_EQ(r.exit_code, 0);
  }
  Result refused = velmo_cmd({"list_code", R"({"markdown":1})"});
  EXPECT_EQ(refused.out, R"("invalid args `markdown` for command `list_code`: type must be string, but is number")"
                         "\n");
}

// The PDF commands end to end.
std::string pdf_options_json(const std::string& extra = "") {
  // extra is raw JSON placed after the last member, so it has to begin with a comma, as in
  // ,"baseDir":"...".
  return R"({"paper":"a4","marginMm":22,"header":["","","{title}"],"footer":["","{page} / {pages}",""],)"
         R"("title":"Report","date":"")" + extra + "}";
}

std::string export_body(const std::string& path, const std::string& markdown, const std::string& extra = "") {
  return nlohmann::json{{"path", path}, {"markdown", markdown}, {"options", nlohmann::json::parse(pdf_options_json(extra))}}
      .dump();
}

// Formulas reach the page as images: until the paged image rule lays
// images out, none is decoded and a broken one cannot fail.
bool pdf_layout_missing() {
  // The probe exports a page with one image, and being static it runs once per test process. Only
  // an export that succeeds without an image object in the PDF counts as missing; a failed export
  // gives false, so the test that asks is run and not skipped.
  static const bool missing = [] {
    TempDir t;
    const std::string folder = nlohmann::json(VELMO_CMD_PDF_TESTDATA).dump();
    Result r = velmo_cmd({"export_pdf", export_body(t / "probe.pdf", "![r](red.png)\n", ",\"baseDir\":" + folder)});
    return r.out == "null\n" && read_file(t / "probe.pdf").find("/Subtype /Image") == std::string::npos;
  }();
  return missing;
}

TEST(VelmoCmdPdf, RefusedPathWritesNothing) {
  TempDir t;
  // The folder exists, so the refusal can only be due to the .txt name and not to a missing place
  // to write.
  make_dirs(t / "x");
  Result r = velmo_cmd({"export_pdf", export_body(t / "x/a.txt", "# A\n")});
  EXPECT_EQ(r.out, "\"" + t / "x/a.txt" + ": path not allowed\"\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(exists(t / "x/a.txt"));
}

TEST(VelmoCmdPdf, ExportWritesThePdfOrTheSystemsError) {
  TempDir t;
  Result r = velmo_cmd({"export_pdf", export_body(t / "a.pdf", "# A\n\nText.\n")});
  EXPECT_EQ(r.out, "null\n");
  EXPECT_TRUE(read_file(t / "a.pdf").starts_with("%PDF-"));
  // The folder went away after the guard: the compile has run, the write fails.
  r = velmo_cmd({"export_pdf", export_body(t / "gone/a.pdf", "# A\n")});
  EXPECT_EQ(r.out, "\"" + t / "gone/a.pdf" + ": No such file or directory\"\n");
}

TEST(VelmoCmdPdf, FailedWriteKeepsThePdfThatWasThere) {
  TempDir t;
  write_file(t / "a.pdf", "old pdf");
  // The file-size limit makes the write fail part-way, as a full disk would.
  Child child({"export_pdf", export_body(t / "a.pdf", "# A\n\nText.\n")}, {}, [] {
    signal(SIGXFSZ, SIG_IGN);
    // 64 bytes are far less than a PDF needs. The ignored signal turns the overrun into a write
    // error, and both settings pass through exec to the driver.
    rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  Result r = child.wait();
  EXPECT_EQ(r.out, "\"" + t / "a.pdf" + ": File too large\"\n");
  EXPECT_EQ(read_file(t / "a.pdf"), "old pdf");
  std::size_t entries = 0;
  // One entry means that only a.pdf is left and the failed attempt has removed whatever it wrote
  // beside it.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(t.path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(VelmoCmdPdf, BrokenFormulaSvgIsReportedOnItsLine) {
  // In a raw string the backslashes stay, so the quotes are already escaped for the JSON text this
  // is put into. Neither the g nor the svg element is closed, which is what makes the parse fail.
  const std::string broken = R"(<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1.2ex\" height=\"1ex\"><g>)";
  TempDir t;
  Result r = velmo_cmd({"export_pdf", export_body(t / "a.pdf", "$x$\n", R"(,"formulas":{"i:x":")" + broken + R"("})")});
  if (pdf_layout_missing()) GTEST_SKIP() << "images are not laid out yet: none is decoded";
  // Only the beginning is compared, because the rest of the message is the SVG parser's own
  // wording.
  EXPECT_TRUE(r.out.starts_with("\"Glyve: line 45: failed to parse SVG (")) << r.out;
  EXPECT_EQ(r.exit_code, 1);
}

#ifdef VELMO_TEST_HOOKS
TEST(VelmoCmdPdf, PrintWritesAPrivateFileAndOpensIt) {
  TempDir t;
  make_dirs(t / "tmp");
  const std::string record = t / "opened";
  // Stands in for the program that opens the PDF: it writes its first argument to the record file.
  // printf adds no newline, so the record can be compared with a path directly.
  write_file(t / "opener", "#!/bin/sh\nprintf '%s' \"$1\" > " + record + "\n");
  chmod((t / "opener").c_str(), 0700);
  write_file(t / "failing", "#!/bin/sh\nexit 3\n");
  chmod((t / "failing").c_str(), 0700);
  const std::string body = nlohmann::json{{"markdown", "Text.\n"}, {"options", nlohmann::json::parse(pdf_options_json())}}.dump();
  const std::map<std::string, std::string> env{{"TMPDIR", t / "tmp"}};

  // The child plants a link at the name of its pid and that moment (the
  // pid stays across exec): the print passes over it to the next name.
  write_file(t / "victim", "keep");
  const std::string victim = t / "victim";
  const std::string tmp = t / "tmp";
  Child child({"--opener", t / "opener", "--now", "1700000000000", "print_pdf", body}, env, [&] {
    // The hook runs after the fork, so getpid() gives the pid the driver will have. The clock is
    // set in milliseconds but the name counts nanoseconds, so 1700000000000 becomes
    // 1700000000000000000.
    const std::string name = tmp + "/velmo-print-" + std::to_string(getpid()) + "-1700000000000000000.pdf";
    if (symlink(victim.c_str(), name.c_str()) != 0) _exit(126);
  });
  Result r = child.wait();
  ASSERT_EQ(r.out, "null\n");
  const std::string opened = read_file(record);
  const std::string prefix = t / "tmp/velmo-print-";
  ASSERT_TRUE(opened.starts_with(prefix)) << opened;
  // The planted link occupies the first name, so the file must carry the next number, one
  // nanosecond higher.
  EXPECT_TRUE(opened.ends_with("-1700000000000000001.pdf")) << opened;
  EXPECT_TRUE(read_file(opened).starts_with("%PDF-"));
  // A print that followed the link would have replaced this text with the PDF.
  EXPECT_EQ(read_file(victim), "keep");
  struct stat st {};
  ASSERT_EQ(stat(opened.c_str(), &st), 0);
  // Only the owner may read or write the printed document. The mask also covers the set-id and
  // sticky bits, so none of those may be set either.
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // This opener exits with 3. The print then has to answer an error that starts with the path of
  // the file it wrote, and not the null of a success.
  r = velmo_cmd({"--opener", t / "failing", "print_pdf", body}, env);
  EXPECT_TRUE(r.out.starts_with("\"" + prefix)) << r.out;
  EXPECT_NE(r.out.find(": Launcher "), std::string::npos) << r.out;
}
#endif

}  // namespace
}  // namespace velmo
