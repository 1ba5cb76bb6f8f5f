/*
 * Evaluates markup in an in-memory world, collects its equations with their style chains, and
 * turns them into dump text. The session constructor does the evaluation and the walk, so the
 * equation list is complete, or the errors are set, before any accessor is called. The dump then
 * resolves the equations one after another with the session's single engine and arenas, which is
 * why warnings gather in one shared sink.
 */
#include "glyve-library/src/math/ir/testing/math_markup.hpp"

#include "glyve-eval/src/eval.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/target.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-library/src/math/ir/dump.hpp"
#include "glyve-utils/src/stack.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve {

void math_markup_print(std::string& out, const Diagnostics& list) {
    for (const SourceDiagnostic& d : list) {
        out += d.severity == Severity::Warning ? "warning: " : "error: ";
        out += d.message.view();
        out += '\n';
        for (const Hint& h : d.hints) {
            out += "  hint: ";
            out += h.text.view();
            out += '\n';
        }
    }
}

// Declaration order matters: the engine is initialized from the world, traced and sink members, so
// they must come before it.
struct MathMarkupSession::State {
    testing::MemoryWorld world;
    Sink sink;
    Traced traced;
    Route route;
    Diagnostics errors;
    Styles paged;
    StyleChain library_styles;
    StyleChain base;
    Engine engine{Tracked<World>(world), world.library(), Tracked<Introspector>(empty_introspector()),
                  Tracked<Traced>(traced), TrackedSink(sink), Route()};
    Arenas arenas;
    std::vector<std::pair<Content, StyleChain>> equations;

    // Each level of nesting passes through here so that deeply nested content gets more stack
    // instead of overflowing it.
    void visit(const Content& content, StyleChain chain) {
        grow_stack([&] { visit_inner(content, chain); });
    }

    void visit_inner(const Content& content, StyleChain chain) {
        if (content_is<SequenceElem>(content)) {
            for (const Content& child : content_fields<SequenceElem>(content).children) visit(child, chain);
        } else if (content_is<StyledElem>(content)) {
            const StyledElem::Fields& f = content_fields<StyledElem>(content);
            // The outer chain is a by-value parameter, so it is copied into the arena: the new
            // link points at it and may be stored in `equations` after this call returns.
            visit(f.child, StyleChain(f.styles, arenas.bump.make<StyleChain>(chain)));
        } else if (content_is<EquationElem>(content)) {
            StyleChain at = chain;
            // Show-set styles are computed from the chain outside the equation, then become its
            // innermost link.
            if (const auto* show_set =
                    static_cast<const ShowSet*>(content.elem().capability(capability_id<ShowSet>()))) {
                const Styles& set = arenas.styles.emplace_back(show_set->show_set(content, chain));
                at = StyleChain(set, arenas.bump.make<StyleChain>(chain));
            }
            // Content of any other kind is passed over without a look at its children, and an
            // equation's own body is not searched either.
            equations.emplace_back(content, at);
        }
    }
};

MathMarkupSession::MathMarkupSession(std::string_view markup) : MathMarkupSession(markup, {}) {}

MathMarkupSession::MathMarkupSession(std::string_view markup, const std::vector<Font>& fonts)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    for (const Font& font : fonts) s.world.add_font(font);
    s.world.set_file("/main.glv", markup);
    const FileResult source = s.world.source(testing::test_file_id("/main.glv"));
    SourceResult<Module> module = eval_source(Tracked<World>(s.world), s.world.library(), Tracked<Traced>(s.traced),
                                              TrackedSink(s.sink), Tracked<Route>(s.route), source.value());
    if (!module) {
        // The equation list stays empty on this path.
        s.errors = std::move(module).error();
        return;
    }
    const Content content = std::move(module).value().into_content();
    // The arena keeps the content alive, since the chains made by the walk refer to style lists
    // held inside it.
    s.arenas.content.push_back(content);
    s.paged.push_back(
        StyleEntry(Property{&TargetElem::kElement, 0, PropertyValue::of(Target::Paged), Span::detached()}));
    s.library_styles = StyleChain(s.world.library()->styles, nullptr);
    // The paged target is the inner link and the library styles the outer one. The chain points at
    // a member of the state, which stays put on the heap.
    s.base = StyleChain(s.paged, &s.library_styles);
    s.visit(s.arenas.content.back(), s.base);
}

// Defaulted here, where State is a complete type, as the unique_ptr needs for deletion.
MathMarkupSession::~MathMarkupSession() = default;

const Diagnostics& MathMarkupSession::errors() const noexcept { return state_->errors; }
const Sink& MathMarkupSession::sink() const noexcept { return state_->sink; }
Engine& MathMarkupSession::engine() noexcept { return state_->engine; }
Arenas& MathMarkupSession::arenas() noexcept { return state_->arenas; }
const std::vector<std::pair<Content, StyleChain>>& MathMarkupSession::equations() const noexcept {
    return state_->equations;
}

MathMarkupDump math_markup_dump(std::string_view markup) {
    MathMarkupDump result;
    MathMarkupSession session(markup);
    if (!session.errors().empty()) {
        result.ok = false;
        math_markup_print(result.text, session.sink().warnings);
        math_markup_print(result.text, session.errors());
        return result;
    }
    // A failing equation prints its errors in its place and the loop goes on, so later equations
    // are still dumped.
    for (const auto& [equation, chain] : session.equations()) {
        SourceResult<MathItem> item =
            math_ir_resolve_equation(equation, session.engine(), Locator{}, chain, session.arenas());
        if (item) {
            result.text += math_item_dump(item.value());
        } else {
            result.ok = false;
            math_markup_print(result.text, item.error());
        }
    }
    math_markup_print(result.text, session.sink().warnings);
    math_markup_print(result.text, session.sink().delayed);
    // Delayed errors make the dump fail even when every equation gave an item.
    if (!session.sink().delayed.empty()) result.ok = false;
    return result;
}

} // namespace glyve
