/*
 * Runs the term_start, term_write, term_resize and term_stop commands against real shells on real
 * pseudo-terminals and checks the events that come back. The fixture sets the environment,
 * collects events under one mutex and lets a test wait on a condition variable until some text or
 * a shell's end has arrived. A terminal echoes what is typed, so many inputs carry arithmetic: the
 * echo shows "still-$((40+2))", and finding "still-42" proves that the shell ran the line. Output
 * accumulates per terminal id, also across restarts of that id.
 */
#include "terminal/terminal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "lib/test_support.h"
#include "platform/headless/headless_platform.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using Kind = CommandOutcome::Kind;
using Json = nlohmann::json;

std::string decode_base64(const std::string& text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    // Six bits come in per character and a byte leaves once eight are there. "QUI=" has the values
    // 16, 20 and 8: after the second, 12 bits are held and the upper 8 give 65, "A"; after the
    // third, 10 are held and give 66, "B". The 2 left over are padding and are dropped at "=".
    bits = bits << 6 | static_cast<std::uint32_t>(alphabet.find(c));
    if ((count += 6) >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xff);
    }
  }
  return out;
}

struct Event {
  std::string name;
  Json payload;
};

// A headless platform whose events are kept, and the shell's output per id.
class Shells {
 public:
  // SHELL and HOME are read at each start, so a test that wants other values sets them after
  // constructing the fixture.
  Shells() {
    signal(SIGPIPE, SIG_IGN);  // as the application does
    setenv("SHELL", "/bin/sh", 1);
    setenv("HOME", home.path().c_str(), 1);
    // Events originate on the readers' threads, so the list is touched under the mutex and each
    // arrival wakes the waiting test.
    platform.set_event_sink([this](std::string_view name, const std::string& payload) {
      std::lock_guard lock(mutex);
      events.push_back({std::string(name), Json::parse(payload)});
      cv.notify_all();
    });
  }
  ~Shells() {
    // Must come first: `events`, `cv` and `mutex` are declared after `platform` and so are
    // destroyed before it. A reader still sending by then would reach them through the sink;
    // close_events waits for an event being sent and cuts off later ones.
    platform.terminal().close_events();
    for (int id = 0; id < 3; ++id) platform.run("term_stop", R"({"id":)" + std::to_string(id) + "}");
  }

  // `extra` is spliced into the JSON as raw text, so it has to bring its own leading comma, as in
  // ,"cwd":null.
  CommandOutcome start(int id, std::string extra = "") {
    return platform.run("term_start", R"({"id":)" + std::to_string(id) + R"(,"rows":24,"cols":80)" + extra + "}");
  }
  // Answers 0 after a failed start, which cannot be mistaken for a generation because those begin
  // at 1.
  std::uint64_t started(int id, std::string extra = "") {
    auto out = start(id, std::move(extra));
    EXPECT_EQ(out.kind, Kind::Json) << out.text;
    return out.kind == Kind::Json ? std::stoull(out.text) : 0;
  }
  CommandOutcome write(int id, const std::string& data) {
    // dump() escapes the quotes, backslashes and newlines of the shell input, so tests can write
    // it plainly.
    return platform.run("term_write", Json{{"id", id}, {"data", data}}.dump());
  }

