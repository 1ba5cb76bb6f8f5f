#pragma once
// `serialize_value`: the one mapping of values onto the small data model of
// the encoders (nothing, boolean, integer, float, text, byte string,
// sequence and map with their lengths). A symbol writes its selected text,
// bytes a byte string (CBOR) or "bytes({n})" (the text formats), content a
// map of "func" with the element's name, its set fields and "label" last;
// every other variant its representation.
//
// The walk recurses through `grow_stack`, so no depth overflows the stack,
// and the writers count what they wrote: a value that shares sub-values can
// encode exponentially large, so passing the string cap (256 MiB) ends it
// with the cap's message.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "glyve-library/src/foundations/limits.hpp"
#include "glyve-library/src/foundations/value.hpp"

namespace glyve {

class DataWriter {
public:
    virtual ~DataWriter() = default;
    // Bytes become text in a text format.
    virtual bool is_text() const noexcept = 0;
    virtual void nothing() = 0;
    virtual void boolean(bool b) = 0;
    virtual void i64(int64_t i) = 0;
    virtual void f64(double f) = 0;
    virtual void text(std::string_view s) = 0;
    virtual void bytes(std::span<const uint8_t> b) = 0;
    virtual void begin_seq(std::size_t n) = 0;
    virtual void begin_map(std::size_t n) = 0;
    virtual void key(std::string_view k) = 0;
    virtual void end() = 0;
    // Bytes written so far.
    virtual std::size_t size() const noexcept = 0;

    // The first failure, which ends the walk.
    std::optional<std::string> error;
    // The output bound: the string cap, lower only in tests (the message
    // names the string cap either way).
    std::size_t cap = kMaxStringBytes;
};

// Walks `value` into `out`; false when the writer failed or the output
// passed `out.cap` (then `out.error` holds the description).
bool serialize_value(const Value& value, DataWriter& out);

// The shortest decimal text that reads back to `f` (finite), with ".0"
// appended when it would otherwise read as an integer.
std::string float_text(double f);

} // namespace glyve
