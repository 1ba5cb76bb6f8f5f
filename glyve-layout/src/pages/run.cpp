#include "glyve-layout/src/pages/run.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <limits>
#include <utility>

#include "glyve-layout/src/flow/flow.hpp"
#include "glyve-layout/src/flow/layout.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/tag_elem.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/child_frames.hpp"
#include "glyve-library/src/layout/columns.hpp"
#include "glyve-library/src/layout/dir.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/layout/margin.hpp"
#include "glyve-library/src/layout/terms.hpp"
#include "glyve-pdf/src/placeholders.hpp"
#include "glyve/src/engine_memo.hpp"
#include "glyve-utils/src/parallel.hpp"

namespace glyve {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// 25 mm, the default margin of a 210 mm wide page.
constexpr double kDefaultMarginRaw = 9000.0;

enum class PageField : uint8_t {
    Width = 1,
    Height = 2,
    Flipped = 3,
    Margin = 4,
    Bleed = 5,
    Binding = 6,
    Columns = 7,
    Fill = 8,
    Numbering = 9,
    Supplement = 10,
    NumberAlign = 11,
    Header = 12,
    HeaderAscent = 13,
    Footer = 14,
    FooterDescent = 15,
    Background = 16,
    Foreground = 17,
};

template <class T>
T page_get(const StyleChain& styles, PageField field, const T& fallback) {
    return style_get(styles, PageElem::kElement, static_cast<uint8_t>(field), fallback);
}

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

double page_size_side(const StyleChain& styles, PageField field, double mm) {
    const PageSize size = page_get(styles, field, PageSize::custom(Length{Abs::from_raw(mm * 360.0), Em::zero()}));
    if (size.is_auto()) return kInf;
    return resolve_length(styles, size.get()).to_raw();
}

// A relative length made absolute against `base`; a ratio of an infinite
// side contributes nothing, so the result is always finite.
double page_rel_against(const StyleChain& styles, const Rel& rel, double base) {
    const double ratio = rel.rel.value.get() * base;
    const double abs = resolve_length(styles, rel.abs).to_raw();
    return (std::isfinite(ratio) ? ratio : 0.0) + finite_or_zero(abs);
}

// The part of a chain shared by every non-tag child; the initial chain
// when there is none. Children realized in kept stretches hold copies of
// the lists the others hold: equal lists count as shared.
StyleChain page_trunk(std::span<const Pair> children, StyleChain initial) {
    std::optional<StyleChain> trunk;
    for (const Pair& pair : children) {
        if (content_is<TagElem>(*pair.content)) continue;
        if (!trunk) {
            trunk = pair.styles;
            continue;
        }
        const std::size_t shared = style_chain_alike_prefix(*trunk, pair.styles);
        std::size_t links = 0;
        for (const StyleChain* l = &*trunk; l; l = l->outer) ++links;
        if (shared == 0) {
            trunk = StyleChain();
            continue;
        }
        const StyleChain* cut = &*trunk;
        for (std::size_t i = 0; i + shared < links; ++i) cut = cut->outer;
        trunk = *cut;
    }
    return trunk ? *trunk : initial;
}

Hash128 entry_hash(const StyleEntry& e) { return style_entry_hash(e); }

Styles page_wide_styles(std::span<const Pair> children, StyleChain initial) {
    const Styles trunk = styles_from_chain(page_trunk(children, initial), 0);
    const Styles outer = styles_from_chain(initial, 0);
    std::size_t shared = 0;
    while (shared < trunk.size() && shared < outer.size() && entry_hash(trunk[shared]) == entry_hash(outer[shared]))
        ++shared;
    Styles out;
    for (std::size_t i = 0; i < trunk.size(); ++i) {
        const Style& style = trunk[i].style;
        if (style.kind() == StyleKind::Property) {
            const Property& p = style.property();
            if (p.outside && (i < shared || p.liftable)) out.push_back(trunk[i]);
        } else if (style.kind() == StyleKind::Recipe) {
            if (style.recipe().outside) out.push_back(trunk[i]);
        }
    }
    return out;
}

Content page_wrap_artifact(Content body, ArtifactKind kind) {
    return content_new<ArtifactElem>({std::optional<ArtifactKind>(kind), std::move(body)});
}

Property page_align_property(Alignment align) {
    return Property{&AlignElem::kElement, kAlignAlignmentField, PropertyValue::of(align), Span::detached()};
}

// Whether the number shows the final count too: a function, or a pattern
// with two counting symbols or more.
bool page_number_both(const Numbering& numbering) {
    return !numbering.is_pattern() || numbering.pattern().pieces.size() >= 2;
}

// Pages a run has before its marginals are laid out side by side: fewer
// do not pay for waking the pool.
constexpr std::size_t kMarginalPagesApart = 16;
// Pages a task lays out the marginals of, in order.
constexpr std::size_t kMarginalStretch = 8;

// A marginal's content under its alignment.
std::optional<Content> page_marginal_aligned(const std::optional<Content>& content, Alignment align) {
    if (!content) return std::nullopt;
    return content_styled(*content, page_align_property(align));
}

// An aligned marginal laid out with the child locator taken for it.
SourceResult<std::optional<Frame>> layout_page_marginal_at(Engine& engine, const std::optional<Locator>& child,
                                                           StyleChain styles, const std::optional<Content>& aligned,
                                                           Size size) {
    if (!aligned) return std::optional<Frame>();
    Locator locator = *child;
    Frame frame = TRY(layout_frame(engine, *aligned, locator, styles, LayoutRegion{size, Axes<bool>{true, true}}));
    return std::optional<Frame>(std::move(frame));
}

struct PageRunBody {
    LibraryRef library;
    std::span<const Pair> children;
    // The children's count, contents and chains, hashed once for both keys.
    Hash128 children_hash;
    StyleChain initial;
};

// What a run's body flow is weighed at: the pages' item lists, not what
// their items share. Their text shares its glyphs with the lines' cached
// layouts, so walking every item to weigh it (on the calling thread, after
// every edit) mostly counted bytes that other entries hold.
std::size_t page_flow_weight(const SourceResult<Fragment>& result) noexcept {
    if (!result) return result.error().size() * sizeof(SourceDiagnostic);
    std::size_t bytes = result->capacity() * sizeof(Frame);
    for (const Frame& frame : *result) bytes += frame_items(frame).size() * sizeof(PositionedItem);
    return bytes;
}

// The body flow of a run, memoised apart from the run: the marginals of a
// run's second pass read the page counts of its first, so the run itself
// misses, but its body flow is found here whenever it asked nothing whose
// answer changed. The flow takes its children locators from a split of its
// own over the run's locator; the run's marginals ask theirs under span
// keys, which never meet the flow's unit key, so both get the same
// locations as from one shared split.
SourceResult<Fragment> layout_page_flow(Engine& engine, Tracked<Locator> locator, const PageRunBody& run,
                                        StyleChain styles, const Regions& regions, uint64_t columns, RelAbs gutter) {
    static auto* cache = new memo::Cache<SourceResult<Fragment>>("layout page flow");
    Sip13Hasher128 key;
    key.write_hash128(run.library.hash());
    key.write_hash128(run.children_hash);
    style_chain_hash(styles, key);
    flow_hash_regions(key, regions);
    key.write_u64(columns);
    key.write_f64(gutter.rel.get());
    key.write_f64(gutter.abs.to_raw());
    memo::Handles handles = engine_memo_handles(engine);
    handles.locator = locator;
    return memo::memoized(
        *cache, key.finish128(), handles,
        [&](const memo::Handles& h) {
            // No nesting of its own: the flow sees the run's depth.
            Engine flow{h.world, run.library, h.introspector, h.traced, h.sink, route_unnested(h.route)};
            SplitLocator split(locator_linked(h.locator));
            return layout_flow(flow, run.children, split, styles, regions, columns, gutter, FlowKind::Page);
        },
        &page_flow_weight);
}

// A page's marginals (header, footer, background, foreground).
struct PageMarginals {
    std::array<SourceResult<std::optional<Frame>>, 4> frames{std::optional<Frame>(), std::optional<Frame>(),
                                                             std::optional<Frame>(), std::optional<Frame>()};
};

// What a run's marginals are laid out from: the marginals as the page
// settings give them and as each is aligned, the body frames they go
// around, and the page's margins, bleed, ascent and descent.
struct RunMarginals {
    LibraryRef library;
    StyleChain styles;
    std::array<std::optional<Content>, 4> raw;
    std::array<std::optional<Content>, 4> aligned;
    const Fragment* body = nullptr;
    AbsSides margins;
    AbsSides bleed;
    double ascent = 0;
    double descent = 0;
};

std::size_t marginals_weight(const std::vector<PageMarginals>& pages) noexcept {
    std::size_t bytes = pages.capacity() * sizeof(PageMarginals);
    for (const PageMarginals& page : pages)
        for (const SourceResult<std::optional<Frame>>& frame : page.frames)
            if (frame && *frame) bytes += frame_items(**frame).size() * sizeof(PositionedItem);
    return bytes;
}

std::vector<PageMarginals> layout_run_marginals_body(const memo::Handles& h, const RunMarginals& in) {
    const Engine engine{h.world, in.library, h.introspector, h.traced, h.sink, route_unnested(h.route)};
    SplitLocator locator(locator_linked(h.locator));
    const Fragment& body = *in.body;
    // Their locators in page order (header, footer, background,
    // foreground), then the layouts, side by side for a long run. Most are
    // memo hits that differ in the page number alone and each replays a few
    // reads: a stretch of pages records them apart, onto a sink of its own,
    // and both join the caller's in page order once all are laid out, so
    // that the threads never queue at one recording. The reads every page
    // asks alike (the fonts) then join once a stretch, not once a page.
    std::vector<std::array<std::optional<Locator>, 4>> children(body.size());
    for (std::array<std::optional<Locator>, 4>& page : children)
        for (std::size_t k = 0; k < 4; ++k)
            if (in.raw[k]) page[k] = locator.child(child_span_key(in.raw[k]->span()));
    std::vector<PageMarginals> out(body.size());
    // Whether page i's marginals were all laid out.
    auto lay_out = [&](Engine& task, std::size_t i) {
        const Frame& frame = body[i];
        const double w = frame.size.width.to_raw();
        const double hgt = frame.size.height.to_raw();
        const Size full{Abs::from_raw(w + in.margins.left.to_raw() + in.margins.right.to_raw() +
                                      in.bleed.left.to_raw() + in.bleed.right.to_raw()),
                        Abs::from_raw(hgt + in.margins.top.to_raw() + in.margins.bottom.to_raw() +
                                      in.bleed.top.to_raw() + in.bleed.bottom.to_raw())};
        const Size sizes[4] = {Size{frame.size.width, Abs::from_raw(in.margins.top.to_raw() - in.ascent)},
                               Size{frame.size.width, Abs::from_raw(in.margins.bottom.to_raw() - in.descent)}, full,
                               full};
        for (std::size_t k = 0; k < 4; ++k) {
            out[i].frames[k] = layout_page_marginal_at(task, children[i][k], in.styles, in.aligned[k], sizes[k]);
            if (!out[i].frames[k]) return false;
        }
        return true;
    };
    const auto failed = [](const PageMarginals& page) {
        return std::any_of(page.frames.begin(), page.frames.end(), [](const auto& f) { return !f; });
    };
    // The pages of a stretch are laid out in order up to the first that
    // fails: the run stops there, as it would page by page.
    if (body.size() < kMarginalPagesApart) {
        Engine task{engine.world, engine.library, engine.introspector, engine.traced, engine.sink,
                    route_unnested(route_track(engine.route))};
        for (std::size_t i = 0; i < body.size(); ++i) {
            if (!lay_out(task, i)) {
                out.resize(i + 1);
                break;
            }
        }
        return out;
    }
    struct Stretch {
        std::unique_ptr<memo::Recording> reads = std::make_unique<memo::Recording>();
        Sink sink;
    };
    std::vector<Stretch> stretches =
        run_in_stretches(body.size(), kMarginalStretch, [&](std::size_t first, std::size_t end) {
            Stretch stretch;
            memo::Recording* reads = stretch.reads.get();
            Engine task{engine.world.with_recording(reads), engine.library, engine.introspector.with_recording(reads),
                        engine.traced.with_recording(reads), TrackedSink(stretch.sink),
                        route_unnested(route_track(engine.route))};
            for (std::size_t i = first; i < end;)
                if (!lay_out(task, i++)) break;
            return stretch;
        });
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (i % kMarginalStretch == 0) {
            Stretch& stretch = stretches[i / kMarginalStretch];
            memo::detail::replay_hit(*stretch.reads, h);
            memo::tracked_sink_join(h.sink, stretch.sink);
        }
        if (failed(out[i])) {
            out.resize(i + 1);
            break;
        }
    }
    return out;
}

