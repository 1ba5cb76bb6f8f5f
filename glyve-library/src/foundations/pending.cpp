// Temporary bodies for operations that this layer calls and whose owner
// comes next: casting, calls and selectors. The file goes when it has built
// them.
//
// Operations that can fail answer the ordinary error "{name}: not available
// yet"; the others cannot report an error and stop as a program fault.

#include <string_view>

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/selector.hpp"

namespace glyve {

namespace {
[[noreturn]] void not_built(std::string_view name) { glyve_fault(std::string("not built yet: ") + std::string(name)); }
Str not_available(std::string_view name) {
    Str message(name);
    message.append(": not available yet");
    return message;
}
} // namespace

HintedString cast_info_error(const CastInfo&, const Value&) { return hinted_from_message(not_available("cast_info_error")); }
SourceResult<Value> func_call_with_value(const Func& f, Engine&, Tracked<Context>, Value) {
    return err(hinted_error_at(f.span(), hinted_from_message(not_available("func_call_with_value"))));
}
Str repr_selector(const Selector&) { not_built("repr_selector"); }
bool selector_eq(const Selector&, const Selector&) { not_built("selector_eq"); }
void hash_selector(const Selector&, Sip13Hasher128&) { not_built("hash_selector"); }

} // namespace glyve
