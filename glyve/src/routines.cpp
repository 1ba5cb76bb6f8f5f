#include "glyve/src/engine_routines.hpp"

#include "glyve-eval/src/eval.hpp"
#include "glyve-html/src/placeholders.hpp"
#include "glyve-layout/src/flow/layout.hpp"
#include "glyve-realize/src/realize.hpp"
#include "glyve/src/native_rules_build.hpp"

namespace glyve {

const Routines& engine_routines() noexcept {
    // Entries 6 and 8 are set by the HTML target; until then their callers
    // answer "not available yet".
    static const Routines routines{
        .native_rule_map_build = &native_rule_map_build,
        .eval_string = &eval_string,
        .call_closure = &call_closure,
        .realize = &realize,
        .layout_frame = &layout_frame,
        .html_elem_tag_in_set = &html_elem_tag_in_set_placeholder,
    };
    return routines;
}

} // namespace glyve
