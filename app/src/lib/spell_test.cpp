/*
 * Checks the spelling code in two ways. Most tests put small files in temporary folders and let a
 * recording file layer build fake dictionaries, so they can state exact suggestions and count
 * files touched, builds and calls. The last group uses the system's Hunspell dictionaries and
 * compares the answers with the `hunspell` program, or with the same queries run one at a time.
 * Tests that start threads count correct answers in an atomic and compare the total after joining.
 */
#include "spell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <future>
#include <thread>

#include "test_support.h"

namespace velmo::spell_test {

using testing::make_dirs;
using testing::TempDir;
using testing::write_file;

struct FakeWords {
  std::vector<std::string> accepted;
  std::vector<std::string> suggestions;
};

// Gives the same suggestions for whatever word it is asked about, and counts calls to accepts()
// alone.
class FakeDictionary final : public Dictionary {
 public:
  FakeDictionary(FakeWords words, std::atomic<int>& calls) : words_(std::move(words)), calls_(calls) {}
  bool accepts(const std::string& word) override {
    ++calls_;
    return std::find(words_.accepted.begin(), words_.accepted.end(), word) != words_.accepted.end();
  }
  std::vector<std::string> suggest(const std::string&) override { return words_.suggestions; }

 private:
  FakeWords words_;
  // Belongs to the RecordingFiles that built this fake and must outlive it. Atomic because each
  // dictionary is called on its own worker's thread.
  std::atomic<int>& calls_;
};

// The real file system, recording what it is asked, building fakes by the
// word list's file name.
class RecordingFiles final : public DictionaryFiles {
 public:
  std::map<std::string, FakeWords> fakes;  // by code
  // A plain vector is enough, as is a plain int for `builds`: load() calls these methods while
  // holding the cache's mutex.
  std::vector<std::string> touched;
  int builds = 0;
  std::atomic<int> calls{0};

  bool is_regular_file(const std::string& path) override {
    touched.push_back(path);
    return DictionaryFiles::is_regular_file(path);
  }
  int read(const std::string& path, std::size_t max, std::string& out) override {
    touched.push_back(path);
    return DictionaryFiles::read(path, max, out);
  }
  std::unique_ptr<Dictionary> build(const std::string&, const std::string& dic_path) override {
    ++builds;
    std::string name = dic_path.substr(dic_path.rfind('/') + 1);
    // Cuts the four characters of ".dic": "it_IT.dic" has nine, which leaves "it_IT". A code
    // without a fake fails to build.
    auto found = fakes.find(name.substr(0, name.size() - 4));
    if (found == fakes.end()) return nullptr;
    return std::make_unique<FakeDictionary>(found->second, calls);
  }
};

// The order of the members matters. `folders` is made from `dir`, and `cache` comes last so that
// it is destroyed first, which joins the workers while the call counter in `files` still exists.
struct Folders {
  TempDir dir;
  std::vector<std::string> folders{dir / "resources", dir / "system"};
  RecordingFiles files;
  DictionaryCache cache;

