/*
 * Runs the clipboard commands through a headless platform's dispatcher and checks both the answers
 * and what reached the clipboard. Tests that need a clipboard hand one to the platform before the
 * first command and keep a reference to look inside it. One fake stores text and posts its read
 * answers to the main loop; the other keeps the read callbacks until the test calls them, which
 * shows whether waiting reads occupy workers.
 */
#include "clipboard_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "lib/dispatch.h"
#include "lib/runtime.h"

#include "platform/headless/headless_platform.h"

namespace velmo {
namespace {

using Kind = CommandOutcome::Kind;

// Two selections in memory; notes the thread each call came on. A read
// answers later from the main loop, as the desktop's selection owner would.
class FakeClipboard final : public Clipboard {
 public:
  // The thread that builds the fake passes its own id as main, so the test body's thread counts as
  // the main thread.
  FakeClipboard(Platform& platform, std::thread::id main) : platform_(platform), main_(main) {}

  std::optional<std::string> set_text(Selection which, const std::string& text) override {
    EXPECT_EQ(std::this_thread::get_id(), main_);
    // A returned string is the error message and nullopt means success; a refused set leaves the
    // stored text as it was.
    if (refuse) return std::string("refused");
    (which == Selection::Clipboard ? clipboard : primary) = text;
    return std::nullopt;
  }
  void request_text(Selection which, std::function<void(std::string, std::optional<std::string>)> done) override {
    EXPECT_EQ(std::this_thread::get_id(), main_);
    // The text is copied at the time of the request, so a set that runs before the posted answer
    // does not change what this read returns.
    std::string text = which == Selection::Clipboard ? clipboard : primary;
    platform_.post_to_main([done = std::move(done), text] { done(text, std::nullopt); });
  }

  std::string clipboard;
  std::string primary;
  bool refuse = false;

 private:
  Platform& platform_;
  std::thread::id main_;
};

TEST(ClipboardCommands, SetAndGetEachSelectionOnTheMainThread) {
  HeadlessPlatform platform;
  auto owned = std::make_unique<FakeClipboard>(platform, std::this_thread::get_id());
  // Taken before the move: moving the unique_ptr hands over ownership but leaves the object where
  // it is, so the reference still works.
  FakeClipboard& fake = *owned;
  platform.set_clipboard_for_testing(std::move(owned));

  auto set = platform.run("clipboard_set", R"({"text":"abc \"q\" é"})");
  EXPECT_EQ(set.kind, Kind::Json);
  EXPECT_EQ(set.text, "null");
  EXPECT_EQ(fake.clipboard, "abc \"q\" é");
  // Answers are JSON text, so the quotes inside the value come back escaped and the whole is
  // quoted again.
  EXPECT_EQ(platform.run("clipboard_get", "{}").text, R"("abc \"q\" é")");
  // Nothing has set the primary selection yet: it reads as an empty string, not an error, and the
  // clipboard's text has not leaked into it.
  EXPECT_EQ(platform.run("primary_get", "{}").text, R"("")");

  EXPECT_EQ(platform.run("primary_set", R"({"text":"xyz"})").text, "null");
  EXPECT_EQ(fake.primary, "xyz");
  EXPECT_EQ(platform.run("primary_get", "{}").text, R"("xyz")");
  EXPECT_EQ(platform.run("clipboard_get", "{}").text, R"("abc \"q\" é")");

  EXPECT_EQ(platform.run("clipboard_set", R"({"text":""})").text, "null");
  EXPECT_EQ(platform.run("clipboard_get", "{}").text, R"("")");

  fake.refuse = true;
  auto refused = platform.run("clipboard_set", R"({"text":"lost"})");
  EXPECT_EQ(refused.kind, Kind::Error);
  EXPECT_EQ(refused.text, "refused");
}

// No clipboard is installed here, yet the errors concern the argument: decoding fails before the
// command's body can look for a clipboard.
TEST(ClipboardCommands, DecodeTheirText) {
  HeadlessPlatform platform;
  auto out = platform.run("primary_set", R"({"text":5})");
  EXPECT_EQ(out.text, "invalid args `text` for command `primary_set`: type must be string, but is number");
  out = platform.run("clipboard_set", "{}");
  EXPECT_EQ(out.text,
            "invalid args `text` for command `clipboard_set`: command clipboard_set missing required key text");
}

TEST(ClipboardCommands, WithoutADisplayEveryCommandSaysItIsUnsupported) {
  HeadlessPlatform platform;
  for (auto [name, body] : {std::pair{"clipboard_set", R"({"text":"a"})"}, std::pair{"primary_set", R"({"text":"a"})"},
                            std::pair{"clipboard_get", "{}"}, std::pair{"primary_get", "{}"}}) {
    // The bodies are valid, so decoding passes and the error comes from the command itself.
    auto out = platform.run(name, body);
    EXPECT_EQ(out.kind, Kind::Error) << name;
    EXPECT_EQ(out.text, CLIPBOARD_UNSUPPORTED) << name;
  }
}

// Holds every read until the test releases it, as a slow selection owner.
class HeldClipboard final : public Clipboard {
 public:
  std::optional<std::string> set_text(Selection, const std::string&) override { return std::nullopt; }
  void request_text(Selection, std::function<void(std::string, std::optional<std::string>)> done) override {
    held.push_back(std::move(done));
  }
  std::vector<std::function<void(std::string, std::optional<std::string>)>> held;
};

class CountingAnswer final : public Answer {
 public:
  // Atomic because an answer may be delivered on a thread other than the one reading the count.
  std::atomic<int>* count;
  explicit CountingAnswer(std::atomic<int>* c) : count(c) {}

 protected:
  void deliver_json(std::string) override { ++*count; }
  void deliver_bytes(std::vector<std::uint8_t>) override { ++*count; }
  void deliver_error(std::string) override { ++*count; }
};

// Reads waiting on the desktop hold no worker: with two workers and three
// reads pending, another asynchronous command still answers.
TEST(ClipboardCommands, PendingReadsHoldNoWorker) {
  // Declared before the platform that points to it, so it is destroyed after it.
  TaskRuntime two(TaskRuntime::Options{2});
  HeadlessPlatform platform({}, &two);
  auto owned = std::make_unique<HeldClipboard>();
  HeldClipboard& fake = *owned;
  platform.set_clipboard_for_testing(std::move(owned));
  std::atomic<int> answered{0};
  for (int i = 0; i < 3; ++i)
    invoke_dispatch(platform, CommandRequest{"clipboard_get", JsonBody{"{}"}, {}, {},
                                             std::make_shared<CountingAnswer>(&answered)});
  // Wait until all three reads have reached the clipboard; before that, a free worker would prove
  // nothing.
  platform.run_until([&] { return fake.held.size() == 3; });
  // This row also needs a worker, so it could not answer if pending reads held both. The http
  // address is refused, so no download is involved.
  auto other = platform.run("fetch_remote_image", R"({"url":"http://x"})");
  EXPECT_EQ(other.text, "only https images are supported");
  EXPECT_EQ(answered.load(), 0);
  // Each callback answers its request before returning, so the count is 3 at once, without running
  // the loop again.
  for (auto& done : fake.held) done("t", std::nullopt);
  EXPECT_EQ(answered.load(), 3);
}

}  // namespace
}  // namespace velmo