// A run's marginals, memoised as a whole: a run misses whenever its body
// changed, and its second pass meets other page numbers than its first,
// but the marginals of each pass are those of the same pass of the last
// compile, laid out around frames of the same sizes. Taken as a whole, they
// are one lookup and one check of what they asked, where page by page they
// were a lookup each.
std::vector<PageMarginals> layout_run_marginals(Engine& engine, Tracked<Locator> locator, const RunMarginals& in) {
    static auto* cache = new memo::Cache<std::vector<PageMarginals>>("page run marginals");
    Sip13Hasher128 key;
    key.write_hash128(in.library.hash());
    for (const std::optional<Content>& aligned : in.aligned) {
        key.write_bool(aligned.has_value());
        if (aligned) key.write_hash128(content_data_hash(*aligned));
    }
    style_chain_hash(in.styles, key);
    key.write_len(in.body->size());
    for (const Frame& frame : *in.body) {
        key.write_f64(frame.size.width.to_raw());
        key.write_f64(frame.size.height.to_raw());
    }
    for (const AbsSides* sides : {&in.margins, &in.bleed}) {
        key.write_f64(sides->left.to_raw());
        key.write_f64(sides->top.to_raw());
        key.write_f64(sides->right.to_raw());
        key.write_f64(sides->bottom.to_raw());
    }
    key.write_f64(in.ascent);
    key.write_f64(in.descent);
    memo::Handles handles = engine_memo_handles(engine);
    handles.locator = locator;
    return memo::memoized(
        *cache, key.finish128(), handles, [&](const memo::Handles& h) { return layout_run_marginals_body(h, in); },
        &marginals_weight);
}

