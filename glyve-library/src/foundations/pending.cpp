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
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/symbol.hpp"

namespace glyve {

namespace {
[[noreturn]] void not_built(std::string_view name) { glyve_fault(std::string("not built yet: ") + std::string(name)); }
} // namespace

Str repr_value(const Value&) { not_built("repr_value"); }
Str repr_string_literal(std::string_view) { not_built("repr_string_literal"); }
Str repr_color(const ProcessColor&) { not_built("repr_color"); }
bool value_eq(const Value&, const Value&) { not_built("value_eq"); }
void hash_value(const Value&, Sip13Hasher128&) { not_built("hash_value"); }
void func_hash(const Func&, Sip13Hasher128&) { not_built("func_hash"); }
std::string_view symbol_select_variant(const Symbol&) { not_built("symbol_select_variant"); }
void debug_value(const Value&, DebugFormatter&) { not_built("debug_value"); }

// Equality of cast descriptions rests on value equality.
bool cast_info_eq(const CastInfo& a, const CastInfo& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
    case CastInfoKind::Any: return true;
    case CastInfoKind::Value: return a.docs() == b.docs() && value_eq(a.value(), b.value());
    case CastInfoKind::Type: return &a.type() == &b.type();
    case CastInfoKind::Union:
        if (a.members().size() != b.members().size()) return false;
        for (std::size_t i = 0; i < a.members().size(); ++i) {
            if (!cast_info_eq(a.members()[i], b.members()[i])) return false;
        }
        return true;
    }
    return false;
}

} // namespace glyve
