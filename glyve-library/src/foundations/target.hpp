#pragma once
// `Target`: the export target of a compilation, one byte. The built-in show
// rules are keyed by it; its names in internal messages are "Paged", "Html"
// and "Bundle", its text forms in markup "paged", "html" and "bundle".
//
// The current target is not a global setting but a style property: field 0
// (`target`) of the hidden element `TargetElem`, which exists only to host
// it and is in no scope, so markup can neither build it nor set it. Whoever
// lays content out (the compile driver, `measure`) pushes the property; the
// readers ask `target_of_styles`. An element instance stores its optional
// target in one byte, 255 meaning unset.
//
// Markup hands targets over as strings: only the exact lower-case text forms
// cast (no symbols), and a target becomes the string of its text form.

#include <cstdint>
#include <optional>
#include <string_view>

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/element.hpp"

namespace glyve {

enum class Target : uint8_t { Paged = 0, Html = 1, Bundle = 2 };

// The stored byte of a target field that holds none.
inline constexpr uint8_t kTargetUnset = 255;

inline constexpr std::string_view target_debug_name(Target target) noexcept {
    switch (target) {
    case Target::Paged: return "Paged";
    case Target::Html: return "Html";
    case Target::Bundle: return "Bundle";
    }
    return "Paged";
}

inline constexpr std::string_view target_text(Target target) noexcept {
    switch (target) {
    case Target::Paged: return "paged";
    case Target::Html: return "html";
    case Target::Bundle: return "bundle";
    }
    return "paged";
}

// The string of the target's text form.
Value target_into_value(Target target);

GLYVE_DECLARE_CAST(Target)

// A target stored in a style property: its debug name, and its byte.
void property_debug(DebugFormatter& f, Target target);
void property_hash(Sip13Hasher128& h, Target target);

struct TargetElem {
    struct Fields {
        uint8_t target = kTargetUnset;

        std::optional<Target> get() const noexcept {
            if (target == kTargetUnset) return std::nullopt;
            return static_cast<Target>(target);
        }
        void set(std::optional<Target> t) noexcept { target = t ? static_cast<uint8_t>(*t) : kTargetUnset; }
    };
    static const Element kElement;
};

// The `target` arguments of the element's constructor and set rule: every
// named `target` taken out in order and cast; the first bad one ends it at
// its span, the last accepted one counts.
SourceResult<std::optional<Target>> target_args_take(Args& args);

struct NativeFunc;
// `target()` (contextual): the string of the current target.
const NativeFunc& target_native();

// The current target: the innermost `TargetElem.target` property of the
// chain, paged when there is none.
Target target_of_styles(const StyleChain& chain);

} // namespace glyve