SourceResult<std::vector<LaidOutPage>> layout_page_run_body(const memo::Handles& h, const PageRunBody& run) {
    Engine engine{h.world, run.library, h.introspector, h.traced, h.sink, route_extend(h.route)};

    const Styles wide = page_wide_styles(run.children, run.initial);
    const StyleChain styles(wide, nullptr);

    double width = page_size_side(styles, PageField::Width, 210);
    double height = page_size_side(styles, PageField::Height, 297);
    if (page_get(styles, PageField::Flipped, false)) std::swap(width, height);

    const double min = std::min(width, height);
    const double default_margin = std::isfinite(min) ? min * 2.5 / 21.0 : kDefaultMarginRaw;

    const Smart<PageMargin> margin = style_get_folded(styles, PageElem::kElement,
                                                      static_cast<uint8_t>(PageField::Margin),
                                                      Smart<PageMargin>::auto_());
    auto margin_side = [&](const Smart<PageMargin>& m, auto member, double base) {
        if (m.is_auto()) return default_margin;
        const std::optional<Smart<Rel>>& side = m.get().sides.*member;
        if (!side || side->is_auto()) return default_margin;
        return page_rel_against(styles, side->get(), base);
    };
    using MarginSides = Sides<Smart<Rel>>;
    AbsSides margins{Abs::from_raw(margin_side(margin, &MarginSides::left, width)),
                     Abs::from_raw(margin_side(margin, &MarginSides::top, height)),
                     Abs::from_raw(margin_side(margin, &MarginSides::right, width)),
                     Abs::from_raw(margin_side(margin, &MarginSides::bottom, height))};
    const bool two_sided_margin = margin.is_custom() && margin.get().two_sided.value_or(false);

    const PageBleed bleed_setting = page_get(styles, PageField::Bleed, PageBleed{});
    auto bleed_side = [&](const std::optional<Rel>& side, double base) {
        return Abs::from_raw(side ? page_rel_against(styles, *side, base) : 0.0);
    };
    AbsSides bleed{bleed_side(bleed_setting.sides.left, width), bleed_side(bleed_setting.sides.top, height),
                   bleed_side(bleed_setting.sides.right, width), bleed_side(bleed_setting.sides.bottom, height)};
    const bool two_sided_bleed = bleed_setting.two_sided.value_or(false);

    const PageFill fill = page_get(styles, PageField::Fill, PageFill::auto_());
    const PageNumbering numbering = page_get(styles, PageField::Numbering, PageNumbering{});

    const PageMarginal supplement_setting = page_get(styles, PageField::Supplement, PageMarginal::auto_());
    Content supplement = content_empty_static();
    if (supplement_setting.is_auto()) supplement = text_content_new(Str(local_page_term(styles)));
    else if (supplement_setting.get()) supplement = *supplement_setting.get();

    const Smart<PageBinding> binding_setting =
        page_get(styles, PageField::Binding, Smart<PageBinding>::auto_());
    const PageBinding binding = binding_setting.is_custom() ? binding_setting.get()
                                : text_dir_in_chain(styles) == Dir::Ltr ? PageBinding::Left
                                                                        : PageBinding::Right;

    const NumberAlignment number_align = page_get(
        styles, PageField::NumberAlign, NumberAlignment{HAlignment::Center, OuterVAlignment::Bottom});
    std::optional<Content> number;
    if (numbering) {
        number = counter_display_new(CounterKey::page(), Smart<Numbering>::custom(*numbering),
                                     page_number_both(*numbering), Span::detached());
        if (number_align.x) number = content_styled(std::move(*number), page_align_property(Alignment::h(*number_align.x)));
    }
    const bool number_at_top = number_align.y == OuterVAlignment::Top;
    auto marginal_choice = [&](PageField field, bool auto_takes_number) -> std::optional<Content> {
        const PageMarginal m = page_get(styles, field, PageMarginal::auto_());
        if (m.is_custom()) return m.get();
        return auto_takes_number ? number : std::nullopt;
    };
    std::optional<Content> header = marginal_choice(PageField::Header, number_at_top);
    std::optional<Content> footer = marginal_choice(PageField::Footer, !number_at_top);
    std::optional<Content> background = page_get(styles, PageField::Background, PageLayer{});
    const std::optional<Content> foreground = page_get(styles, PageField::Foreground, PageLayer{});
    if (header) header = page_wrap_artifact(std::move(*header), ArtifactKind::Header);
    if (footer) footer = page_wrap_artifact(std::move(*footer), ArtifactKind::Footer);
    if (background) background = page_wrap_artifact(std::move(*background), ArtifactKind::Background);

    // An auto side stays infinite; only NaN counts as 0.
    auto area_side = [](double v) { return Abs::from_raw(std::isnan(v) ? 0.0 : v); };
    const Size area{area_side(width - margins.left.to_raw() - margins.right.to_raw()),
                    area_side(height - margins.top.to_raw() - margins.bottom.to_raw())};
    const Axes<bool> expand{std::isfinite(area.width.to_raw()), std::isfinite(area.height.to_raw())};
    const Regions regions{area, area.height, {}, area.height, expand};

    const uint64_t columns = page_get(styles, PageField::Columns, PageColumns{1}).value;
    const Rel gutter_setting =
        style_get(styles, ColumnsElem::kElement, 1, std::optional<Rel>{}).value_or(Rel{Ratio::of(0.04), Length{}});
    const RelAbs gutter{gutter_setting.rel, resolve_length(styles, gutter_setting.abs)};

    const Fragment body = TRY(layout_page_flow(engine, h.locator, run, styles, regions, columns, gutter));

    const Rel ascent_setting = page_get(styles, PageField::HeaderAscent, Rel{Ratio::of(0.3), Length{}});
    const Rel descent_setting = page_get(styles, PageField::FooterDescent, Rel{Ratio::of(0.3), Length{}});
    const double ascent = page_rel_against(styles, ascent_setting, margins.top.to_raw());
    const double descent = page_rel_against(styles, descent_setting, margins.bottom.to_raw());

    // Each marginal is styled once for the run: every page's layout of it
    // then hashes the same content, whose digest it keeps.
    const Alignment centred = Alignment::both(HAlignment::Center, VAlignment::Horizon);
    const RunMarginals input{run.library,
                             styles,
                             {header, footer, background, foreground},
                             {page_marginal_aligned(header, Alignment::v(VAlignment::Bottom)),
                              page_marginal_aligned(footer, Alignment::v(VAlignment::Top)),
                              page_marginal_aligned(background, centred), page_marginal_aligned(foreground, centred)},
                             &body,
                             margins,
                             bleed,
                             ascent,
                             descent};
    std::vector<PageMarginals> marginals = layout_run_marginals(engine, h.locator, input);

    std::vector<LaidOutPage> pages;
    pages.reserve(body.size());
    for (std::size_t i = 0; i < marginals.size(); ++i) {
        PageMarginals& m = marginals[i];
        LaidOutPage page;
        page.header = TRY(std::move(m.frames[0]));
        page.footer = TRY(std::move(m.frames[1]));
        page.background = TRY(std::move(m.frames[2]));
        page.foreground = TRY(std::move(m.frames[3]));
        page.inner = body[i];
        page.fill = fill;
        page.numbering = numbering;
        page.supplement = supplement;
        page.margin = margins;
        page.bleed = bleed;
        page.two_sided_margin = two_sided_margin;
        page.two_sided_bleed = two_sided_bleed;
        page.binding = binding;
        pages.push_back(std::move(page));
    }
    return pages;
}

