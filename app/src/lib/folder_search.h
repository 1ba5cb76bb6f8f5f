// Folder search: a plain substring search, line by line, through the
// Markdown files below a folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "command.h"

namespace velmo {

inline constexpr std::size_t SEARCH_QUERY_MAX_CHARS = 200;
inline constexpr unsigned SEARCH_MAX_DESCENT_DEPTH = 15;  // folders deeper than this are not entered
inline constexpr std::size_t SEARCH_MAX_FILES = 20'000;
inline constexpr std::uint64_t SEARCH_MAX_FILE_SIZE = 2'097'152;
inline constexpr std::size_t SEARCH_MAX_HITS = 500;
inline constexpr std::size_t SEARCH_HIT_TEXT_CHARS = 200;

struct SearchHit {
  std::string path;
  std::string name;
  std::uint64_t line;
  std::string text;
};

struct SearchResult {
  std::vector<SearchHit> hits;
  bool truncated = false;
};

// True when the last component of `path` is a name with the extension md,
// markdown or txt in any ASCII case (".md" has no extension).
bool is_markdown_file(std::string_view path);

// The walk below `root` (taken as received); `query` is non-empty, and
// already lower-cased when `case_sensitive` is false.
SearchResult search_folder_walk(const std::string& root, std::string_view query, bool case_sensitive);

std::string search_result_json(const SearchResult& result);

void cmd_search_folder(CommandCall& call);

}  // namespace velmo