  std::string output(int id) {
    std::lock_guard lock(mutex);
    return output_locked(id);
  }
  // Waits until the id's output contains `text`; the output on success.
  bool wait_for_output(int id, const std::string& text, std::chrono::milliseconds limit = 5s) {
    std::unique_lock lock(mutex);
    // The whole output is joined again on each wake-up, so a text split over two events is still
    // found. A limit of zero makes this a single check.
    return cv.wait_for(lock, limit, [&] { return output_locked(id).find(text) != std::string::npos; });
  }
  std::vector<std::uint64_t> exits(int id) {
    std::lock_guard lock(mutex);
    std::vector<std::uint64_t> out;
    for (const Event& e : events)
      if (e.name == "term-exit" && e.payload["id"] == id) out.push_back(e.payload["generation"]);
    return out;
  }
  // Satisfied by any recorded end for the id, also that of a shell since replaced; exits() tells
  // which generation it was.
  bool wait_for_exit(int id, std::chrono::milliseconds limit = 5s) {
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, limit, [&] {
      for (const Event& e : events)
        if (e.name == "term-exit" && e.payload["id"] == id) return true;
      return false;
    });
  }
  // One element per event, keeping the boundaries that output() joins away.
  std::vector<std::string> chunks(int id) {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    for (const Event& e : events)
      if (e.name == "term-data" && e.payload["id"] == id) out.push_back(decode_base64(e.payload["data"]));
    return out;
  }

  testing::TempDir home;
  HeadlessPlatform platform;
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<Event> events;

 private:
  // The caller holds `mutex`, which is not recursive: calling output() from inside a wait
  // predicate would lock it twice.
  std::string output_locked(int id) {
    std::string out;
    for (const Event& e : events)
      if (e.name == "term-data" && e.payload["id"] == id) out += decode_base64(e.payload["data"]);
    return out;
  }
};

TEST(Terminal, AtMostThreeAndGenerationsAcrossIds) {
  Shells t;
  auto refused = t.start(3);
  EXPECT_EQ(refused.kind, Kind::Error);
  EXPECT_EQ(refused.text, "terminal 3: at most 3 terminals");
  EXPECT_FALSE(t.platform.terminal().has_session_for_testing(3));
  // The refused id 3 has used no number, and the count goes on across ids.
  EXPECT_EQ(t.started(0), 1u);
  EXPECT_EQ(t.started(1), 2u);
  EXPECT_EQ(t.started(2), 3u);
}

TEST(Terminal, ShellThatCannotRunConsumesNoGeneration) {
  Shells t;
  std::string plain = t.home / "plain";
  testing::write_file(plain, "#!/bin/sh\n");
  chmod(plain.c_str(), 0644);
  EXPECT_EQ(t.started(0), 1u);
  struct Case {
    std::string shell;
    std::string message;
  } cases[] = {
      {"/nonexistent", "Unable to spawn /nonexistent because it does not exist"},
      {t.home.path(), "Unable to spawn " + t.home.path() + " because it is a directory"},
      {plain, "Unable to spawn " + plain + " because it is not executable"},
  };
  // The first round ends the shell started above; the later ones find no session and must leave
  // none behind.
  for (const Case& c : cases) {
    setenv("SHELL", c.shell.c_str(), 1);
    auto out = t.start(0);
    EXPECT_EQ(out.kind, Kind::Error);
    EXPECT_EQ(out.text, c.message);
    // The running session of the id was ended first and nothing replaced it.
    EXPECT_FALSE(t.platform.terminal().has_session_for_testing(0));
  }
  setenv("SHELL", "/bin/sh", 1);
  // The number is taken after the spawn has succeeded, so three failed starts leave 2 as the next
  // one.
  EXPECT_EQ(t.started(1), 2u);
}

TEST(Terminal, SizesAndEnvironment) {
  for (const char* shell : {"/bin/sh", "/bin/bash"}) {
    Shells t;
    setenv("SHELL", shell, 1);
    ASSERT_EQ(t.platform.run("term_start", R"({"id":0,"rows":0,"cols":0})").kind, Kind::Json);
    // The echoed command contains "SIZE=/" and "T=$TERM", neither of which matches the texts
    // awaited below.
    t.write(0, "stty size | sed 's/^/SIZE=/'; echo \"T=$TERM Z=$0<\"\n");
    EXPECT_TRUE(t.wait_for_output(0, "SIZE=1 1")) << t.output(0);
    EXPECT_TRUE(t.wait_for_output(0, std::string("T=xterm-256color Z=") + shell + "<")) << t.output(0);
    EXPECT_EQ(t.platform.run("term_resize", R"({"id":0,"rows":30,"cols":100})").text, "null");
    t.write(0, "stty size | sed 's/^/SIZE=/'\n");
    EXPECT_TRUE(t.wait_for_output(0, "SIZE=30 100")) << t.output(0);
  }
}

