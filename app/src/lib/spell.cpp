/*
 * Turns a word and a list of language codes into merged spelling suggestions. A query asks the
 * cache for one worker per code; the cache returns a stored worker, or probes the folders, checks
 * both files and has a dictionary built and wrapped in a new worker. The query then queues the
 * word with every worker before it waits for an answer, and merges the verdicts. The cache's lock
 * covers a whole load, while each worker's own lock covers just its job queue and stop flag, so
 * words can be queued while a dictionary is busy.
 */
#include "spell.h"

#include <sys/stat.h>

#include <hunspell.hxx>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>
#include <utility>

#include "command.h"
#include "file_io.h"
#include "json_out.h"
#include "text.h"

namespace velmo {

namespace {

// Debian's Italian word list is about 1.3 MB; far more is no dictionary.
constexpr std::size_t MAX_DICTIONARY_FILE_BYTES = 64u << 20;

class HunspellDictionary final : public Dictionary {
 public:
  HunspellDictionary(const std::string& aff_path, const std::string& dic_path)
      : hunspell_(aff_path.c_str(), dic_path.c_str()) {}

  bool accepts(const std::string& word) override { return hunspell_.spell(word); }
  std::vector<std::string> suggest(const std::string& word) override { return hunspell_.suggest(word); }

 private:
  Hunspell hunspell_;
};

}  // namespace

// ---------------------------------------------------------------- worker

struct DictionaryWorker::State {
  // Set before the thread starts and not changed afterwards, so check() reads the pointer without
  // taking the mutex.
  std::unique_ptr<Dictionary> dictionary;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  bool stopping = false;
  std::thread thread;

  void run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return stopping || !jobs.empty(); });
        // The wait ends with an empty queue only when `stopping` is set. Jobs queued before the
        // destructor ran are therefore still worked off, and their futures get an answer.
        if (jobs.empty()) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // Runs with the mutex released, so that check() can queue more words during a slow
      // suggestion.
      job();
    }
  }
};

DictionaryWorker::DictionaryWorker(std::unique_ptr<Dictionary> dictionary) : state_(std::make_shared<State>()) {
  state_->dictionary = std::move(dictionary);
  // The thread holds a plain pointer to the state; the destructor joins the thread before `state_`
  // lets go of it.
  state_->thread = std::thread([state = state_.get()] { state->run(); });
}

DictionaryWorker::~DictionaryWorker() {
  {
    std::lock_guard lock(state_->mutex);
    // Set under the mutex: otherwise the worker could find the flag unset, miss the notification
    // and then sleep for good, and join() would never return.
    state_->stopping = true;
  }
  state_->wake.notify_one();
  state_->thread.join();
}

std::future<SpellVerdict> DictionaryWorker::check(std::string word) {
  // std::function needs a copyable callable and a promise can only be moved, so the job shares it
  // through a pointer.
  auto promise = std::make_shared<std::promise<SpellVerdict>>();
  std::future<SpellVerdict> answer = promise->get_future();
  Dictionary* dictionary = state_->dictionary.get();
  {
    std::lock_guard lock(state_->mutex);
    state_->jobs.emplace_back([dictionary, promise, word = std::move(word)] {
      SpellVerdict verdict;
      try {
        verdict.accepted = dictionary->accepts(word);
        if (!verdict.accepted) verdict.suggestions = dictionary->suggest(word);
      } catch (...) {
        // A dictionary that throws contributes nothing, like one that failed to load.
        verdict = {};
      }
      // Reached after an exception too, so a caller blocked in get() is released with an empty,
      // not accepted verdict.
      promise->set_value(std::move(verdict));
    });
  }
  state_->wake.notify_one();
  return answer;
}

// ---------------------------------------------------------------- files

bool DictionaryFiles::is_regular_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int DictionaryFiles::read(const std::string& path, std::size_t max, std::string& out) {
  return read_file_up_to(path, max, out);
}

// The paths are handed on, not the text that load() has checked: Hunspell opens the files itself.
// An exception while building becomes null, which load() treats as a language without a
// dictionary.
std::unique_ptr<Dictionary> DictionaryFiles::build(const std::string& aff_path, const std::string& dic_path) {
  try {
    return std::make_unique<HunspellDictionary>(aff_path, dic_path);
  } catch (...) {
    return nullptr;
  }
}

DictionaryFiles& system_dictionary_files() {
  static DictionaryFiles files;
  return files;
}

// ---------------------------------------------------------------- cache

bool is_dictionary_code(std::string_view code) {
  // An empty code would otherwise pass the loop and lead to a file named just ".dic".
  if (code.empty()) return false;
  for (char c : code) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && c != '_') return false;
  }
  return true;
}

DictionaryCache& DictionaryCache::process() {
  static DictionaryCache cache;
  return cache;
}

namespace {

// The whole file as UTF-8 text, or false.
bool read_utf8(DictionaryFiles& files, const std::string& path) {
  std::string text;
  // Asking for one byte more than the limit lets a file that is too long show by its size:
  // 67108864 bytes pass, 67108865 do not.
  if (files.read(path, MAX_DICTIONARY_FILE_BYTES + 1, text) != 0) return false;
  return text.size() <= MAX_DICTIONARY_FILE_BYTES && is_valid_utf8(text);
}

}  // namespace

