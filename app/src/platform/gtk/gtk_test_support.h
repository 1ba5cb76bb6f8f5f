// Fixtures for the GTK layer's own tests: a private Xvfb, a shell built in
// the test's process, and a main loop run until something has happened.
//
// Each test program starts its own X server (Xvfb picks a free display),
// points DISPLAY, HOME and the XDG folders at it and at a temporary root, and
// initialises GTK once. The server is stopped, by its process id, when the
// program ends. Nothing here runs in the editor.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/platform.h"
#include "shell.h"

namespace velmo::testing {

// The display the program's tests run on; starts it on first use.
const std::string& test_display();
// The temporary root holding HOME and the XDG folders.
const std::string& test_root();

// Runs the main loop until `done` or the time-out; returns `done()`.
bool run_main_loop_until(const std::function<bool()>& done,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20));

// One answer as the page would get it.
struct CapturedAnswer {
  enum class Kind { None, Json, Bytes, Error };
  Kind kind = Kind::None;
  std::string text;
};

class CapturingAnswer final : public Answer {
 public:
  explicit CapturingAnswer(std::shared_ptr<CapturedAnswer> out) : out_(std::move(out)) {}

 protected:
  void deliver_json(std::string text) override { *out_ = {CapturedAnswer::Kind::Json, std::move(text)}; }
  void deliver_bytes(std::vector<std::uint8_t>) override { *out_ = {CapturedAnswer::Kind::Bytes, {}}; }
  void deliver_error(std::string message) override { *out_ = {CapturedAnswer::Kind::Error, std::move(message)}; }

 private:
  std::shared_ptr<CapturedAnswer> out_;
};

// A shell as the editor builds it, in this process; the page is loaded.
class TestShell {
 public:
  // `menu_event` receives each chosen application item.
  explicit TestShell(std::function<void(Platform&, std::string_view)> menu_event = {});
  ~TestShell();

  Shell& shell() { return *app_->shell(); }
  // Sends one request as the page would, from window `window`, and runs the
  // main loop until it is answered.
  CapturedAnswer call(const std::string& name, const std::string& json_body, const std::string& window = "main");

 private:
  std::unique_ptr<ShellApp> app_;
};

}  // namespace velmo::testing