TEST(Terminal, WorkingFolderFallsBackToHome) {
  Shells t;
  std::string folder = t.home / "work";
  testing::make_dirs(folder);
  testing::write_file(t.home / "file.txt", "x");
  struct Case {
    std::string extra;
    std::string folder;
  } cases[] = {
      {R"(,"cwd":")" + folder + "\"", folder},
      {R"(,"cwd":")" + t.home / "file.txt" + "\"", t.home.path()},
      {R"(,"cwd":")" + t.home / "missing" + "\"", t.home.path()},
      {R"(,"cwd":null)", t.home.path()},
      {"", t.home.path()},
  };
  int n = 0;
  for (const Case& c : cases) {
    t.started(0, c.extra);
    // Each case restarts id 0 and the output of earlier cases stays in the list, so a numbered
    // mark keeps one case from being satisfied by another's answer.
    std::string mark = "PWD" + std::to_string(n++) + "=";
    t.write(0, "echo \"" + mark + "$(pwd)<\"\n");
    EXPECT_TRUE(t.wait_for_output(0, mark + c.folder + "<")) << c.extra << "\n" << t.output(0);
  }
}

TEST(Terminal, UnsetOrEmptyShellIsBinSh) {
  for (bool unset : {true, false}) {
    Shells t;
    if (unset)
      unsetenv("SHELL");
    else
      setenv("SHELL", "", 1);
    t.started(0);
    t.write(0, "echo \"ZERO=$0<\"\n");
    EXPECT_TRUE(t.wait_for_output(0, "ZERO=/bin/sh<")) << t.output(0);
  }
}

TEST(Terminal, ArgumentRanges) {
  Shells t;
  // 4294967296 is 2^32 and would become id 0 if merely cast to 32 bits, just as 65536 rows would
  // become 0; both have to be refused while the arguments are read.
  auto id = t.platform.run("term_start", R"({"id":4294967296,"rows":1,"cols":1})");
  EXPECT_EQ(id.text,
            "invalid args `id` for command `term_start`: integer 4294967296 out of range for an unsigned 32-bit value");
  auto rows = t.platform.run("term_start", R"({"id":0,"rows":65536,"cols":1})");
  EXPECT_EQ(rows.text,
            "invalid args `rows` for command `term_start`: integer 65536 out of range for an unsigned 16-bit value");
}

TEST(Terminal, CommandsWithoutASession) {
  Shells t;
  auto write = t.write(1, "x");
  EXPECT_EQ(write.kind, Kind::Error);
  EXPECT_EQ(write.text, "terminal not started");
  // Unlike a write, resizing or stopping a terminal that has no session is answered quietly.
  EXPECT_EQ(t.platform.run("term_resize", R"({"id":1,"rows":5,"cols":5})").text, "null");
  EXPECT_EQ(t.platform.run("term_stop", R"({"id":1})").text, "null");
}

TEST(Terminal, RestartEndsTheOldShellWithItsGeneration) {
  Shells t;
  std::uint64_t first = t.started(0);
  std::uint64_t second = t.started(0);
  EXPECT_EQ(second, first + 1);
  ASSERT_TRUE(t.wait_for_exit(0));
  // Just the replaced shell has ended; an entry for `second` would mean that the new one had died
  // with it.
  EXPECT_EQ(t.exits(0), std::vector<std::uint64_t>{first});
  t.write(0, "echo still-$((40+2))\n");
  EXPECT_TRUE(t.wait_for_output(0, "still-42"));
}

TEST(Terminal, ShellExitingByItselfStaysUntilStopped) {
  Shells t;
  std::uint64_t generation = t.started(2);
  t.write(2, "exit\n");
  ASSERT_TRUE(t.wait_for_exit(2));
  // Leaves time for a wrong second end event to show up.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(t.exits(2), std::vector<std::uint64_t>{generation});
  // The reader's end does not touch the session map: the entry stays until a stop or a restart
  // removes it.
  EXPECT_TRUE(t.platform.terminal().has_session_for_testing(2));
  t.platform.run("term_stop", R"({"id":2})");
  EXPECT_FALSE(t.platform.terminal().has_session_for_testing(2));
}

