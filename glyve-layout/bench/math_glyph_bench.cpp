// Math glyphs against their figures, on one core:
//   - 10,000 glyph items of a formula corpus (letters, digits, operators,
//     delimiters stretched to their content, large operators) laid out with
//     a warm memo: at most 5 ms;
//   - one vertical assembly of 40 parts ("(" at 10pt stretched to 209pt): at
//     most 2 us.
// Prints each median with its figure and exits non-zero when one is missed.
// `--smoke` runs a few rounds and checks nothing, so that the tests keep it
// building and running. Figures are taken from a Release configuration:
//   cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -B build-release &&
//   ninja -C build-release math_glyph_bench && build-release/bin/math_glyph_bench

#include <cstdio>
#include <string>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-layout/bench/inline_bench.hpp"
#include "glyve-layout/src/inline/testing/font_host.hpp"
#include "glyve-layout/src/math/fragment/glyph_item.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-library/src/foundations/testing/test_chain.hpp"
#include "glyve-library/src/text/font/family.hpp"

namespace glyve::math_glyph_bench {

using namespace glyve::bench;

struct CorpusGlyph {
    const char* text;
    MathClass cls;
    double vertical = 0; // a stretch to this many points when not 0
};

// The glyphs of a few formulas: (a/b) + sum_(i=0)^n x_i^2, integrals,
// brackets around fractions, relations.
const CorpusGlyph kCorpus[] = {
    {"(", MathClass::Opening, 24}, {"\U0001D44E", MathClass::Alphabetic}, {"/", MathClass::Binary},
    {"\U0001D44F", MathClass::Alphabetic}, {")", MathClass::Closing, 24}, {"+", MathClass::Vary},
    {"\u2211", MathClass::Large}, {"\U0001D456", MathClass::Alphabetic}, {"=", MathClass::Relation},
    {"0", MathClass::Normal}, {"\U0001D45B", MathClass::Alphabetic}, {"\U0001D465", MathClass::Alphabetic},
    {"2", MathClass::Normal}, {"\u222B", MathClass::Large}, {"[", MathClass::Opening, 40},
    {"\U0001D453", MathClass::Alphabetic}, {"]", MathClass::Closing, 40}, {"\u2264", MathClass::Relation},
    {"{", MathClass::Opening, 60}, {"\U0001D6FC", MathClass::Alphabetic}, {"}", MathClass::Closing, 60},
    {"\u2212", MathClass::Vary}, {"1", MathClass::Normal}, {"|", MathClass::Fence, 18},
};

VELMO_BENCH_PROGRAM(math_glyph_bench) {
    const auto [smoke, rounds, calls] = bench_mode(argc, argv);
    (void)calls;

    testing::FontHost host({std::string(GLYVE_STORED_FONTS) + "/NewCMMath-Regular.otf"});
    const testing::TestChain chain(
        {{text_prop(kTextFontField, FontList{{FontFamily{Str("new computer modern math"), std::nullopt}}}),
          text_prop(kTextSizeField, TextSize{Length{Abs::pt(10), Em::zero()}})}});
    const Font font = *host.world.font(0);

    std::vector<GlyphPayload> payloads;
    for (const CorpusGlyph& g : kCorpus) {
        GlyphPayload p;
        p.text = Str(g.text);
        p.math_class = g.cls;
        if (g.vertical != 0) {
            p.vertical = StretchRequest::plain(1.0, Abs::zero(), 0.1, true);
            p.vertical->length_a = Length{Abs::pt(g.vertical), Em::zero()};
        }
        payloads.push_back(std::move(p));
    }
    MathComponent item{MathHeader{}, MathPayload(GlyphPayload{}), chain.get()};
    constexpr std::size_t kItems = 10'000;
    auto lay_all = [&] {
        MathContext ctx{host.engine, LayoutRegion{}, {font}, {}};
        ctx.fragments.reserve(kItems);
        for (std::size_t i = 0; i < kItems; ++i) {
            const GlyphPayload& p = payloads[i % payloads.size()];
            item.header.math_class = math_class_byte(p.math_class);
            stretch_glyph_memoized(ctx, p, chain.get(), item);
        }
        return ctx.fragments.size();
    };
    keep(lay_all());
    const double items_ns = median_thread_ns_per_op(rounds, 1, [&](long n) {
        for (long i = 0; i < n; ++i) keep(lay_all());
    });

    std::optional<GlyphFragment> paren =
        glyph_fragment_new(host.engine, chain.get(), {}, "(", MathClass::Opening, MathSize::Text);
    Sink sink;
    auto assemble = [&] {
        GlyphFragment f = *paren;
        stretch_fragment(f, TrackedSink(sink), MathAxis::Vertical, Abs::pt(209), Abs::zero());
        return f.item.glyphs.size();
    };
    const std::size_t parts = assemble();
    const double assembly_ns = median_thread_ns_per_op(rounds, smoke ? 100 : 20'000, [&](long n) {
        for (long i = 0; i < n; ++i) keep(assemble());
    });

    const bool ok = print_figures({
        {"10,000 glyph items, warm memo", items_ns / 1e6, 5, "ms"},
        {"assembly of 40 parts", assembly_ns / 1e3, 2, "us"},
        {"parts in the assembly", static_cast<double>(parts), -1, ""},
    });
    return smoke || (ok && parts == 40) ? 0 : 1;
}

} // namespace glyve::math_glyph_bench
