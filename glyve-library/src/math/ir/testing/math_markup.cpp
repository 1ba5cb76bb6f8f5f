#include "glyve-library/src/math/ir/testing/math_markup.hpp"

#include "glyve-eval/src/eval.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/target.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-library/src/math/ir/dump.hpp"
#include "glyve-library/src/math/ir/resolve/resolver.hpp"
#include "glyve-utils/src/stack.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve {

namespace {

void print_diagnostics(std::string& out, const Diagnostics& list) {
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

struct Walk {
    Engine& engine;
    Arenas& arenas;
    MathMarkupDump& result;

    void visit(const Content& content, StyleChain chain) {
        grow_stack([&] { visit_inner(content, chain); });
    }

    void visit_inner(const Content& content, StyleChain chain) {
        if (content_is<SequenceElem>(content)) {
            for (const Content& child : content_fields<SequenceElem>(content).children) visit(child, chain);
        } else if (content_is<StyledElem>(content)) {
            const StyledElem::Fields& f = content_fields<StyledElem>(content);
            visit(f.child, StyleChain(f.styles, arenas.bump.make<StyleChain>(chain)));
        } else if (content_is<EquationElem>(content)) {
            StyleChain at = chain;
            if (const auto* show_set = static_cast<const ShowSet*>(content.elem().capability(capability_id<ShowSet>()))) {
                const Styles& set = arenas.styles.emplace_back(show_set->show_set(content, chain));
                at = StyleChain(set, arenas.bump.make<StyleChain>(chain));
            }
            SourceResult<MathItem> item = math_ir_resolve_equation(content, engine, Locator{}, at, arenas);
            if (item) {
                result.text += math_item_dump(item.value());
            } else {
                result.ok = false;
                print_diagnostics(result.text, item.error());
            }
        }
    }
};

} // namespace

MathMarkupDump math_markup_dump(std::string_view markup) {
    MathMarkupDump result;
    testing::MemoryWorld world;
    world.set_file("/main.glv", markup);
    const FileResult source = world.source(testing::test_file_id("/main.glv"));
    Sink sink;
    const Traced traced;
    const Route route;
    SourceResult<Module> module = eval_source(Tracked<World>(world), world.library(), Tracked<Traced>(traced),
                                              TrackedSink(sink), Tracked<Route>(route), source.value());
    if (!module) {
        result.ok = false;
        print_diagnostics(result.text, sink.warnings);
        print_diagnostics(result.text, module.error());
        return result;
    }
    const Content content = std::move(module).value().into_content();
    const LibraryRef library = world.library();
    Styles paged;
    paged.push_back(StyleEntry(Property{&TargetElem::kElement, 0, PropertyValue::of(Target::Paged), Span::detached()}));
    const StyleChain library_styles(library->styles, nullptr);
    const StyleChain base = library_styles.chain(paged);
    Engine engine{Tracked<World>(world), library, Tracked<Introspector>(empty_introspector()),
                  Tracked<Traced>(traced), TrackedSink(sink), Route()};
    Arenas arenas;
    Walk{engine, arenas, result}.visit(content, base);
    print_diagnostics(result.text, sink.warnings);
    print_diagnostics(result.text, sink.delayed);
    if (!sink.delayed.empty()) result.ok = false;
    return result;
}

} // namespace glyve
