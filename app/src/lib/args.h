// Argument decoding, the same for every command.
//
// A command's row lists its arguments in decoding order (ArgSpec). Decoding
// is strict by JSON kind: an unsigned argument takes only a non-negative
// integer, a boolean only true or false; nothing is converted. Every failure
// reads "invalid args `{member}` for command `{command}`: {reason}", the
// reason being one of three:
//   a raw-bytes body   "command {} expected a value for key {} but the IPC call used a bytes payload"
//   missing member     "command {} missing required key {}" (also when the body is no JSON object)
//   wrong JSON kind    "type must be {expected}, but is {found}"
//   too large          "integer {} out of range for an unsigned {}-bit value"
// An optional argument whose member is missing or null is absent.
// Host-supplied values (the terminal state, the calling window) have no
// member; the body takes them from the platform and the request.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform.h"

namespace velmo {

enum class ArgKind : std::uint8_t {
  Text,
  OptionalText,
  Boolean,
  OptionalBoolean,
  Unsigned,    // 0 .. 2^64 - 1
  Unsigned32,  // 0 .. 2^32 - 1
  Unsigned16,  // 0 .. 65535
  Number,
  TextList,
  OptionalTextMap,
  Record,         // any JSON value; its command decodes it
  TerminalState,  // from the platform
  CallingWindow,  // from the request
};

struct ArgSpec {
  std::string_view name;
  ArgKind kind;
};

using TextMap = std::map<std::string, std::string>;
// Values of a TextMap, by address, with their text as the request's JSON
// spelled it (without the quotes).
using JsonSpellings = std::unordered_map<const std::string*, std::string_view>;

class Args {
 public:
  Args();
  ~Args();
  Args(Args&&) noexcept;
  Args& operator=(Args&&) noexcept;

  // Decodes `body` by `specs`, in order. Returns the complete message of the
  // first failure; the decoded values are then unusable.
  std::optional<std::string> decode(std::string_view command, std::span<const ArgSpec> specs,
                                    const RequestBody& body);

  // Accessors by member name; the kind must be the one the row gives.
  const std::string& text(std::string_view name) const;
  std::string take_text(std::string_view name);
  const std::string* optional_text(std::string_view name) const;  // null when absent
  bool boolean(std::string_view name) const;
  std::optional<bool> optional_boolean(std::string_view name) const;
  std::uint64_t unsigned_int(std::string_view name) const;  // any of the three unsigned kinds
  double number(std::string_view name) const;
  const std::vector<std::string>& texts(std::string_view name) const;
  const TextMap* text_map(std::string_view name) const;  // null when absent
  // The values of that map whose text in the request reads exactly as
  // json_append_string_content writes them (as JSON.stringify does), so that
  // a JSON answer copies the text rather than escape the value again. Null
  // when there is none; valid while the request's body is.
  const JsonSpellings* text_map_spellings(std::string_view name) const;
  const nlohmann::json& record(std::string_view name) const;
  // The record's member as written in the request, for a command that reads
  // what the parsed value loses (a key given twice).
  std::string_view record_text(std::string_view name) const;

  struct Slot;

 private:
  Slot& slot(std::string_view name) const;

  std::unique_ptr<nlohmann::json> doc_;
  std::vector<Slot> slots_;
};

// The reason a value of the wrong JSON kind for `kind` is refused ("type
// must be string, but is number"), or nothing when it fits; for commands
// that decode the members of a record themselves.
std::optional<std::string> check_kind(ArgKind kind, const nlohmann::json& value);

// "invalid args `{member}` for command `{command}`: {reason}"
std::string invalid_args(std::string_view member, std::string_view command, std::string_view reason);

}  // namespace velmo
