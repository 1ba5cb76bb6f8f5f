#include "terminal.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "lib/base64.h"
#include "lib/command.h"
#include "lib/json_out.h"
#include "lib/platform.h"
#include "pty.h"

namespace velmo {

PoisonableMutex::Guard::Guard(PoisonableMutex& m)
    : mutex_(m), lock_(m.mutex_), exceptions_(std::uncaught_exceptions()) {}

PoisonableMutex::Guard::~Guard() {
  if (std::uncaught_exceptions() > exceptions_) mutex_.poisoned_ = true;
}

namespace {

constexpr std::size_t READ_SIZE = 8192;
// "term-data" events of one session on their way to the page. A shell that
// prints without pause outruns the page by far; with the reader waiting for
// a free slot the PTY fills and the shell blocks, as on any terminal.
constexpr int EVENTS_IN_FLIGHT = 16;
// While no event may leave the reader keeps reading and joins what it has
// into one event, up to this much: the page's cost is mostly per event, so a
// backlog goes out in fewer, larger ones.
constexpr std::size_t GATHER_LIMIT = 64 * 1024;
// Output on its way to the page, over all events in flight: what the page
// must still show once the shell stops, so Ctrl+C in a flood brings the
// prompt back soon. One event may always leave, whatever its size.
constexpr std::size_t BYTES_IN_FLIGHT = 512 * 1024;

// The input channel: unbounded, first in first out. Closed for the writer
// when the sender is released; closed for the sender when the writer ends.
struct Channel {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<std::string> queue;
  bool sender_gone = false;
  bool receiver_gone = false;
};

// Free event slots of one session's reader. A freed slot also wakes the
// reader where it waits for the shell, so output gathered while the page was
// busy leaves at once.
struct Pacer {
  std::mutex mutex;
  int free = EVENTS_IN_FLIGHT;
  std::size_t bytes = 0;  // in flight
  Fd wake{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};

