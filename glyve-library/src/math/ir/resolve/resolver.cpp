#include "glyve-library/src/math/ir/resolve/resolver.hpp"

#include <iterator>
#include <mutex>
#include <unordered_map>

#include "glyve-library/src/foundations/accent.hpp"
#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/foundations/symbol_elem.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-html/src/placeholders.hpp"
#include "glyve-library/src/introspection/tag_elem.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/layout/place.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/math/attach.hpp"
#include "glyve-library/src/math/edge_styles.hpp"
#include "glyve-library/src/math/ir/resolve/accent.hpp"
#include "glyve-library/src/math/ir/resolve/attach.hpp"
#include "glyve-library/src/math/ir/resolve/decoration.hpp"
#include "glyve-library/src/math/ir/resolve/fraction.hpp"
#include "glyve-library/src/math/ir/resolve/lr.hpp"
#include "glyve-library/src/math/ir/resolve/matrix.hpp"
#include "glyve-library/src/math/ir/resolve/modifiers.hpp"
#include "glyve-library/src/math/lr.hpp"
#include "glyve-library/src/math/markup_elems.hpp"
#include "glyve-library/src/math/op_class.hpp"
#include "glyve-library/src/math/cancel.hpp"
#include "glyve-library/src/math/matrix.hpp"
#include "glyve-library/src/math/stretch.hpp"
#include "glyve-library/src/math/underover.hpp"
#include "glyve-library/src/text/markup_elems.hpp"
#include "glyve-notation/src/alphabet.hpp"
#include "glyve-syntax/src/lexer.hpp"
#include "glyve-utils/src/stack.hpp"
#include "glyve-utils/src/unicode.hpp"
#include "glyve/src/routines.hpp"

namespace glyve {

using Done = SourceResult<std::monostate>;

StyleChain MathResolver::extend(const StyleChain& outer, const Styles& list) {
    return StyleChain(list, arenas.bump.make<StyleChain>(outer));
}

StyleChain MathResolver::extend(const StyleChain& outer, Style style) {
    Styles& list = arenas.styles.emplace_back();
    list.push_back(StyleEntry(std::move(style)));
    return extend(outer, list);
}

std::vector<MathPiece> math_take_pieces(MathResolver& r, std::size_t mark) {
    std::vector<MathPiece> pieces(std::make_move_iterator(r.working.begin() + static_cast<std::ptrdiff_t>(mark)),
                                  std::make_move_iterator(r.working.end()));
    r.working.erase(r.working.begin() + static_cast<std::ptrdiff_t>(mark), r.working.end());
    return pieces;
}

Locator locator_next_for_span(SplitLocator& locator, Span span) {
    Sip13Hasher128 h;
    h.write_u64(span.raw());
    return locator.child(h.finish128());
}

bool math_is_default_ignorable(char32_t c) noexcept { return is_default_ignorable(c); }

namespace {

void push(MathResolver& r, MathItem item) { r.working.emplace_back(std::move(item)); }

struct Alphabet {
    std::optional<MathVariant> variant;
    bool bold = false;
    std::optional<bool> italic; // none: auto
};

Alphabet alphabet_in(const StyleChain& chain, bool upright_by_default) {
    Alphabet a;
    a.variant = equation_variant_in(chain);
    a.bold = equation_bold_in(chain);
    const Smart<bool> italic = equation_italic_in(chain);
    if (italic.is_custom()) a.italic = italic.get();
    else if (upright_by_default) a.italic = false;
    return a;
}

void append_styled(Str& out, char32_t c, const Alphabet& a) {
    const StyledChars styled = to_math_alphanumeric(c, math_variant_of(c, a.variant, a.bold, a.italic));
    char buf[4];
    for (uint8_t i = 0; i < styled.len; ++i) out.append(std::string_view(buf, encode_utf8(styled.cp[i], buf)));
}

Str styled_text(std::string_view text, const Alphabet& a) {
    Str out;
    for (std::size_t pos = 0; pos < text.size();) append_styled(out, decode_utf8(text, pos), a);
    return out;
}

bool is_integral(char32_t c) noexcept { return (c >= 0x222B && c <= 0x2233) || (c >= 0x2A0B && c <= 0x2A1C); }

bool is_number(std::string_view text) noexcept {
    std::size_t digits = 0, points = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.') ++points;
        else return false;
    }
    return digits > 0 && points <= 1;
}

Done resolve_symbol(MathResolver& r, const Content& elem, StyleChain chain) {
    const std::string_view text = content_fields<SymbolElem>(elem).text.view();
    std::optional<std::pair<std::size_t, std::size_t>> cluster;
    for_each_grapheme(text, GraphemeOrder::Forward, [&](std::size_t start, std::size_t end) {
        if (cluster) return;
        for (std::size_t pos = start; pos < end;) {
            if (!math_is_default_ignorable(decode_utf8(text, pos))) {
                cluster.emplace(start, end);
                return;
            }
        }
    });
    if (!cluster) return std::monostate{};
    const Str styled = styled_text(text.substr(cluster->first, cluster->second - cluster->first),
                                   alphabet_in(chain, false));
    std::size_t pos = 0;
    const char32_t first = decode_utf8(styled.view(), pos);
    const std::optional<MathClass> cls = math_class(first);
    MathHeader header = math_header_new(chain, math_class_byte(cls), elem.span());
    if (cls == MathClass::Relation) header.limits = Limits::Always;
    else if (cls == MathClass::Large) header.limits = is_integral(first) ? Limits::Never : Limits::Display;
    GlyphPayload glyph{styled, std::nullopt, std::nullopt, std::nullopt, cls.value_or(MathClass::Normal)};
    if (header.size == MathSize::Display && cls == MathClass::Large) glyph.vertical = display_operator_request();
    push(r, math_component(header, std::move(glyph), chain));
    return std::monostate{};
}

Done resolve_space(MathResolver& r, const Content&, StyleChain) {
    push(r, MathItem(MathSpace{}));
    return std::monostate{};
}

Done resolve_text(MathResolver& r, const Content& elem, StyleChain chain) {
    const std::string_view text = content_fields<TextElem>(elem).text.view();
    const StyleChain text_chain = r.extend(chain, math_text_edge_styles());
    std::vector<std::string_view> lines = split_newlines(text);
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.size() == 1) {
        push(r, resolve_text_run(r, lines[0], elem.span(), chain, text_chain));
        return std::monostate{};
    }
    RowsPayload rows;
    rows.axis_centered = true;
    for (std::string_view line : lines) {
        MathItemList row;
        row.push_back(resolve_text_run(r, line, elem.span(), chain, text_chain));
        rows.rows.push_back(std::move(row));
    }
    push(r, math_component(math_header_new(chain, kMathClassNone, Span::detached()), std::move(rows), chain));
    return std::monostate{};
}

