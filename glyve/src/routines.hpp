#pragma once
// `Routines`: the table of eight engine routines through which the
// evaluator, realization, layout and the HTML target call each other instead
// of linking to each other. One process-wide constant (glyve/src/routines.cpp
// builds it on first use), reached only through `Library::routines`; entries
// are numbered 1 to 8 in this order. An entry whose implementer has not
// landed is null, and its callers answer "{name}: not available yet".

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "glyve/src/forward.hpp"
#include "glyve/src/library.hpp"
#include "glyve/src/native_rules.hpp"
#include "glyve-library/src/introspection/sink.hpp"
#include "glyve-utils/src/tracked.hpp"

namespace glyve {

class Color;
struct Frame;
class Module;
class PropertyValue;
struct Locator;
class SplitLocator;
struct EvalSpan;
struct RealizeKind;
struct Arenas;
struct Pair;
struct LayoutRegion;
struct Regions;
enum class EvalMode : uint8_t;

// 1: the built-in show rules of every element and target.
using NativeRuleMapBuildRoutine = NativeRuleMap (*)();
// 2: evaluates a string in markup, math or code mode. The text nests under
// the caller's route, so call depth and cyclic includes count across it.
using EvalStringRoutine = SourceResult<Value> (*)(Tracked<World> world, LibraryRef library, TrackedSink sink,
                                                  Tracked<Introspector> introspector, Tracked<Context> context,
                                                  Tracked<Route> route, Str text, const EvalSpan& span,
                                                  EvalMode mode, const Scope& scope);
// 3: binds the arguments to the closure's parameters and evaluates its body.
using CallClosureRoutine = SourceResult<Value> (*)(const Func& func, const Closure& closure, LibraryRef library,
                                                   Tracked<World> world, Tracked<Introspector> introspector,
                                                   Tracked<Traced> traced, TrackedSink sink, Tracked<Route> route,
                                                   Tracked<Context> context, Args args);
// 4: realizes content under show rules into a flat list of pairs that
// borrow from the arenas and the input (glyve-realize/src/realize.hpp).
using RealizeRoutine = SourceResult<std::vector<Pair>> (*)(RealizeKind& kind, Engine& engine, SplitLocator& locator,
                                                           Arenas& arenas, const Content& content, StyleChain styles);
// 5: lays content out into one region, giving exactly one frame.
using LayoutFrameRoutine = SourceResult<Frame> (*)(Engine& engine, const Content& content, Locator& locator,
                                                   StyleChain styles, const LayoutRegion& region);
// Lays content out into regions, one frame per region used (flow layout's;
// not a slot of the table).
using LayoutFragmentRoutine = SourceResult<std::vector<Frame>> (*)(Engine& engine, const Content& content,
                                                                   Locator& locator, StyleChain styles,
                                                                   const Regions& regions);
// 6: the `html` module (only with the html feature, never enabled here).
using HtmlModuleScopeRoutine = Module (*)();
// 7: for an HTML element of a fixed set of tags, a style value; else none.
using HtmlElemTagInSetRoutine = const PropertyValue* (*)(const Content& content, StyleChain styles);
// 8: content wrapped in an HTML element styled with a colour.
using HtmlStyledColorElemRoutine = Content (*)(Content content, const Color& color);

struct Routines {
    NativeRuleMapBuildRoutine native_rule_map_build = nullptr; // 1
    EvalStringRoutine eval_string = nullptr;                   // 2
    CallClosureRoutine call_closure = nullptr;                 // 3
    RealizeRoutine realize = nullptr;                          // 4
    LayoutFrameRoutine layout_frame = nullptr;                 // 5
    HtmlModuleScopeRoutine html_module_scope = nullptr;        // 6
    HtmlElemTagInSetRoutine html_elem_tag_in_set = nullptr;    // 7
    HtmlStyledColorElemRoutine html_styled_color_elem = nullptr; // 8
};

} // namespace glyve
