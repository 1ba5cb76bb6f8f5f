#pragma once
// The builder of the built-in show rules (entry 1 of the routines table) and
// the one checked registration it uses: a key registered twice is a defect
// of the rule lists and stops with the internal error "duplicate native show
// rule for `{name}` on {target} target".

#include "glyve/src/native_rules.hpp"

namespace glyve {

NativeRuleMap native_rule_map_build();
void native_rule_map_register(NativeRuleMap& map, const Element& elem, Target target, NativeRuleFn fn);

} // namespace glyve