std::shared_ptr<DictionaryWorker> DictionaryCache::load(std::string_view code, std::span<const std::string> folders,
                                                        DictionaryFiles& files) {
  // Comes before the code is made part of a path: "../en_US" fails on its first character.
  if (!is_dictionary_code(code)) return nullptr;
  // Held through reading and building: a second request for the same code
  // waits for this load instead of starting its own.
  std::lock_guard lock(mutex_);
  if (auto found = entries_.find(code); found != entries_.end()) return found->second;

  std::string name(code);
  const std::string* folder = nullptr;
  for (const std::string& candidate : folders) {
    if (files.is_regular_file(candidate + "/" + name + ".dic")) {
      folder = &candidate;
      break;
    }
  }
  if (!folder) return nullptr;
  // The first folder with a word list decides: a broken pair there is not
  // patched up from another folder.
  std::string aff = *folder + "/" + name + ".aff";
  std::string dic = *folder + "/" + name + ".dic";
  // The folder was chosen by its ".dic" alone, so a missing ".aff" is first noticed here.
  if (!read_utf8(files, aff) || !read_utf8(files, dic)) return nullptr;
  std::unique_ptr<Dictionary> dictionary = files.build(aff, dic);
  if (!dictionary) return nullptr;
  auto worker = std::make_shared<DictionaryWorker>(std::move(dictionary));
  entries_[name] = worker;
  return worker;
}

std::vector<std::string> dictionary_folders(const std::string* resource_folder) {
  std::vector<std::string> folders;
  // An empty path would turn into "/dictionaries" at the root of the file system.
  if (resource_folder && !resource_folder->empty()) folders.push_back(*resource_folder + "/dictionaries");
  folders.emplace_back("/usr/share/hunspell");
  folders.emplace_back("/usr/share/myspell");
  return folders;
}

// ---------------------------------------------------------------- query

std::vector<std::string> spell_query(const std::string& word, std::span<const std::string> languages,
                                     std::span<const std::string> folders, DictionaryCache& cache,
                                     DictionaryFiles& files) {
  std::vector<std::shared_ptr<DictionaryWorker>> dictionaries;
  for (const std::string& language : languages) {
    // A language that cannot be loaded is skipped. A code given twice yields the same worker
    // twice; the merge drops the repeated suggestions.
    if (auto dictionary = cache.load(language, folders, files)) dictionaries.push_back(std::move(dictionary));
  }
  if (dictionaries.empty() || word.size() > MAX_SPELL_WORD_BYTES) return {};

  std::vector<std::future<SpellVerdict>> pending;
  pending.reserve(dictionaries.size());
  for (auto& dictionary : dictionaries) pending.push_back(dictionary->check(word));
  std::vector<SpellVerdict> verdicts;
  verdicts.reserve(pending.size());
  // Kept apart from the loop that queues: calling get() straight after check() would make each
  // language wait for the one before it.
  for (auto& answer : pending) verdicts.push_back(answer.get());

  std::size_t longest = 0;
  for (const SpellVerdict& verdict : verdicts) {
    if (verdict.accepted) return {};
    longest = std::max(longest, verdict.suggestions.size());
  }
  std::vector<std::string> merged;
  // With {A1, A2, A3, A4} and {B1, A2, B3}, rank 0 gives A1 and B1, rank 1 gives A2 once, and rank
  // 2 gives A3 and B3, which makes five.
  for (std::size_t rank = 0; rank < longest && merged.size() < MAX_SUGGESTIONS; ++rank) {
    for (const SpellVerdict& verdict : verdicts) {
      if (rank >= verdict.suggestions.size()) continue;
      const std::string& suggestion = verdict.suggestions[rank];
      if (std::find(merged.begin(), merged.end(), suggestion) == merged.end()) merged.push_back(suggestion);
      // The outer condition is tested between ranks only, so a limit reached in the middle of a
      // rank has to stop here.
      if (merged.size() == MAX_SUGGESTIONS) break;
    }
  }
  return merged;
}

// ---------------------------------------------------------------- commands

void cmd_spell_suggest(CommandCall& call) {
  auto resources = call.platform.resource_folder();
  // Without a resources folder only the system's folders serve: bare file
  // names would be looked up in whatever folder the app was started from.
  const auto* resource = std::get_if<ResourceFolder>(&resources);
  std::vector<std::string> folders = dictionary_folders(resource ? &resource->path : nullptr);
  std::vector<std::string> suggestions = spell_query(call.args.text("word"), call.args.texts("languages"), folders,
                                                     DictionaryCache::process(), system_dictionary_files());
  std::string out = "[";
  for (std::size_t i = 0; i < suggestions.size(); ++i) {
    if (i) out += ',';
    json_append_string(out, suggestions[i]);
  }
  out += ']';
  call.answer_json(std::move(out));
}

void cmd_set_spellcheck(CommandCall& call) {
  call.platform.set_spell_languages(call.request.window, call.args.texts("languages"));
  call.answer_null();
}

}  // namespace velmo