// The digest of a run's children, a stretch of them a task: a long run's
// paragraphs and tags are thousands of elements to read, on the calling
// thread after every edit. The stretches are fixed in size, so the digest
// is the same on any number of threads.
Hash128 page_run_children_hash(std::span<const Pair> children) {
    constexpr std::size_t kStretch = 512;
    const auto stretch_hash = [&](std::size_t first, std::size_t end) {
        Sip13Hasher128 h;
        const StyleChain* last = nullptr;
        for (const Pair& pair : children.subspan(first, end - first)) {
            // A tag is new each pass and its hash wanted nowhere else: its
            // words go into the key as they are, without a digest of their own.
            if (content_is<TagElem>(*pair.content)) {
                h.write_u8(0xa7);
                tag_hash(content_fields<TagElem>(*pair.content).tag, h);
            } else {
                h.write_hash128(content_data_hash(*pair.content));
            }
            // A paragraph and its two tags share one chain: a repeat is a flag.
            const bool same = last && style_chain_same(*last, pair.styles);
            h.write_bool(same);
            if (!same) style_chain_hash(pair.styles, h);
            last = &pair.styles;
        }
        return h.finish128();
    };
    Sip13Hasher128 listed;
    listed.write_len(children.size());
    for (const Hash128& part : run_in_stretches(children.size(), kStretch, stretch_hash)) listed.write_hash128(part);
    return listed.finish128();
}

} // namespace

