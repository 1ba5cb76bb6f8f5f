#include "glyve/src/engine_routines.hpp"

#include "glyve-eval/src/eval.hpp"
#include "glyve-html/src/placeholders.hpp"
#include "glyve-realize/src/realize.hpp"
#include "glyve/src/native_rules_build.hpp"

namespace glyve {

const Routines& engine_routines() noexcept {
    // Entry 5 is set by layout as it lands, 6 and 8 by the HTML target;
    // until then their callers answer "not available yet".
    static const Routines routines{
        .native_rule_map_build = &native_rule_map_build,
        .eval_string = &eval_string,
        .call_closure = &call_closure,
        .realize = &realize,
        .html_elem_tag_in_set = &html_elem_tag_in_set_placeholder,
    };
    return routines;
}

} // namespace glyve
