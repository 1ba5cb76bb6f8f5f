#pragma once
// The built-in translation files: one "key = value" file per language or
// language and region ("de", "pt-PT"), embedded into the program at build
// time from translations/*.txt, and the memoised parse of one of them into a
// term map. Maps borrow their text from the embedded files, so a term is a
// view valid for the whole process.
//
// Format: the whole text trimmed, then one entry per line ("\r\n" ends a
// line as "\n" does); a trimmed line starting with "#" is a comment; every
// other line (a blank one too) needs an "=", a non-empty trimmed value and a
// key not seen before. The first failure is the parse's result.

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "glyve-library/src/foundations/lang.hpp"
#include "glyve-utils/src/result.hpp"

namespace glyve {

using TermMap = std::unordered_map<std::string_view, std::string_view>;
// Shared, so that memoised results are handed out without copying the map.
using TermMapRef = std::shared_ptr<const TermMap>;

struct TranslationFile {
    std::string_view name;  // "en", "pt-PT"
    std::string_view text;
};

// The parse of one file's text; the map borrows from `text`.
Result<TermMap, std::string_view> parse_translation_text(std::string_view text);

// The term map of the built-in file named after the language and region
// (the first file of that exact name), memoised on the pair; a name without
// a file gives an empty map. The error is a static message.
Result<TermMapRef, std::string_view> parse_translations(const Lang& lang, std::optional<Region> region);

// The files in table order.
std::span<const TranslationFile> translation_files() noexcept;

// Test hooks: replace the table (an empty span restores the built-in one;
// the caches are emptied either way), and the number of parses actually run.
void set_translation_files_for_testing(std::span<const TranslationFile> files);
std::size_t translation_parses_for_testing() noexcept;

} // namespace glyve