  Folders() {
    make_dirs(folders[0]);
    make_dirs(folders[1]);
  }
  // Folder 0 is the resources and 1 the system's. The content merely has to be valid UTF-8, since
  // the words and suggestions come from the fakes.
  void pair(int folder, const std::string& code) {
    write_file(folders[folder] + "/" + code + ".aff", "SET UTF-8\n");
    write_file(folders[folder] + "/" + code + ".dic", "1\nparola\n");
  }
  std::vector<std::string> query(const std::string& word, std::vector<std::string> languages) {
    return spell_query(word, languages, folders, cache, files);
  }
};

using Texts = std::vector<std::string>;

// The first case has "A2" in both lists and must show it once. The second asks one dictionary
// twice. "casa" and "house" are each known to one language only, which is enough for an empty
// answer, and the last two cases have no dictionary to ask.
TEST(SpellQuery, MergesRankByRankInLanguageOrder) {
  Folders s;
  s.pair(1, "it_IT");
  s.pair(1, "en_US");
  s.files.fakes["it_IT"] = {{"casa"}, {"A1", "A2", "A3", "A4"}};
  s.files.fakes["en_US"] = {{"house"}, {"B1", "A2", "B3"}};
  struct Case {
    std::string word;
    Texts languages;
    Texts expected;
  } cases[] = {
      {"xq", {"it_IT", "en_US"}, {"A1", "B1", "A2", "A3", "B3"}},
      {"xq", {"en_US", "en_US"}, {"B1", "A2", "B3"}},
      {"casa", {"it_IT", "en_US"}, {}},
      {"house", {"it_IT", "en_US"}, {}},
      {"xq", {"xx_XX"}, {}},
      {"xq", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(s.query(c.word, c.languages), c.expected) << c.word;
}

// Seven different suggestions are on offer, and the limit falls inside rank 2: A3 is taken and B3
// is not.
TEST(SpellQuery, MergeStopsAtFive) {
  Folders s;
  s.pair(1, "it_IT");
  s.pair(1, "en_US");
  s.files.fakes["it_IT"] = {{}, {"A1", "A2", "A3", "A4"}};
  s.files.fakes["en_US"] = {{}, {"B1", "B2", "B3"}};
  EXPECT_EQ(s.query("xq", {"it_IT", "en_US"}), (Texts{"A1", "B1", "A2", "B2", "A3"}));
}

TEST(SpellQuery, WordsOver360BytesReachNoDictionary) {
  Folders s;
  s.pair(1, "en_US");
  s.files.fakes["en_US"] = {{}, {"B1"}};
  EXPECT_EQ(s.query(std::string(361, 'a'), {"en_US"}), Texts{});
  // The dictionary has been loaded by now, so a count of zero shows that the length kept the word
  // from it.
  EXPECT_EQ(s.files.calls, 0);
  EXPECT_EQ(s.query(std::string(360, 'a'), {"en_US"}), Texts{"B1"});
  EXPECT_EQ(s.files.calls, 1);
}

// A loadable "en_US" is in place, so null can come only from the code itself. The empty `touched`
// shows that the refusal comes even before a check whether a file exists.
TEST(LoadDictionary, RefusedCodesOpenNothing) {
  Folders s;
  s.pair(1, "en_US");
  s.files.fakes["en_US"] = {{}, {"B1"}};
  for (const char* code : {"en-US", "../en_US", "", "en_US/", "en US", "en_\xC3\xA9"}) {
    EXPECT_EQ(s.cache.load(code, s.folders, s.files), nullptr) << code;
  }
  EXPECT_EQ(s.files.touched, Texts{});
}

// The first folder gets a ".dic" without an ".aff", while the second holds a complete pair that
// must not be used.
TEST(LoadDictionary, FirstFolderWithAWordListDecides) {
  Folders s;
  s.pair(1, "en_US");
  s.files.fakes["en_US"] = {{}, {"B1"}};
  write_file(s.folders[0] + "/en_US.dic", "1\nword\n");
  EXPECT_EQ(s.cache.load("en_US", s.folders, s.files), nullptr);
  EXPECT_EQ(s.files.builds, 0);
}

// Both "it_CH" files are links to the "it_IT" pair, and the fake is found by the link's name, not
// its target's. The folder named "it_CH.dic" stands in the first place searched and has to be
// passed over.
TEST(LoadDictionary, LinkedWordListsServeAndFoldersAreNotWordLists) {
  Folders s;
  s.pair(1, "it_IT");
  s.files.fakes["it_CH"] = {{}, {"A1"}};
  testing::make_link(s.folders[1] + "/it_IT.aff", s.folders[1] + "/it_CH.aff");
  testing::make_link(s.folders[1] + "/it_IT.dic", s.folders[1] + "/it_CH.dic");
  make_dirs(s.folders[0] + "/it_CH.dic");
  EXPECT_NE(s.cache.load("it_CH", s.folders, s.files), nullptr);
}

// One language has the bad bytes in its ".aff" and the other in its ".dic", so each of the two
// checks has to refuse once. In both, a lead byte is not followed by a continuation byte.
TEST(LoadDictionary, NonUtf8FilesAreNotLoaded) {
  Folders s;
  s.files.fakes["en_US"] = {{}, {"B1"}};
  write_file(s.folders[1] + "/en_US.aff", "SET ISO8859-1\nTRY \xE9\xE8\n");
  write_file(s.folders[1] + "/en_US.dic", "1\nword\n");
  s.files.fakes["it_IT"] = {{}, {"A1"}};
  write_file(s.folders[1] + "/it_IT.aff", "SET UTF-8\n");
  write_file(s.folders[1] + "/it_IT.dic", "1\nperch\xE8\n");
  EXPECT_EQ(s.cache.load("en_US", s.folders, s.files), nullptr);
  EXPECT_EQ(s.cache.load("it_IT", s.folders, s.files), nullptr);
  EXPECT_EQ(s.files.builds, 0);
}

// The first query finds no files and must leave no trace in the cache, or the pair written next
// would go unnoticed. The third must be answered from the cache without touching a file.
TEST(LoadDictionary, LoadsOnceAndRetriesFailedLanguages) {
  Folders s;
  s.files.fakes["en_US"] = {{}, {"B1"}};
  EXPECT_EQ(s.query("xq", {"en_US"}), Texts{});
  s.pair(0, "en_US");
  EXPECT_EQ(s.query("xq", {"en_US"}), Texts{"B1"});
  EXPECT_EQ(s.files.builds, 1);
  s.files.touched.clear();
  EXPECT_EQ(s.query("xq", {"en_US"}), Texts{"B1"});
  EXPECT_EQ(s.files.touched, Texts{});
  EXPECT_EQ(s.files.builds, 1);
}

TEST(SpellQuery, OverlappingRequestsAllAnswer) {
  Folders s;
  s.pair(1, "it_IT");
  s.pair(1, "en_US");
  s.files.fakes["it_IT"] = {{"casa"}, {"A1", "A2"}};
  s.files.fakes["en_US"] = {{"house"}, {"B1"}};
  std::vector<std::thread> threads;
  std::atomic<int> right{0};
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 20; ++round) {
        // Neighbouring threads start on different words and each thread alternates, so accepted
        // and rejected words are in the queues together.
        bool correct = (i + round) % 2 == 0;
        Texts got = s.query(correct ? "casa" : "xq", {"it_IT", "en_US"});
        if (got == (correct ? Texts{} : Texts{"A1", "B1", "A2"})) ++right;
      }
    });
  }
  for (auto& t : threads) t.join();
  // Eight threads times 20 rounds. The two builds show that threads racing for the first load
  // shared one per language.
  EXPECT_EQ(right, 160);
  EXPECT_EQ(s.files.builds, 2);
}