TEST(Terminal, CharacterSplitAcrossReadsArrivesAsTwoChunks) {
  Shells t;
  t.started(0);
  // The pauses keep the two bytes of "é", octal 303 and 251, in separate reads, and with slots
  // free each read leaves as its own event. Base64 carries the lone lead byte unchanged, where
  // text would need whole characters.
  t.write(0, "stty -echo; printf 'AB'; sleep 0.3; printf '\\303'; sleep 0.1; printf '\\251'; sleep 0.3; echo C$((1+1))D\n");
  ASSERT_TRUE(t.wait_for_output(0, "C2D"));
  std::vector<std::string> chunks = t.chunks(0);
  auto lead = std::find(chunks.begin(), chunks.end(), "\303");
  ASSERT_NE(lead, chunks.end());
  ASSERT_NE(lead + 1, chunks.end());
  EXPECT_EQ(*(lead + 1), "\251");
  EXPECT_NE(t.output(0).find("é"), std::string::npos);
}

// A zombie keeps its /proc entry, so the entry's absence shows that the process was also reaped,
// not merely killed.
bool process_gone(pid_t pid) {
  return access(("/proc/" + std::to_string(pid)).c_str(), F_OK) != 0;
}

TEST(Terminal, ShellIgnoringHangUpIsKilledAndReaped) {
  Shells t;
  t.started(0);
  t.write(0, "trap '' HUP; echo \"PID=$$<\"\n");
  // In the echo a quote follows "<"; in the shell's answer the line ends there, and the terminal
  // turns the newline into "\r\n".
  ASSERT_TRUE(t.wait_for_output(0, "<\r"));
  std::string out = t.output(0);
  // The last match is the answer; the echoed "PID=$$<" comes before it.
  std::size_t at = out.rfind("PID=");
  pid_t pid = std::stoi(out.substr(at + 4));
  auto before = std::chrono::steady_clock::now();
  t.platform.run("term_stop", R"({"id":0})");
  // Stopping makes up to five checks 50 ms apart before SIGKILL, about 250 ms, and leaves the
  // reaping to another thread.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 300ms);
  for (int i = 0; i < 100 && !process_gone(pid); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(process_gone(pid)) << "the shell is still there (a zombie?)";
}

TEST(Terminal, BrokenPipeIsQuietInTheShell) {
  Shells t;
  t.started(0);
  // `yes` is cut off by `head`. An ignored SIGPIPE is inherited through exec, so had the shell
  // kept the setting made in the fixture, `yes` would report a write error; "rror" below catches
  // either capitalisation.
  t.write(0, "stty -echo; yes | head -c 10 | wc -c | sed 's/^ */N=/'; echo E$((0+1))ND\n");
  ASSERT_TRUE(t.wait_for_output(0, "E1ND"));
  EXPECT_NE(t.output(0).find("N=10"), std::string::npos) << t.output(0);
  EXPECT_EQ(t.output(0).find("rror"), std::string::npos) << t.output(0);
  t.write(0, "yes | head -c 10; echo; echo E$((1+1))ND\n");
  ASSERT_TRUE(t.wait_for_output(0, "E2ND"));
  EXPECT_NE(t.output(0).find("y\r\ny\r\ny\r\ny\r\ny\r\n"), std::string::npos);
  EXPECT_EQ(t.output(0).find("rror"), std::string::npos) << t.output(0);
}

// The descriptors this process would hand to any child: whatever started
// the test may have left some open without close-on-exec.
std::string inherited_descriptors() {
  std::set<int> fds{0, 1, 2};
  for (int fd = 3; fd < 1024; ++fd) {
    int flags = fcntl(fd, F_GETFD);
    if (flags >= 0 && !(flags & FD_CLOEXEC)) fds.insert(fd);
  }
  int own = 3;  // ls lists its own open folder too, on the lowest free number
  while (fds.count(own)) ++own;
  fds.insert(own);
  std::vector<std::string> names;
  for (int fd : fds) names.push_back(std::to_string(fd));
  // Sorted as text, so "10" comes before "2".
  std::sort(names.begin(), names.end());  // as ls sorts them
  std::string out;
  for (const std::string& name : names) out += name + " ";
  return out;
}

TEST(Terminal, NoDescriptorOfAnotherSessionLeaks) {
  Shells t;
  // Taken before any shell starts, so it holds nothing of a session.
  std::string expected = inherited_descriptors();
  t.started(0);
  t.started(1);
  // Terminal 1 starts while terminal 0 is open, so a descriptor of the first that leaked would
  // appear in this list. `tr` leaves a space after the last number, as the expected text has.
  t.write(1, "stty -echo; echo \"FDS=$(ls /proc/self/fd | tr '\\n' ' ')<$((2+3))\"\n");
  ASSERT_TRUE(t.wait_for_output(1, "<5"));
  EXPECT_NE(t.output(1).find("FDS=" + expected + "<5"), std::string::npos) << t.output(1);
}

// A signal on the reader thread is no end of output.
void on_usr1(int) {}

TEST(Terminal, InterruptedReadsLoseNoOutput) {
  struct sigaction action{};
  action.sa_handler = on_usr1;  // without SA_RESTART: blocking reads fail with EINTR
  sigemptyset(&action.sa_mask);
  sigaction(SIGUSR1, &action, nullptr);

  Shells t;
  std::string text;
  // Numbered pieces make a lost, repeated or swapped part break the search for the whole text.
  // They are joined by ";" because the terminal would turn newlines into "\r\n".
  for (int i = 0; text.size() < (1 << 20); ++i) text += "line-" + std::to_string(i) + ";";
  testing::write_file(t.home / "big.txt", text);
  t.started(0);
  t.write(0, "stty -echo; echo RE$((1))ADY\n");
  ASSERT_TRUE(t.wait_for_output(0, "RE1ADY"));

  std::atomic<bool> done{false};
  std::thread hammer([&] {
    while (!done) {
      if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) {
          if (entry->d_name[0] == '.') continue;
          std::ifstream comm("/proc/self/task/" + std::string(entry->d_name) + "/comm");
          std::string name;
          std::getline(comm, name);
          // Readers are found by the name they give themselves, and tgkill aims at that one
          // thread; a signal to the process could land on another.
          if (name == "velmo-term-out") syscall(SYS_tgkill, getpid(), std::atoi(entry->d_name), SIGUSR1);
        }
        closedir(tasks);
      }
      std::this_thread::sleep_for(200us);
    }
  });
  t.write(0, "cat big.txt; echo; echo FIN$((7*6))\n");
  bool finished = t.wait_for_output(0, "FIN42", 20s);
  // The thread is ended before the ASSERT, which returns from the test: destroying a joinable
  // std::thread terminates the program.
  done = true;
  hammer.join();
  ASSERT_TRUE(finished);
  EXPECT_NE(t.output(0).find(text), std::string::npos);
  EXPECT_TRUE(t.exits(0).empty());
  t.write(0, "echo alive-$((1+1))\n");
  EXPECT_TRUE(t.wait_for_output(0, "alive-2"));
  signal(SIGUSR1, SIG_DFL);
}