Done resolve_op(MathResolver& r, const Content& elem, StyleChain chain) {
    const OpElem::Fields& f = content_fields<OpElem>(elem);
    MathItem item = TRY(resolve_item(r, f.text, chain));
    if (MathComponent* c = item.component()) {
        const bool limits = f.limits ? *f.limits : style_get<bool>(chain, OpElem::kElement, 1, false);
        c->header.math_class = math_class_byte(MathClass::Large);
        c->header.limits = limits ? Limits::Display : Limits::Never;
    }
    push(r, std::move(item));
    return std::monostate{};
}

Done resolve_h(MathResolver& r, const Content& elem, StyleChain chain) {
    const HElem::Fields& f = content_fields<HElem>(elem);
    if (f.amount.kind != Spacing::Kind::Rel || f.amount.rel.rel.get() != 0.0) return std::monostate{};
    const bool weak = f.weak ? *f.weak : style_get<bool>(chain, HElem::kElement, 1, false);
    push(r, MathItem(MathSpacing{f.amount.rel.abs, resolve_text_size(chain), weak}));
    return std::monostate{};
}

Done resolve_overline(MathResolver& r, const Content& elem, StyleChain chain) {
    const StyleChain cramped = r.extend(chain, equation_style_property(kEquationCrampedField, true));
    MathItem body = TRY(resolve_item(r, content_fields<MathOverlineElem>(elem).body, cramped));
    const MathHeader header = math_header_new(chain, math_class_from_item(body), elem.span());
    push(r, math_component(header, LinePayload{math_item_box(std::move(body)), false}, chain));
    return std::monostate{};
}

Done resolve_align_point(MathResolver& r, const Content&, StyleChain) {
    r.working.emplace_back(MathAlignPoint{});
    return std::monostate{};
}

Done resolve_linebreak(MathResolver& r, const Content&, StyleChain) {
    r.working.emplace_back(MathLinebreak{});
    return std::monostate{};
}

Done resolve_primes(MathResolver& r, const Content& elem, StyleChain chain) {
    static constexpr char32_t kPrimes[] = {0x2032, 0x2033, 0x2034, 0x2057};
    const std::size_t count = content_fields<PrimesElem>(elem).count;
    if (count >= 1 && count <= 4) {
        const Content& symbol = r.arenas.content.emplace_back(symbol_content_from_char(kPrimes[count - 1]));
        r.arenas.content.back().set_span(elem.span());
        push(r, TRY(resolve_item(r, symbol, chain)));
        return std::monostate{};
    }
    const MathHeader header = math_header_new(chain, kMathClassNone, Span::detached());
    push(r, math_component(header, PrimesPayload{count}, chain));
    return std::monostate{};
}