  bool try_acquire(std::size_t n) {
    std::lock_guard lock(mutex);
    if (free == 0 || (bytes > 0 && bytes + n > BYTES_IN_FLIGHT)) return false;
    --free;
    bytes += n;
    return true;
  }
  void release(std::size_t n) {
    {
      std::lock_guard lock(mutex);
      ++free;
      bytes -= n;
    }
    std::uint64_t one = 1;
    if (wake.get() >= 0) (void)!::write(wake.get(), &one, sizeof one);
  }
  // Without an eventfd the reader looks again every millisecond.
  int wait_ms() const { return wake.get() >= 0 ? -1 : 1; }
  void drain() {
    std::uint64_t count = 0;
    if (wake.get() >= 0) (void)!::read(wake.get(), &count, sizeof count);
  }
  void acquire(std::size_t n) {
    while (!try_acquire(n)) {
      pollfd fd{wake.get(), POLLIN, 0};
      ::poll(&fd, 1, wait_ms());
      drain();
    }
  }
};

bool write_all(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void terminal_input_writer(std::shared_ptr<Channel> channel, Fd writer) {
  for (;;) {
    std::string buffer;
    {
      std::unique_lock lock(channel->mutex);
      channel->cv.wait(lock, [&] { return !channel->queue.empty() || channel->sender_gone; });
      if (channel->queue.empty()) break;
      buffer = std::move(channel->queue.front());
      channel->queue.pop_front();
    }
    // A descriptor has nothing to flush: the write is the delivery.
    if (!write_all(writer.get(), buffer)) break;
  }
  std::lock_guard lock(channel->mutex);
  channel->receiver_gone = true;
  channel->queue.clear();
}

}  // namespace

// Where readers send their events; cut off when the Terminal goes, so a
// reader that outlives it never touches a platform that is gone.
struct EventGate {
  std::mutex mutex;
  Platform* platform = nullptr;
  bool closed = false;
};

namespace {

std::string data_payload(std::uint32_t id, const std::uint8_t* bytes, std::size_t n) {
  std::string out;
  out.reserve(24 + (n + 2) / 3 * 4);
  out += "{\"id\":";
  out += std::to_string(id);
  out += ",\"data\":\"";
  base64_append(out, {bytes, n});  // the alphabet needs no escaping
  out += "\"}";
  return out;
}

// VELMO_TRACE_TERMINAL=FILE: each reader appends to FILE, at its end, what
// it read, its own time on the processor and how long it waited for the page.
const char* trace_file() {
  static const char* const path = [] {
    const char* v = std::getenv("VELMO_TRACE_TERMINAL");
    return v && *v ? v : nullptr;
  }();
  return path;
}

double clock_ms(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

void terminal_output_reader(std::shared_ptr<EventGate> gate, Fd reader, std::uint64_t generation,
                            std::uint32_t id) {
  pthread_setname_np(pthread_self(), "velmo-term-out");
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[READ_SIZE]);
  auto pacer = std::make_shared<Pacer>();
  const bool trace = trace_file() != nullptr;
  std::uint64_t reads = 0, events = 0, bytes = 0;
  double waited_ms = 0;
  // Output read but not sent yet: it waits for a free slot.
  std::string pending;
  pending.reserve(GATHER_LIMIT);
  auto send = [&] {
    std::string payload = data_payload(id, reinterpret_cast<const std::uint8_t*>(pending.data()), pending.size());
    ++events;
    const std::size_t n = pending.size();
    pending.clear();
    std::lock_guard lock(gate->mutex);
    if (gate->platform)
      gate->platform->emit_paced("term-data", std::move(payload), [pacer, n] { pacer->release(n); });
    else
      pacer->release(n);
  };
  // The shell has written more already: it joins the event in hand.
  bool more_in_hand = false;
  for (;;) {
    if (!pending.empty() && !more_in_hand && pacer->try_acquire(pending.size())) send();
    if (!pending.empty() && !more_in_hand) {
      // No event may leave: wait for the shell's next output while there is
      // room for it, or for a delivery.
      const bool room = pending.size() + READ_SIZE <= GATHER_LIMIT;
      pollfd fds[2] = {{room ? reader.get() : -1, POLLIN, 0}, {pacer->wake.get(), POLLIN, 0}};
      double before = trace ? clock_ms(CLOCK_MONOTONIC) : 0;
      int ready = ::poll(fds, 2, pacer->wait_ms());
      if (trace) waited_ms += clock_ms(CLOCK_MONOTONIC) - before;
      if (ready < 0 && errno != EINTR) {  // no poll: plain waiting for a slot
        pacer->acquire(pending.size());
        send();
        continue;
      }
      if (fds[1].revents) pacer->drain();
      if (ready <= 0 || !room || !fds[0].revents) continue;
    }
    ssize_t n = ::read(reader.get(), buffer.get(), READ_SIZE);
    // A signal landing on this thread is no end of output. EIO is the
    // normal end on Linux: the last holder of the slave has closed it.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ++reads;
    bytes += static_cast<std::uint64_t>(n);
    pending.append(reinterpret_cast<const char*>(buffer.get()), static_cast<std::size_t>(n));
    more_in_hand = false;
    if (pending.size() + READ_SIZE <= GATHER_LIMIT) {
      pollfd fd{reader.get(), POLLIN, 0};
      more_in_hand = ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);
    }
  }
  if (!pending.empty()) {
    double before = trace ? clock_ms(CLOCK_MONOTONIC) : 0;
    pacer->acquire(pending.size());
    if (trace) waited_ms += clock_ms(CLOCK_MONOTONIC) - before;
    send();
  }
  if (std::FILE* out = trace ? std::fopen(trace_file(), "a") : nullptr) {
    std::fprintf(out,
                 "terminal trace: reader %u: %llu reads, %llu events, %llu bytes, %.0f ms on the processor, %.0f ms "
                 "waiting for a slot\n",
                 id, static_cast<unsigned long long>(reads), static_cast<unsigned long long>(events),
                 static_cast<unsigned long long>(bytes), clock_ms(CLOCK_THREAD_CPUTIME_ID), waited_ms);
    std::fclose(out);
  }
  std::string payload;
  JsonWriter(payload).begin_object().member_u64("id", id).member_u64("generation", generation).end_object();
  std::lock_guard lock(gate->mutex);
  if (gate->platform) gate->platform->emit("term-exit", std::move(payload));
}

}  // namespace

struct TerminalSession {
  std::shared_ptr<Channel> input_sender;
  Fd pty_master;
  ChildProcess child;

