// Temporary bodies for operations that this layer calls and whose owners
// come next: equality, hashing, representation, symbol selection and Debug
// forms, then casting, calls and selectors. Each owner deletes its bodies
// here; the file goes when both have.
//
// Operations that can fail answer the ordinary error "{name}: not available
// yet"; the others cannot report an error and stop as a program fault.

#include <string_view>

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/foundations/symbol.hpp"

namespace glyve {

namespace {
[[noreturn]] void not_built(std::string_view name) { glyve_fault(std::string("not built yet: ") + std::string(name)); }
Str not_available(std::string_view name) {
    Str message(name);
    message.append(": not available yet");
    return message;
}
} // namespace

Str repr_value(const Value&) { not_built("repr_value"); }
Str repr_string_literal(std::string_view) { not_built("repr_string_literal"); }
Str repr_color(const ProcessColor&) { not_built("repr_color"); }
bool value_eq(const Value&, const Value&) { not_built("value_eq"); }
void hash_value(const Value&, Sip13Hasher128&) { not_built("hash_value"); }
void func_hash(const Func&, Sip13Hasher128&) { not_built("func_hash"); }
std::string_view symbol_select_variant(const Symbol&) { not_built("symbol_select_variant"); }
void debug_value(const Value&, DebugFormatter&) { not_built("debug_value"); }

HintedString cast_info_error(const CastInfo&, const Value&) { return hinted_from_message(not_available("cast_info_error")); }
SourceResult<Value> func_call_with_value(const Func& f, Engine&, Tracked<Context>, Value) {
    return err(hinted_error_at(f.span(), hinted_from_message(not_available("func_call_with_value"))));
}
Str repr_selector(const Selector&) { not_built("repr_selector"); }
bool selector_eq(const Selector&, const Selector&) { not_built("selector_eq"); }
void hash_selector(const Selector&, Sip13Hasher128&) { not_built("hash_selector"); }

} // namespace glyve