Done resolve_tag(MathResolver& r, const Content& elem, StyleChain) {
    push(r, MathItem(MathTag{content_fields<TagElem>(elem).tag}));
    return std::monostate{};
}

Done resolve_class(MathResolver& r, const Content& elem, StyleChain chain) {
    const ClassElem::Fields& f = content_fields<ClassElem>(elem);
    MathItem item = TRY(resolve_item(r, f.body, chain));
    if (MathComponent* c = item.component()) {
        c->header.math_class = math_class_byte(f.class_);
        if (GlyphPayload* g = c->get<GlyphPayload>()) {
            g->math_class = f.class_;
            if (f.class_ == MathClass::Large && c->header.size == MathSize::Display &&
                (!g->vertical || !g->vertical->relative))
                g->vertical = display_operator_request();
        }
        c->header.limits = f.class_ == MathClass::Large      ? Limits::Display
                           : f.class_ == MathClass::Relation ? Limits::Always
                                                             : Limits::Never;
    }
    push(r, std::move(item));
    return std::monostate{};
}

Done resolve_box(MathResolver& r, const Content& elem, StyleChain chain) {
    MathHeader header = math_header_new(chain, kMathClassNone, elem.span());
    header.spaced = true;
    push(r, math_component(header, BoxPayload{locator_next_for_span(r.locator, elem.span()), elem}, chain));
    return std::monostate{};
}

Done resolve_other(MathResolver& r, const Content& elem, StyleChain chain) {
    MathMlQuery mathml = math_mathml_query(r.engine, elem, chain);
    if (mathml.is_mathml) return resolve_mathml_element(r, elem, std::move(mathml.inner), chain);
    MathHeader header = math_header_new(chain, kMathClassNone, elem.span());
    header.spaced = true;
    header.ignorant = content_is<PlaceElem>(elem);
    push(r, math_component(header, ExternalPayload{locator_next_for_span(r.locator, elem.span()), elem}, chain));
    return std::monostate{};
}

using Resolve = Done (*)(MathResolver&, const Content&, StyleChain);

const std::unordered_map<const Element*, Resolve>& dispatch_table() {
    static std::once_flag once;
    static const std::unordered_map<const Element*, Resolve>* table = nullptr;
    std::call_once(once, [] {
        auto* t = new std::unordered_map<const Element*, Resolve>{
            {&SymbolElem::kElement, resolve_symbol},
            {&SpaceElem::kElement, resolve_space},
            {&TextElem::kElement, resolve_text},
            {&OpElem::kElement, resolve_op},
            {&HElem::kElement, resolve_h},
            {&MathOverlineElem::kElement, resolve_overline},
            {&AlignPointElem::kElement, resolve_align_point},
            {&PrimesElem::kElement, resolve_primes},
            {&TagElem::kElement, resolve_tag},
            {&ClassElem::kElement, resolve_class},
            {&LinebreakElem::kElement, resolve_linebreak},
            {&LimitsElem::kElement, resolve_limits},
            {&ScriptsElem::kElement, resolve_scripts},
            {&StretchElem::kElement, resolve_stretch},
            {&MidElem::kElement, resolve_mid},
            {&BoxElem::kElement, resolve_box},
            {&AttachElem::kElement, resolve_attach},
            {&LrElem::kElement, resolve_lr},
            {&FracElem::kElement, resolve_fraction},
            {&BinomElem::kElement, resolve_binom},
            {&RootElem::kElement, resolve_root},
            {&MatElem::kElement, resolve_matrix},
            {&VecElem::kElement, resolve_vector},
            {&CasesElem::kElement, resolve_cases},
            {&AccentElem::kElement, resolve_accent},
            {&MathUnderlineElem::kElement, resolve_underline},
            {&CancelElem::kElement, resolve_cancel},
        };
        for (const Element* annotated : math_annotation_elements()) t->emplace(annotated, resolve_annotation);
        table = t;
    });
    return *table;
}