TEST(DictionaryFolders, TheWorkingFolderIsNeverOne) {
  std::string resources = "/opt/velmo/share/velmo";
  EXPECT_EQ(dictionary_folders(&resources),
            (Texts{"/opt/velmo/share/velmo/dictionaries", "/usr/share/hunspell", "/usr/share/myspell"}));
  EXPECT_EQ(dictionary_folders(nullptr), (Texts{"/usr/share/hunspell", "/usr/share/myspell"}));
}

// What Debian's `hunspell -a` says of each word: accepted, or its suggestions.
std::vector<SpellVerdict> hunspell_cli(const std::string& dictionary, const std::vector<std::string>& words) {
  TempDir dir;
  std::string input;
  // In the `-a` protocol a leading "^" marks the rest of the line as text to check, so a word that
  // starts with a command character is not obeyed as one.
  for (const std::string& word : words) input += "^" + word + "\n";
  write_file(dir / "words", input);
  // popen gives a pipe in one direction only, so the words reach the program through a file.
  std::string command = "hunspell -a -d " + dictionary + " < " + (dir / "words");
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  std::vector<SpellVerdict> verdicts;
  // Without a newline find() gives npos, and adding one wraps it to 0; the loop below then finds
  // no line either.
  std::size_t at = out.find('\n') + 1;  // the banner
  for (std::size_t end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = out.substr(at, end - at);
    if (line.empty()) continue;
    SpellVerdict verdict;
    // "*" is a word found as it stands, "+" one found through its root and "-" a compound. Other
    // marks count as rejected.
    verdict.accepted = line[0] == '*' || line[0] == '+' || line[0] == '-';
    std::size_t from = line.find(": ");
    if (line[0] == '&' && from != std::string::npos) {
      // For "& xq 2 0: ab, cd" the list starts after ": "; "ab" ends at the comma, and "cd", with
      // no comma after it, runs to the end of the line and leaves the loop.
      for (from += 2;;) {
        std::size_t comma = line.find(", ", from);
        verdict.suggestions.push_back(line.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 2;
      }
    }
    verdicts.push_back(std::move(verdict));
  }
  return verdicts;
}

TEST(SpellOracle, SystemDictionariesAnswerAsDebiansHunspell) {
  std::ifstream in(VELMO_MISSPELLINGS);
  std::vector<std::string> words;
  // Keeps what follows the tab. A line without one is kept whole, because npos plus one is 0.
  for (std::string line; std::getline(in, line);) words.push_back(line.substr(line.find('\t') + 1));
  // A word list that could not be opened would give no words, and the comparisons below would pass
  // without comparing anything.
  ASSERT_EQ(words.size(), 200u);
  DictionaryCache cache;
  std::vector<std::string> system{"/usr/share/hunspell"};
  const char* codes[] = {"en_US", "it_IT"};
  // Both programs and both dictionaries' threads at once: the words take
  // seconds each way.
  std::vector<std::future<std::vector<SpellVerdict>>> expected;
  for (const char* code : codes) {
    expected.push_back(std::async(std::launch::async, hunspell_cli, std::string("/usr/share/hunspell/") + code, words));
  }
  std::vector<std::vector<std::future<SpellVerdict>>> answers(2);
  for (std::size_t d = 0; d < 2; ++d) {
    auto dictionary = cache.load(codes[d], system, system_dictionary_files());
    ASSERT_NE(dictionary, nullptr) << codes[d];
    for (const std::string& word : words) answers[d].push_back(dictionary->check(word));
  }
  for (std::size_t d = 0; d < 2; ++d) {
    std::vector<SpellVerdict> oracle = expected[d].get();
    // Answers are matched to words by position, so the program must have given exactly one verdict
    // for each.
    ASSERT_EQ(oracle.size(), words.size()) << codes[d];
    for (std::size_t i = 0; i < words.size(); ++i) {
      SpellVerdict got = answers[d][i].get();
      EXPECT_EQ(got.accepted, oracle[i].accepted) << codes[d] << " " << words[i];
      EXPECT_EQ(got.suggestions, oracle[i].suggestions) << codes[d] << " " << words[i];
    }
  }
}

// Eight requests at a time in mode both, on Debian's dictionaries shared by
// all of them, answer as one request alone does.
TEST(SpellQuery, OverlappingRequestsOnTheSystemDictionaries) {
  DictionaryCache cache;
  std::vector<std::string> system{"/usr/share/hunspell"};
  Texts both{"it_IT", "en_US"};
  Texts words{"teh", "perch\u00E8", "casa", "house"};
  std::vector<Texts> alone;
  // This first pass also loads both dictionaries, so the threads below overlap in checking words
  // and not in loading.
  for (const std::string& word : words) alone.push_back(spell_query(word, both, system, cache, system_dictionary_files()));
  // Makes sure the reference answers mean something: the misspelt words get the right correction
  // and the correct ones get nothing.
  ASSERT_TRUE(std::count(alone[0].begin(), alone[0].end(), "the") == 1) << alone[0].size();
  ASSERT_TRUE(std::count(alone[1].begin(), alone[1].end(), "perch\u00E9") == 1);
  ASSERT_EQ(alone[2], Texts{});
  ASSERT_EQ(alone[3], Texts{});
  std::atomic<int> right{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      for (std::size_t round = 0; round < words.size(); ++round) {
        // Threads start at different words: thread 5 asks for words 1, 2, 3 and 0.
        std::size_t w = (i + round) % words.size();
        if (spell_query(words[w], both, system, cache, system_dictionary_files()) == alone[w]) ++right;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(right, 8 * static_cast<int>(words.size()));
}

}  // namespace velmo::spell_test
