// The managed terminal state: up to three interactive shells, each on a
// pseudo-terminal of its own, keyed by the page's terminal id (0, 1, 2).
//
// Every start of a session gets a generation number, shared by all ids,
// rising by one per successful start from 1 and never reused, so the page
// can tell the end of the current shell from that of one it replaced. Each
// session has an output reader thread, which sends "term-data" events with
// the shell's output in Base64 and "term-exit" once at its end, and an input
// writer thread fed by an unbounded channel; a stopped session gets a third,
// which waits for the shell to end. None is ever joined.
//
// Locks: `sessions_` then `last_generation_`, always in this order; the
// second is taken only inside start(). A lock is poisoned when an exception
// leaves a section that held it; from then on start, write and resize answer
// POISONED and stop does nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace velmo {

class Platform;
struct CommandCall;

inline constexpr std::uint32_t MAX_TERMINALS = 3;
inline constexpr const char* POISONED = "poisoned lock: another task failed inside";

// A mutex that remembers an exception unwinding through a held guard.
class PoisonableMutex {
 public:
  class Guard {
   public:
    explicit Guard(PoisonableMutex& m);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    bool poisoned() const { return mutex_.poisoned_; }

   private:
    PoisonableMutex& mutex_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
};

struct TerminalSession;
struct EventGate;

class Terminal {
 public:
  Terminal();
  // Stops every session; events of their readers go nowhere from then on.
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // The new session's generation, or an error text. `cwd` null: home.
  std::variant<std::uint64_t, std::string> start(Platform& platform, std::uint32_t id, const std::string* cwd,
                                                 std::uint16_t rows, std::uint16_t cols);
  // Error text, or nothing.
  std::optional<std::string> write(std::uint32_t id, std::string data);
  std::optional<std::string> resize(std::uint32_t id, std::uint16_t rows, std::uint16_t cols);
  void stop(std::uint32_t id);
  // Sends every running shell the hang-up signal and waits for nothing: for
  // a process about to leave without destructors.
  void hang_up_all();
  // From now on the readers' events go nowhere; waits for one being sent.
  // For an owner about to tear down what the events reach.
  void close_events();

  bool has_session_for_testing(std::uint32_t id);
  // Poisons the sessions lock (true) or the generation lock (false) the way
  // a failing thread would.
  void poison_for_testing(bool sessions_lock);

 private:
  PoisonableMutex sessions_mutex_;
  std::map<std::uint32_t, std::unique_ptr<TerminalSession>> sessions_;
  PoisonableMutex generation_mutex_;
  std::uint64_t last_generation_ = 0;
  std::shared_ptr<EventGate> gate_;
};

// The bodies of the four commands.
void cmd_term_start(CommandCall& call);
void cmd_term_write(CommandCall& call);
void cmd_term_resize(CommandCall& call);
void cmd_term_stop(CommandCall& call);

}  // namespace velmo