MathItem finish(std::vector<MathPiece> pieces, const StyleChain& styles) {
    ProcessedItems done = process_items(std::move(pieces), Breaks::Allowed);
    const MathHeader header = math_header_new(styles, kMathClassNone, Span::detached());
    if (done.breaks > 0) {
        RowsPayload rows;
        std::vector<MathPiece> row;
        std::size_t widest = 0;
        auto end_row = [&] {
            rows.rows.push_back(split_segments(std::move(row), styles));
            widest = std::max(widest, rows.rows.back().size());
            row.clear();
        };
        for (MathPiece& piece : done.items) {
            if (std::holds_alternative<MathLinebreak>(piece)) end_row();
            else row.push_back(std::move(piece));
        }
        end_row();
        for (MathItemList& r : rows.rows) {
            while (r.size() < widest) r.push_back(math_empty_group(styles));
        }
        return math_component(header, std::move(rows), styles);
    }
    MathItemList items;
    for (MathPiece& piece : done.items) {
        if (MathItem* item = std::get_if<MathItem>(&piece)) items.push_back(std::move(*item));
    }
    if (items.size() == 1) return std::move(items[0]);
    return math_component(header, GroupPayload{std::move(items)}, styles);
}

} // namespace

MathItem resolve_text_run(MathResolver& r, std::string_view text, Span span, const StyleChain& chain,
                          const StyleChain& text_chain) {
    const Str styled = styled_text(text, alphabet_in(chain, true));
    if (is_number(text)) {
        return math_component(math_header_new(chain, kMathClassNone, span), NumberPayload{styled}, chain);
    }
    MathHeader header = math_header_new(text_chain, math_class_byte(MathClass::Alphabetic), span);
    header.spaced = true;
    return math_component(header, TextPayload{locator_next_for_span(r.locator, span), span, styled}, text_chain);
}

namespace {

// The MathML element names (MathML Core and the presentation elements).
bool is_mathml_tag(std::string_view tag) noexcept {
    static constexpr std::string_view kTags[] = {
        "annotation", "annotation-xml", "maction", "math",     "menclose",  "merror",      "mfrac",  "mi",
        "mmultiscripts", "mn",          "mo",      "mover",    "mpadded",   "mphantom",    "mprescripts", "mroot",
        "mrow",       "ms",             "mspace",  "msqrt",    "mstyle",    "msub",        "msubsup", "msup",
        "mtable",     "mtd",            "mtext",   "mtr",      "munder",    "munderover",  "none",   "semantics",
    };
    for (std::string_view t : kTags) {
        if (t == tag) return true;
    }
    return false;
}

} // namespace

MathMlQuery math_mathml_query(const Engine& engine, const Content& content, StyleChain styles) {
    // Routine 7 answers a style value for the HTML elements of its tag set;
    // of those, the ones with a MathML tag are MathML elements, and a value
    // that is content is the element's inner content. Without the HTML
    // target (no routine) nothing is.
    const HtmlElemTagInSetRoutine routine = engine.routines().html_elem_tag_in_set;
    if (!routine || !content_is<HtmlElem>(content) || !is_mathml_tag(content_fields<HtmlElem>(content).tag.view()))
        return {};
    const PropertyValue* answer = routine(content, styles);
    if (!answer) return {};
    MathMlQuery q;
    q.is_mathml = true;
    if (const Content* inner = answer->get_if<Content>()) q.inner = *inner;
    return q;
}

Done resolve_content(MathResolver& r, const Content& content, StyleChain styles) {
    const RealizeRoutine realize = r.engine.routines().realize;
    if (!realize) return err(Diagnostics{SourceDiagnostic::error(content.span(), Str("realize: not available yet"))});
    RealizeKind kind = RealizeKind::math();
    const std::vector<Pair> pairs = TRY(realize(kind, r.engine, r.locator, r.arenas, content, styles));
    const auto& table = dispatch_table();
    for (const Pair& pair : pairs) {
        const auto it = table.find(pair.content->elem_ptr());
        const Resolve fn = it == table.end() ? resolve_other : it->second;
        TRY(fn(r, *pair.content, pair.styles));
    }
    return std::monostate{};
}

SourceResult<MathItem> resolve_item(MathResolver& r, const Content& content, StyleChain styles) {
    return grow_stack([&]() -> SourceResult<MathItem> {
        const std::size_t mark = r.working.size();
        Done done = resolve_content(r, content, styles);
        if (!done) {
            math_take_pieces(r, mark);
            return err(std::move(done.error()));
        }
        if (r.working.size() == mark + 1 && std::holds_alternative<MathItem>(r.working.back())) {
            MathItem item = std::move(std::get<MathItem>(r.working.back()));
            r.working.pop_back();
            return item;
        }
        return finish(math_take_pieces(r, mark), styles);
    });
}

SourceResult<MathItem> math_ir_resolve_equation(const Content& equation, Engine& engine, const Locator& locator,
                                                StyleChain styles, Arenas& arenas) {
    MathResolver r(engine, locator, arenas);
    return resolve_item(r, content_fields<EquationElem>(equation).body, styles);
}

} // namespace glyve
