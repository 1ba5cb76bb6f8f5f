#include "folder_search.h"

namespace velmo {

bool is_markdown_file(std::string_view) { return false; }

SearchResult search_folder_walk(const std::string&, std::string_view, bool) { return {}; }

std::string search_result_json(const SearchResult&) { return "{}"; }

void cmd_search_folder(CommandCall& call) {
  call.answer_error(std::string(call.name) + ": not available yet");
}

}  // namespace velmo