  TerminalSession(std::shared_ptr<Channel> sender, Fd master, ChildProcess c)
      : input_sender(std::move(sender)), pty_master(std::move(master)), child(c) {}
  ~TerminalSession() {
    if (!input_sender) return;
    {
      std::lock_guard lock(input_sender->mutex);
      input_sender->sender_gone = true;
    }
    input_sender->cv.notify_all();
  }
};

namespace {

void reap_terminal_session(std::unique_ptr<TerminalSession> session) {
  session->child.wait();
  session.reset();
}

void stop_terminal_session(std::unique_ptr<TerminalSession> session) {
  session->child.kill();
  // Held by a plain pointer until the thread runs: a thread that cannot be
  // made must not take the session down with it unreaped.
  TerminalSession* owned = session.release();
  try {
    std::thread([owned] { reap_terminal_session(std::unique_ptr<TerminalSession>(owned)); }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the kill has been sent, so waiting here is short.
    reap_terminal_session(std::unique_ptr<TerminalSession>(owned));
  }
}

// A shell started but not made a session: ended the same way.
void abandon_child(ChildProcess child) {
  stop_terminal_session(std::make_unique<TerminalSession>(nullptr, Fd(), child));
}

}  // namespace

Terminal::Terminal() : gate_(std::make_shared<EventGate>()) {}

Terminal::~Terminal() {
  close_events();
  PoisonableMutex::Guard guard(sessions_mutex_);
  for (auto& [id, session] : sessions_) stop_terminal_session(std::move(session));
  sessions_.clear();
}

std::variant<std::uint64_t, std::string> Terminal::start(Platform& platform, std::uint32_t id,
                                                         const std::string* cwd, std::uint16_t rows,
                                                         std::uint16_t cols) {
  if (id >= MAX_TERMINALS)
    return "terminal " + std::to_string(id) + ": at most " + std::to_string(MAX_TERMINALS) + " terminals";
  PoisonableMutex::Guard guard(sessions_mutex_);
  if (guard.poisoned()) return std::string(POISONED);
  {
    std::lock_guard lock(gate_->mutex);
    if (!gate_->closed) gate_->platform = &platform;
  }

  // The old shell ends before anything new opens: a restart that then
  // fails has still ended it.
  if (auto it = sessions_.find(id); it != sessions_.end()) {
    auto old = std::move(it->second);
    sessions_.erase(it);
    stop_terminal_session(std::move(old));
  }

  auto opened = open_pty(rows, cols);
  if (auto* error = std::get_if<std::string>(&opened)) return std::move(*error);
  PtyPair pty = std::move(std::get<PtyPair>(opened));

  ShellCommand command{chosen_shell(), shell_environment(), std::nullopt};
  struct stat st{};
  if (cwd && stat(cwd->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) command.cwd = *cwd;

  auto spawned = spawn_on_pty(command, pty.slave_path);
  pty.slave.reset();
  if (auto* error = std::get_if<std::string>(&spawned)) return std::move(*error);
  ChildProcess child = std::get<ChildProcess>(spawned);

  auto reader = duplicate_fd(pty.master.get(), "reader clone");
  auto writer = duplicate_fd(pty.master.get(), "writer take");
  for (auto* side : {&reader, &writer})
    if (auto* error = std::get_if<std::string>(side)) {
      abandon_child(child);
      return std::move(*error);
    }

  auto channel = std::make_shared<Channel>();
  try {
    std::thread(terminal_input_writer, channel, std::move(std::get<Fd>(writer))).detach();
  } catch (const std::system_error& e) {
    abandon_child(child);
    return std::string("input writer: ") + e.what();
  }
  // From here the session owns the channel: releasing it ends the writer.
  auto session = std::make_unique<TerminalSession>(channel, std::move(pty.master), child);

  std::uint64_t generation = 0;
  {
    PoisonableMutex::Guard generation_guard(generation_mutex_);
    if (generation_guard.poisoned()) {
      stop_terminal_session(std::move(session));
      return std::string(POISONED);
    }
    generation = ++last_generation_;
  }
  try {
    std::thread(terminal_output_reader, gate_, std::move(std::get<Fd>(reader)), generation, id).detach();
  } catch (const std::system_error& e) {
    // The generation stays used: numbers are never handed out twice.
    stop_terminal_session(std::move(session));
    return std::string("output reader: ") + e.what();
  }
  sessions_.emplace(id, std::move(session));
  return generation;
}

std::optional<std::string> Terminal::write(std::uint32_t id, std::string data) {
  PoisonableMutex::Guard guard(sessions_mutex_);
  if (guard.poisoned()) return std::string(POISONED);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return std::string("terminal not started");
  Channel& channel = *it->second->input_sender;
  {
    std::lock_guard lock(channel.mutex);
    if (channel.receiver_gone) return std::string("sending on a closed channel");
    channel.queue.push_back(std::move(data));
  }
  channel.cv.notify_one();
  return std::nullopt;
}

std::optional<std::string> Terminal::resize(std::uint32_t id, std::uint16_t rows, std::uint16_t cols) {
  PoisonableMutex::Guard guard(sessions_mutex_);
  if (guard.poisoned()) return std::string(POISONED);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return std::nullopt;
  return resize_pty(it->second->pty_master.get(), rows, cols);
}

void Terminal::stop(std::uint32_t id) {
  PoisonableMutex::Guard guard(sessions_mutex_);
  if (guard.poisoned()) return;
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  auto session = std::move(it->second);
  sessions_.erase(it);
  stop_terminal_session(std::move(session));
}

void Terminal::close_events() {
  std::lock_guard lock(gate_->mutex);
  gate_->platform = nullptr;
  gate_->closed = true;
}

void Terminal::hang_up_all() {
  PoisonableMutex::Guard guard(sessions_mutex_);
  for (auto& [id, session] : sessions_) ::kill(session->child.pid(), SIGHUP);
}

bool Terminal::has_session_for_testing(std::uint32_t id) {
  PoisonableMutex::Guard guard(sessions_mutex_);
  return sessions_.count(id) != 0;
}

void Terminal::poison_for_testing(bool sessions_lock) {
  try {
    PoisonableMutex::Guard guard(sessions_lock ? sessions_mutex_ : generation_mutex_);
    throw std::runtime_error("failure inside the lock");
  } catch (const std::runtime_error&) {
  }
}

// ---------------------------------------------------------------- commands

void cmd_term_start(CommandCall& call) {
  auto id = static_cast<std::uint32_t>(call.args.unsigned_int("id"));
  auto rows = static_cast<std::uint16_t>(call.args.unsigned_int("rows"));
  auto cols = static_cast<std::uint16_t>(call.args.unsigned_int("cols"));
  auto started = call.platform.terminal().start(call.platform, id, call.args.optional_text("cwd"), rows, cols);
  if (auto* error = std::get_if<std::string>(&started)) return call.answer_error(std::move(*error));
  call.answer_json(std::to_string(std::get<std::uint64_t>(started)));
}

void cmd_term_write(CommandCall& call) {
  auto id = static_cast<std::uint32_t>(call.args.unsigned_int("id"));
  if (auto error = call.platform.terminal().write(id, call.args.take_text("data")))
    return call.answer_error(std::move(*error));
  call.answer_null();
}

void cmd_term_resize(CommandCall& call) {
  auto id = static_cast<std::uint32_t>(call.args.unsigned_int("id"));
  auto rows = static_cast<std::uint16_t>(call.args.unsigned_int("rows"));
  auto cols = static_cast<std::uint16_t>(call.args.unsigned_int("cols"));
  if (auto error = call.platform.terminal().resize(id, rows, cols)) return call.answer_error(std::move(*error));
  call.answer_null();
}

void cmd_term_stop(CommandCall& call) {
  call.platform.terminal().stop(static_cast<std::uint32_t>(call.args.unsigned_int("id")));
  call.answer_null();
}

}  // namespace velmo
