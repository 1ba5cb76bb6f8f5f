/*
 * Walks a value depth first and replays it as calls on a `DataWriter`, which produces the actual
 * format. Containers announce their length, emit their children and then call `end`. Failure
 * travels through `out.error` instead of return values: once it is set, each level stops without
 * closing its container, and `serialize_value` turns it into false.
 */
#include "glyve-library/src/loading/serialize.hpp"

#include <charconv>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/content_methods.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/limits.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/symbol.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

namespace {

// An earlier error also counts as over the cap and keeps its message. Reaching the cap exactly is
// allowed: with cap 10 and size 8, adding 2 passes and adding 3 fails.
bool over_cap(DataWriter& out, std::size_t adding = 0) {
    if (out.error) return true;
    if (out.size() + adding > out.cap) {
        out.error = size_limit_message("string").front().to_string();
        return true;
    }
    return false;
}

void serialize_map_entries(const OrderedMap<Value>& map, DataWriter& out);

void serialize_one(const Value& v, DataWriter& out) {
    if (over_cap(out)) return;
    switch (v.kind()) {
    case ValueKind::None: out.nothing(); return;
    case ValueKind::Bool: out.boolean(v.as_bool()); return;
    case ValueKind::Int: out.i64(v.as_int()); return;
    case ValueKind::Float: out.f64(v.as_float()); return;
    case ValueKind::Str:
        // A long string is refused before it is copied.
        if (!over_cap(out, v.str().size())) out.text(v.str().view());
        return;
    case ValueKind::Symbol: out.text(symbol_select_variant(v.symbol())); return;
    case ValueKind::Bytes: {
        const std::span<const uint8_t> b = v.bytes().data();
        if (out.is_text()) out.text("bytes(" + std::to_string(b.size()) + ")");
        else out.bytes(b);
        return;
    }
    case ValueKind::Array:
        grow_stack([&] {
            const Array& items = v.array();
            out.begin_seq(items.size());
            for (const Value& item : items) {
                serialize_one(item, out);
                // Leaves only the lambda, skipping `end`, so a failed walk leaves the sequence
                // open.
                if (out.error) return;
            }
            out.end();
        });
        return;
    case ValueKind::Dict:
        grow_stack([&] {
            const OrderedMap<Value>& map = v.dict().map();
            out.begin_map(map.size());
            serialize_map_entries(map, out);
            if (!out.error) out.end();
        });
        return;
    case ValueKind::Content:
        grow_stack([&] {
            const Content& c = v.content();
            const Dict fields = content_fields_dict(c);
            // The extra one is the "func" entry: an element with two fields announces a map of 3.
            out.begin_map(fields.size() + 1);
            out.key("func");
            out.text(c.elem().name);
            serialize_map_entries(fields.map(), out);
            if (!out.error) out.end();
        });
        return;
    default: out.text(repr_value(v).view()); return;
    }
}

// The caller opens and closes the map, which lets content put "func" ahead of its fields.
void serialize_map_entries(const OrderedMap<Value>& map, DataWriter& out) {
    for (const auto& entry : map) {
        out.key(entry.key.view());
        serialize_one(entry.value, out);
        if (out.error) return;
    }
}

} // namespace

bool serialize_value(const Value& value, DataWriter& out) {
    serialize_one(value, out);
    // Checks once more because the last write may itself have passed the cap.
    return !over_cap(out);
}

std::string float_text(double f) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    std::string out(buf, r.ptr);
    // 2.0 is first written as "2" and becomes "2.0"; "0.5" and "1e+100" already read as floats and
    // stay.
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

} // namespace glyve
