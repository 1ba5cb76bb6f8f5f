#include "glyve/src/engine_routines.hpp"

#include "glyve-eval/src/eval.hpp"
#include "glyve-html/src/placeholders.hpp"
#include "glyve/src/native_rules_build.hpp"

namespace glyve {

const Routines& engine_routines() noexcept {
    // Entries 4 and 5 are set by realization and layout as they land; until
    // then their callers answer "not available yet".
    static const Routines routines{
        .native_rule_map_build = &native_rule_map_build,
        .eval_string = &eval_string,
        .call_closure = &call_closure,
        .html_module_scope = &html_module_scope_placeholder,
        .html_elem_tag_in_set = &html_elem_tag_in_set_placeholder,
        .html_styled_color_elem = &html_styled_color_elem_placeholder,
    };
    return routines;
}

} // namespace glyve
