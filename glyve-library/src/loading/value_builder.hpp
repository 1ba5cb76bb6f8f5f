#pragma once
// `ValueBuilder`: the one conversion of decoded documents into values. Every
// data reader (JSON, TOML, YAML, CBOR) reports its nodes to it as events, so
// the formats agree on numbers, nulls, sequences, maps and date-times:
//
//     null / unit / absent        none
//     unsigned above 2^63 - 1     the nearest float (so are 128-bit integers
//                                 outside the signed 64-bit range)
//     text, bytes                 str, bytes
//     sequence                    array, in document order
//     map                         dictionary: a repeated key keeps its first
//                                 position and takes its last value; then
//                                 `datetime_from_toml_dict` may turn it into
//                                 a date-time
//
// Open containers live on an explicit stack, never on the C++ stack, so the
// nesting of a document costs heap, and the readers bound it. Finished
// values move into their parent; a reader that shares one value at several
// places (YAML aliases) takes a copy with the `_shared` forms, which costs a
// reference count, not a conversion.
//
// The readers word their own errors; the builder itself never fails. The
// description readers use after "expected" is `kGlyveValueExpected`.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "glyve-library/src/foundations/bytes.hpp"
#include "glyve-library/src/foundations/datetime.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/value.hpp"

namespace glyve {

inline constexpr std::string_view kGlyveValueExpected = "a Glyve value";
// What the TOML reader expects at its top level.
inline constexpr std::string_view kGlyveMapExpected = "a map";
// The key under which the TOML reader hands over a date-time's text.
inline constexpr std::string_view kTomlDatetimeKey = "$__toml_private_datetime";

class ValueBuilder {
public:
    void null() { emit(Value::none()); }
    void boolean(bool b) { emit(Value::boolean(b)); }
    void i64(int64_t i) { emit(Value::integer(i)); }
    void u64(uint64_t u);
    void i128(__int128 i);
    void f64(double f) { emit(Value::float64(f)); }
    void str(std::string_view text) { emit(Value(Str(text))); }
    void bytes(Bytes b) { emit(Value(std::move(b))); }
    // A finished value, as it is (an alias's shared value).
    void value(Value v) { emit(std::move(v)); }

    void begin_seq(std::size_t size_hint = 0);
    void end_seq();
    void begin_map();
    // The key of the next value of the open map.
    void key(std::string_view text);
    void end_map();
    // The same ends, also handing back the finished value.
    Value end_seq_shared();
    Value end_map_shared();

    // Open containers.
    std::size_t depth() const noexcept { return stack_.size(); }
    // The root, once every container is closed.
    Value finish();

private:
    struct Open {
        bool is_map = false;
        Array items;
        Dict map;
        Str key;
    };

    void emit(Value v);
    Value close_seq();
    Value close_map();

    std::vector<Open> stack_;
    std::optional<Value> root_;
};

// The position of `key`'s entry, by the map's hash.
std::optional<std::size_t> dict_get_index(const Dict& dict, std::string_view key);

// A dictionary whose only entry is the TOML date-time key holding a string
// that reads whole as "YYYY-MM-DDTHH:MM:SSZ", "YYYY-MM-DDTHH:MM:SS",
// "YYYY-MM-DD" or "HH:MM:SS" (tried in that order, each also a real calendar
// value) is that date-time, without the "Z"; else none.
std::optional<Datetime> datetime_from_toml_dict(const Dict& dict);

} // namespace glyve
