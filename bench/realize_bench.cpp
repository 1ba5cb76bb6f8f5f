// Realization: the evaluation benchmark's 10,000-line document (paragraphs
// with strong, emphasized and raw text and links, labelled headings, list
// and enumeration items, code, equations), with ten set and show rules
// near its top, realized as a document: the figure is 100 ms on one core.
// The document is evaluated once beforehand; each round realizes it with a
// fresh locator and fresh arenas.
//
// Then the four reads shaping makes of every text run (families, variant,
// feature settings, language) through a chain of 8 links of 8 entries, a
// third of them text properties: 2 µs for the four together, without an
// allocation.
//
// Prints the medians, the pair count and the load of the run; exits
// non-zero when a median is above its figure or the reads allocate.
// `--smoke` runs one round and checks nothing.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "glyve-eval/src/eval.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/foundations/target.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-library/src/text/font_families.hpp"
#include "glyve-library/src/text/text_props.hpp"
#include "glyve-library/src/text/text_style.hpp"
#include "glyve-realize/src/realize.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"
#include "glyve/testing/memory_world.hpp"

using namespace glyve;

namespace {

std::string document(int lines) {
    std::string out = "#let total = 0\n#let scale(x, by: 2) = x * by + 1\n";
    int rules = 0;
    for (int i = 0; i * 20 < lines; ++i) {
        const std::string n = std::to_string(i);
        out += "= Section " + n + " <sec-" + n + ">\n";
        out += "Some *strong " + n + "* and _emph_ text with `raw " + n + "` and https://example.org/" + n + " here.\n";
        out += "- item " + n + "\n";
        out += "- item " + n + " again\n";
        out += "+ enum " + n + "\n";
        out += "#let v" + n + " = " + n + " * 2 + 1\n";
        out += "#for x in (1, 2, 3, v" + n + ") { total += x }\n";
        out += "#if v" + n + " > 10 [big] else [small]\n";
        out += "#let f" + n + "(x, y: " + n + ") = x + y * scale(x)\n";
        out += "A paragraph of plain words that runs on for a while " + n + ".\n";
        out += "Another line of the same paragraph with a label <p-" + n + ">.\n";
        if (rules < 10) {
            out += "#show heading: it => [#it #v" + n + "]\n";
            out += "#show \"word" + n + "\": \"term\"\n";
            rules += 2;
        } else {
            out += "More text in between " + n + ".\n\n";
        }
        out += "The sum $x^2 + y_" + n + " / 2$ and $a' = √b$ inline.\n";
        out += "$ x_(i = 0)^" + n + " (i + 1) / (2 i) $\n";
        out += "\n\n\n\n\n\n";
    }
    return out;
}

template <class T>
StyleEntry text_prop(uint8_t id, T value) {
    return StyleEntry(Property{&TextElem::kElement, id, PropertyValue::of(std::move(value)), Span::detached()});
}

// 8 links of 8 entries: the reads' own fields spread over the links, the
// rest other text fields (which the reads must skip).
std::vector<Styles> text_read_lists() {
    std::vector<Styles> lists(8);
    FontList fonts;
    fonts.families.push_back(FontFamily{Str("libertinus serif"), std::nullopt});
    FontFeatures features;
    features.items.push_back(FontFeature{FontTag{{'f', 'r', 'a', 'c'}}, 1});
    for (std::size_t l = 0; l < lists.size(); ++l) {
        Styles& list = lists[l];
        switch (l) {
        case 0: list.push_back(text_prop(kTextFontField, fonts)); break;
        case 1: list.push_back(text_prop(kTextWeightField, FontWeight{500})); break;
        case 2: list.push_back(text_prop(kTextWeightDeltaField, WeightDelta{300})); break;
        case 3: list.push_back(text_prop(kTextKerningField, false)); break;
        case 4: list.push_back(text_prop(kTextFeaturesField, features)); break;
        case 5: list.push_back(text_prop(kTextStylisticSetField, StylisticSets{1u << 2})); break;
        case 6: list.push_back(text_prop(kTextRegionField, std::optional<Region>(Region{{'G', 'B'}}))); break;
        default: list.push_back(text_prop(kTextItalicToggleField, ItalicToggle{true})); break;
        }
        list.push_back(text_prop(kTextSizeField, TextSize{Length{Abs::pt(10), Em::zero()}}));
        list.push_back(text_prop(kTextTrackingField, Length{}));
        while (list.size() < 8) list.push_back(text_prop(kTextOverhangField, true));
    }
    return lists;
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 1 : 9;
    testing::MemoryWorld world;
    world.set_file("/main.glv", document(10000));
    const Source source = world.source(world.main()).value();
    Sink eval_sink;
    const Traced traced;
    const Route root;
    SourceResult<Module> module = eval_source(Tracked<World>(world), world.library(), Tracked<Traced>(traced),
                                              TrackedSink(eval_sink), Tracked<Route>(root), source);
    if (!module) {
        std::fprintf(stderr, "evaluation failed: %s\n", module.error()[0].message.to_string().c_str());
        return 1;
    }
    const Content content = std::move(module).value().into_content();
    Styles paged;
    paged.push_back(StyleEntry(Property{&TargetElem::kElement, 0, PropertyValue::of(Target::Paged), Span::detached()}));
    const StyleChain base(paged, nullptr);

    std::vector<double> times;
    std::size_t pairs = 0;
    for (int r = 0; r < rounds; ++r) {
        memo::clear();
        Sink sink;
        Engine engine{Tracked<World>(world),   world.library(), Tracked<Introspector>(empty_introspector()),
                      Tracked<Traced>(traced), TrackedSink(sink), Route()};
        Arenas arenas;
        DocumentMeta meta;
        RealizeKind kind = RealizeKind::of_document(meta);
        SplitLocator locator(locator_root());
        const auto start = std::chrono::steady_clock::now();
        SourceResult<std::vector<Pair>> out = realize(kind, engine, locator, arenas, content, base);
        times.push_back(ms_since(start));
        if (!out) {
            std::fprintf(stderr, "realization failed: %s\n", out.error()[0].message.to_string().c_str());
            return 1;
        }
        pairs = out.value().size();
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("realize 10,000 lines, ten rules: %.2f ms median of %d (figure 100 ms), %zu pairs, load %.2f\n",
                median, rounds, pairs, load[0]);

    const std::vector<Styles> lists = text_read_lists();
    std::vector<StyleChain> links(lists.size());
    for (std::size_t l = 0; l < lists.size(); ++l) links[l] = StyleChain(lists[l], l ? &links[l - 1] : nullptr);
    const StyleChain& chain = links.back();
    if (font_fallback_lazy(chain).size() != 7 || resolve_text_props(chain).weight.value != 800 ||
        resolve_text_props_full(chain).size() != 3 || lang_from_str(chain).view() != "en-gb") {
        std::fprintf(stderr, "the text reads gave the wrong answers\n");
        return 2;
    }
    const long n = smoke ? 1000 : 200'000;
    std::size_t allocations = 0;
    const double reads_ns = bench::median(smoke ? 1 : 15, [&] {
        const testing::AllocationCount count;
        const double ns = bench::ns_of([&] {
            for (long i = 0; i < n; ++i) {
                bench::keep(font_fallback_lazy(chain));
                bench::keep(resolve_text_props(chain));
                bench::keep(resolve_text_props_full(chain));
                bench::keep(lang_from_str(chain));
            }
        });
        allocations += count.since();
        return ns / static_cast<double>(n);
    });
    const bool reads_met = bench::print_figures({{"four text reads, 8x8 chain", reads_ns, 2000, "ns"}});
    std::printf("allocations in the text reads: %zu\n", allocations);
    if (smoke) return 0;
    return median <= 100.0 && reads_met && allocations == 0 ? 0 : 1;
}
