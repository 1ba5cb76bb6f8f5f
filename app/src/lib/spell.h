// Spelling suggestions from Hunspell dictionaries, and the two spelling commands.
//
// A request names its languages in the order to ask them. Each language's
// dictionary is loaded once per process, on the first request that needs it,
// from the first folder whose "{code}.dic" is a regular file; its ".aff" and
// ".dic" must both read whole as UTF-8 there, or the language is left out
// (later folders are not tried) and looked for again on the next request.
//
// Threads: the cache's one mutex is held through a load, so a request waits
// while another loads. A loaded dictionary is not safe for concurrent calls
// (libhunspell keeps scratch state), so each owns a worker thread that runs
// its calls one at a time; a request hands its word to every dictionary at
// once and merges the answers in language order. Italian suggestions alone
// take tens of milliseconds, so asking in turn would add them up.
//
// Words over 360 bytes never reach a dictionary: the checker accepts none of
// them, and suggesting for them costs far more than it could give.
#pragma once

#include <cstddef>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

struct CommandCall;

inline constexpr std::size_t MAX_SPELL_WORD_BYTES = 360;
inline constexpr std::size_t MAX_SUGGESTIONS = 5;

// One loaded dictionary. Called from one thread at a time.
class Dictionary {
 public:
  virtual ~Dictionary() = default;
  virtual bool accepts(const std::string& word) = 0;
  virtual std::vector<std::string> suggest(const std::string& word) = 0;
};

struct SpellVerdict {
  bool accepted = false;
  std::vector<std::string> suggestions;  // empty when accepted
};

// A dictionary with its own thread: every call to it runs there, in order.
class DictionaryWorker {
 public:
  explicit DictionaryWorker(std::unique_ptr<Dictionary> dictionary);
  ~DictionaryWorker();
  DictionaryWorker(const DictionaryWorker&) = delete;
  DictionaryWorker& operator=(const DictionaryWorker&) = delete;

  // Asks whether the word is correct and, when it is not, for suggestions.
  std::future<SpellVerdict> check(std::string word);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// What loading touches outside the process; tests replace it.
class DictionaryFiles {
 public:
  virtual ~DictionaryFiles() = default;
  // Whether `path` is a regular file, symbolic links followed.
  virtual bool is_regular_file(const std::string& path);
  // 0 or an errno, as read_file_up_to.
  virtual int read(const std::string& path, std::size_t max, std::string& out);
  // Builds from the two files just read; null when building fails.
  virtual std::unique_ptr<Dictionary> build(const std::string& aff_path, const std::string& dic_path);
};

// The process's files and libhunspell.
DictionaryFiles& system_dictionary_files();

// Language codes to dictionaries. Entries are added on a successful load and
// never removed.
class DictionaryCache {
 public:
  // The process's cache.
  static DictionaryCache& process();

  // The dictionary of `code` from the first of `folders` holding "{code}.dic",
  // loading it when the cache has none; null when the code is refused or the
  // language has no usable dictionary.
  std::shared_ptr<DictionaryWorker> load(std::string_view code, std::span<const std::string> folders,
                                         DictionaryFiles& files);

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<DictionaryWorker>, std::less<>> entries_;
};

// Codes of ASCII letters and "_" only; anything else could name another file.
bool is_dictionary_code(std::string_view code);

// The folders dictionaries are looked for in, in order: the resources'
// "dictionaries" when there is a resources folder, then the system's two.
// Never the working folder.
std::vector<std::string> dictionary_folders(const std::string* resource_folder);

// At most five suggestions, merged rank by rank in language order; empty when
// any dictionary accepts the word or none could be loaded.
std::vector<std::string> spell_query(const std::string& word, std::span<const std::string> languages,
                                     std::span<const std::string> folders, DictionaryCache& cache,
                                     DictionaryFiles& files);

void cmd_spell_suggest(CommandCall& call);
void cmd_set_spellcheck(CommandCall& call);

}  // namespace velmo