std::string_view local_page_term(const StyleChain& styles) {
    const Locale locale = style_get_lang_region(styles);
    return local_name_lookup(locale.lang, locale.region, "page");
}

SourceResult<std::optional<Frame>> layout_page_marginal(Engine& engine, SplitLocator& locator, StyleChain styles,
                                                        const std::optional<Content>& content, Alignment align,
                                                        Size size) {
    if (!content) return std::optional<Frame>();
    const std::optional<Locator> child = locator.child(child_span_key(content->span()));
    return layout_page_marginal_at(engine, child, styles, page_marginal_aligned(content, align), size);
}

SourceResult<std::vector<LaidOutPage>> layout_page_run(Engine& engine, std::span<const Pair> children,
                                                       const Locator& locator, StyleChain initial) {
    static auto* cache = new memo::Cache<SourceResult<std::vector<LaidOutPage>>>("layout page run");
    const PageRunBody run{engine.library, children, page_run_children_hash(children), initial};
    Sip13Hasher128 key;
    key.write_hash128(engine.library.hash());
    key.write_hash128(run.children_hash);
    style_chain_hash(initial, key);
    memo::Handles handles = engine_memo_handles(engine);
    handles.locator = Tracked<Locator>(locator);
    return memo::memoized(*cache, key.finish128(), handles,
                          [&](const memo::Handles& h) { return layout_page_run_body(h, run); });
}

} // namespace glyve
