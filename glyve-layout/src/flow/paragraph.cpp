/*
 * Lays one paragraph out into a fragment of lines, through a memo cache. The plain arguments are
 * hashed into a key and the tracked ones travel beside it as handles; on a miss the body realizes
 * the paragraph's content into pairs and passes them to inline layout, with the settings resolved
 * from the element and the style chain. The inline layout function is read from process-wide
 * atomics that take no part in the key.
 */
#include "glyve-layout/src/flow/paragraph.hpp"

#include <atomic>

#include "glyve-layout/src/flow/layout.hpp"
#include "glyve-layout/src/inline/layout_inline.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-realize/src/arenas.hpp"

namespace glyve {

ParConfigBase paragraph_settings(const Content& par, const StyleChain& styles) {
    const ParElem::Fields& fields = content_fields<ParElem>(par);
    ParConfigBase base;
    // Tests whether the field is set, not its value: an explicit false still wins over a chain
    // that says true.
    base.justify = fields.justify ? *fields.justify : par_justify_in(styles);
    base.linebreaks = fields.linebreaks ? *fields.linebreaks : par_linebreaks_in(styles);
    base.first_line_indent = par_first_line_indent_of(par, styles);
    base.hanging_indent =
        resolve_length(styles, fields.hanging_indent ? *fields.hanging_indent : par_hanging_indent_in(styles));
    return base;
}

namespace {

// Null means no override; `inline_layout_fns` then puts in the real function.
std::atomic<decltype(&layout_inline)> g_inline_par{nullptr};
std::atomic<decltype(&layout_inline_entry)> g_inline_entry{nullptr};

} // namespace

void set_inline_layout_for_testing(InlineLayoutFns fns) {
    g_inline_par.store(fns.par, std::memory_order_release);
    g_inline_entry.store(fns.entry, std::memory_order_release);
}

InlineLayoutFns inline_layout_fns() noexcept {
    // Each entry falls back by itself, so swapping only `par` leaves the real `entry` in place.
    InlineLayoutFns fns{g_inline_par.load(std::memory_order_acquire), g_inline_entry.load(std::memory_order_acquire)};
    if (!fns.par) fns.par = &layout_inline;
    if (!fns.entry) fns.entry = &layout_inline_entry;
    return fns;
}

namespace {

SourceResult<Fragment> layout_paragraph_body(const memo::Handles& h, const Content& par, LibraryRef library,
                                             StyleChain styles, Size base, bool expand, ParPosition position) {
    // Locator and engine are built from `h`, the handles the memo passes in, not from those
    // `layout_paragraph` was called with.
    SplitLocator locator(locator_linked(h.locator));
    Engine engine{h.world, library, h.introspector, h.traced, h.sink, route_extend(h.route)};
    const RealizeRoutine realize = engine.routines().realize;
    if (!realize) return err(hinted_error_at(par.span(), hinted_from_message("realize: not available yet")));
    RealizeKind kind = RealizeKind::paragraph();
    // Declared before `pairs`, so it is destroyed after them and lives through the inline layout
    // call.
    Arenas arenas;
    SourceResult<std::vector<Pair>> pairs =
        realize(kind, engine, locator, arenas, content_fields<ParElem>(par).body, styles);
    // The error is the memoized result like any other: the same call again gets it back without
    // another realization.
    if (!pairs) return err(std::move(pairs).error());
    return inline_layout_fns().par(engine, *pairs, locator, styles, base, expand, position,
                                   paragraph_settings(par, styles));
}

} // namespace

namespace {

memo::Cache<SourceResult<Fragment>>& paragraph_cache() {
    // Allocated once and never freed, so the cache stays usable while other statics are destroyed
    // at exit.
    static auto* cache = new memo::Cache<SourceResult<Fragment>>("layout paragraph");
    return *cache;
}

} // namespace

// Every plain argument that can change the lines has to be hashed here, or two different layouts
// would share an entry. Bases of 200 by 300 and 200 by 301 give different keys.
Hash128 layout_paragraph_key(const Content& par, LibraryRef library, StyleChain styles, Size base, bool expand,
                             ParPosition position) {
    Sip13Hasher128 key;
    key.write_hash128(content_data_hash(par));
    key.write_hash128(library.hash());
    style_chain_hash(styles, key);
    key.write_f64(base.width.to_raw());
    key.write_f64(base.height.to_raw());
    key.write_bool(expand);
    key.write_u8(static_cast<uint8_t>(position));
    return key.finish128();
}

bool layout_paragraph_kept(Hash128 key) { return paragraph_cache().holds(key); }

SourceResult<Fragment> layout_paragraph(const Content& par, LibraryRef library, Tracked<World> world,
                                        Tracked<Introspector> introspector, Tracked<Traced> traced,
                                        TrackedSink sink, Tracked<Route> route, Tracked<Locator> locator,
                                        StyleChain styles, Size base, bool expand, ParPosition position,
                                        std::optional<Hash128> key) {
    // A key passed in is used unchecked.
    if (!key) key = layout_paragraph_key(par, library, styles, base, expand, position);
    memo::Handles handles;
    handles.world = world;
    handles.introspector = introspector;
    handles.traced = traced;
    handles.route = route;
    handles.sink = sink;
    handles.locator = locator;
    return memo::memoized(
        paragraph_cache(), *key, handles,
        [&](const memo::Handles& h) { return layout_paragraph_body(h, par, library, styles, base, expand, position); },
        &layout_result_weight);
}

} // namespace glyve