// A page slow to take the output: at most 16 events and 512 KB wait for it,
// what the shell writes meanwhile is joined into larger events, and the text
// arrives whole and in order.
TEST(Terminal, OutputWaitingForThePageIsJoinedInOrder) {
  Shells t;
  std::mutex held_mutex;
  std::vector<std::function<void()>> held;
  auto deliver_held = [&] {
    std::vector<std::function<void()>> now;
    {
      // Taken out under the lock but called after it, so the hook can add new ones while the freed
      // slots wake the reader.
      std::lock_guard lock(held_mutex);
      now.swap(held);
    }
    for (auto& delivered : now) delivered();
    return now.size();
  };
  // Keeping the callback keeps the event's slot and bytes in use, as a page that has not yet taken
  // the event would.
  t.platform.hold_paced_for_testing([&](std::function<void()> delivered) {
    std::lock_guard lock(held_mutex);
    held.push_back(std::move(delivered));
  });
  std::string text;
  for (int i = 0; text.size() < (1 << 20); ++i) text += "line-" + std::to_string(i) + ";";
  testing::write_file(t.home / "big.txt", text);
  t.started(0);
  t.write(0, "stty -echo; echo RE$((1))ADY\n");
  // The shell's first output takes slots too, so they are freed while waiting for the mark.
  for (auto end = std::chrono::steady_clock::now() + 5s; !t.wait_for_output(0, "RE1ADY", 10ms) && std::chrono::steady_clock::now() < end;)
    deliver_held();
  ASSERT_TRUE(t.wait_for_output(0, "RE1ADY", 0s));
  std::this_thread::sleep_for(100ms);
  deliver_held();
  // Counted with the startup output delivered, so what follows is measured against an empty
  // allowance.
  std::size_t before = t.chunks(0).size();

  t.write(0, "cat big.txt; echo; echo FIN$((7*6))\n");
  std::this_thread::sleep_for(500ms);
  auto waiting = t.chunks(0);
  waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(before));
  std::size_t waiting_bytes = 0;
  for (const std::string& chunk : waiting) waiting_bytes += chunk.size();
  EXPECT_GT(waiting.size(), 0u);
  EXPECT_LE(waiting.size(), 16u);
  // The file alone is over 1 MB, so the flow has to halt midway. Eight events of 64 KB already
  // fill the 512 KB, so the byte limit can be reached well before 16 events.
  EXPECT_LE(waiting_bytes, 512u * 1024);
  std::this_thread::sleep_for(200ms);
  // Nothing further may leave while no delivery is reported.
  EXPECT_EQ(t.chunks(0).size(), before + waiting.size());
  // Only the events that are new are decoded: the output is large.
  std::string seen;
  std::size_t next = 0;
  auto finished = [&] {
    std::lock_guard lock(t.mutex);
    for (; next < t.events.size(); ++next)
      if (t.events[next].name == "term-data") seen += decode_base64(t.events[next].payload["data"]);
    return seen.find("FIN42") != std::string::npos;
  };
  for (auto end = std::chrono::steady_clock::now() + 20s; !finished() && std::chrono::steady_clock::now() < end;) {
    deliver_held();
    std::this_thread::sleep_for(2ms);
  }
  t.platform.hold_paced_for_testing(nullptr);
  deliver_held();
  ASSERT_TRUE(finished());
  EXPECT_NE(seen.find(text), std::string::npos);
  std::size_t largest = 0;
  for (const std::string& chunk : t.chunks(0)) largest = std::max(largest, chunk.size());
  // One read brings at most 8192 bytes, so a larger event proves that reads were joined; another
  // read is added just while a full one still fits into 64 KB.
  EXPECT_GT(largest, 8192u);
  EXPECT_LE(largest, 64u * 1024);
}

TEST(Terminal, PoisonedLocks) {
  {
    Shells t;
    t.started(0);
    t.platform.terminal().poison_for_testing(true);
    for (auto out : {t.start(1), t.write(0, "x"), t.platform.run("term_resize", R"({"id":0,"rows":5,"cols":5})")}) {
      EXPECT_EQ(out.kind, Kind::Error);
      EXPECT_EQ(out.text, POISONED);
    }
    // A stop does nothing here and reports nothing. The shell is ended by the Terminal's
    // destructor, which does not look at the poisoned mark.
    EXPECT_EQ(t.platform.run("term_stop", R"({"id":0})").text, "null");
  }
  {
    Shells t;
    // With this lock the start fails late, after the shell is running: that shell has to be
    // stopped and no session entered.
    t.platform.terminal().poison_for_testing(false);
    auto out = t.start(1);
    EXPECT_EQ(out.text, POISONED);
    EXPECT_FALSE(t.platform.terminal().has_session_for_testing(1));
  }
}

}  // namespace
}  // namespace velmo
