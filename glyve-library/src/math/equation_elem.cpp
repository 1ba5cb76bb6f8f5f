#include "glyve-library/src/math/equation_elem.hpp"

#include <string>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"

namespace glyve {

GLYVE_ELEMENT_IMPL(EquationElem, GLYVE_EQUATION_FIELDS)

constinit const Element EquationElem::kElement = element_descriptor<EquationElem>({
    .name = "equation",
    .title = "Equation",
    .docs = "A mathematical equation.",
    .definition_path = __FILE__,
    .type_name = "EquationElem",
});

void property_debug(DebugFormatter& f, MathSize v) {
    static constexpr std::string_view kNames[] = {"ScriptScript", "Script", "Text", "Display"};
    f.write(kNames[static_cast<int>(v)]);
}

void property_hash(Sip13Hasher128& h, MathSize v) { h.write_u8(static_cast<uint8_t>(v)); }

void property_debug(DebugFormatter& f, ScriptScale v) {
    auto t = f.tuple("");
    t.entry([&] { f.write(std::to_string(v.script)); });
    t.entry([&] { f.write(std::to_string(v.script_script)); });
    t.finish();
}

void property_hash(Sip13Hasher128& h, ScriptScale v) {
    h.write_u64(static_cast<uint64_t>(static_cast<int64_t>(v.script)));
    h.write_u64(static_cast<uint64_t>(static_cast<int64_t>(v.script_script)));
}

} // namespace glyve
