// Markup and code bodies, and the markup nodes.
//
// `eval_markup` evaluates a body's expressions left to right into one piece
// of content; labels attach to the last piece before them that is not
// label-transparent (spaces, paragraph breaks, tags). `eval_code` joins the
// values of a code body. Both take the pending flow event out on entry and
// put it back on exit, so an event raised before the body survives it and
// one raised inside stops the body.
//
// Set and show rules style the rest of their body: the body evaluator
// evaluates the rest through the same cursor and styles it as one piece.

#include <algorithm>
#include <charconv>
#include <string>

#include "glyve-eval/src/eval.hpp"
#include "glyve-eval/src/eval_impl.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/parbreak.hpp"
#include "glyve-library/src/foundations/raw_elem.hpp"
#include "glyve-library/src/foundations/ops.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/placeholders.hpp"
#include "glyve-library/src/math/markup_elems.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve-library/src/text/markup_elems.hpp"

namespace glyve {

namespace {

bool is_statement(SyntaxKind kind) noexcept {
    switch (kind) {
    case SyntaxKind::LetBinding:
    case SyntaxKind::SetRule:
    case SyntaxKind::ShowRule:
    case SyntaxKind::ModuleImport:
    case SyntaxKind::ModuleInclude: return true;
    default: return false;
    }
}

} // namespace

const SyntaxNode* ExprCursor::next() noexcept {
    while (pos_ < children_.size()) {
        const SyntaxNode& child = children_[pos_++];
        if (markup_ && child.kind() == SyntaxKind::Space) {
            if (pos_ >= 2 && is_statement(children_[pos_ - 2].kind())) continue;
            return &child;
        }
        if (is_expr(child)) return &child;
    }
    return nullptr;
}

// ------------------------------------------------------------ shared pieces

const Content& shared_space() {
    static const Content c = content_new<SpaceElem>({});
    return c;
}
const Content& shared_linebreak() {
    static const Content c = content_new<LinebreakElem>({});
    return c;
}
const Content& shared_parbreak() {
    static const Content c = parbreak_shared();
    return c;
}
const Content& shared_align_point() {
    static const Content c = content_new<AlignPointElem>({});
    return c;
}

const SyntaxNode& child_of_kind(const SyntaxNode& node, SyntaxKind kind) {
    for (const SyntaxNode& child : node.children()) {
        if (child.kind() == kind) return child;
    }
    return empty_node(kind);
}

const SyntaxNode& last_child_of_kind(const SyntaxNode& node, SyntaxKind kind) {
    const auto children = node.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (it->kind() == kind) return *it;
    }
    return empty_node(kind);
}

const SyntaxNode& empty_node(SyntaxKind kind) {
    static const SyntaxNode markup = syntax_node_inner(SyntaxKind::Markup, CowVec<SyntaxNode>());
    static const SyntaxNode code = syntax_node_inner(SyntaxKind::Code, CowVec<SyntaxNode>());
    static const SyntaxNode math = syntax_node_inner(SyntaxKind::Math, CowVec<SyntaxNode>());
    switch (kind) {
    case SyntaxKind::Markup: return markup;
    case SyntaxKind::Code: return code;
    case SyntaxKind::Math: return math;
    default: return ast_default_expr();
    }
}

SourceResult<Value> not_available(const SyntaxNode& node) {
    return err(diagnostics_from_one(SourceDiagnostic::error(
        node.span(), Str(std::string(syntax_kind_name(node.kind())) + ": not available yet"))));
}

// ------------------------------------------------------------ bodies

namespace {

void attach_label(Vm& vm, ContentList& pieces, Label label, Span span) {
    const CapabilityId transparent = capability_id<LabelTransparent>();
    for (std::size_t i = pieces.size(); i-- > 0;) {
        if (element_can(pieces[i].elem(), transparent)) continue;
        Content& piece = pieces.mut_at(i);
        if (piece.header().label != 0) {
            SourceDiagnostic warning = SourceDiagnostic::warning(piece.span(), Str("content labelled multiple times"));
            diag_add_hint(warning, Str("only the last label is used, the rest are ignored"));
            memo::tracked_sink_warn(vm.engine.sink, std::move(warning));
        }
        content_set_label(piece, label);
        return;
    }
    memo::tracked_sink_warn(vm.engine.sink, SourceDiagnostic::warning(span, Str("label `" + repr_label(label).to_string() +
                                                                                "` is not attached to anything")));
}

// The elements whose presence makes discarded content lose an effect.
const Selector& discarded_update_selector() {
    static const Selector* selector = new Selector(Selector::or_(
        CowVec<Selector>{Selector::elem(StateUpdateElem::kElement), Selector::elem(CounterUpdateElem::kElement)}));
    return *selector;
}

// FIXME: selector matching: `content_find_first_match` replaces this walk
// once realization's matching lands; it follows sequences and styled
// children only, which is where markup puts updates.
bool contains_update(const Content& content) {
    const Selector& selector = discarded_update_selector();
    for (const Selector& s : selector.list()) {
        if (content.elem_ptr() == &s.element()) return true;
    }
    if (content_is<SequenceElem>(content)) {
        for (const Content& c : content_fields<SequenceElem>(content).children) {
            if (contains_update(c)) return true;
        }
    } else if (content_is<StyledElem>(content)) {
        return contains_update(content_fields<StyledElem>(content).child);
    }
    return false;
}

void warn_discarded(Vm& vm, const Value& output) {
    if (!vm.flow || vm.flow->kind != FlowEvent::Kind::Return || !vm.flow->value || vm.flow->conditional) return;
    if (!output.is(ValueKind::Content)) return;
    SourceDiagnostic warning =
        SourceDiagnostic::warning(vm.flow->span, Str("this return unconditionally discards the content before it"));
    diag_add_hint(warning, Str("try omitting the `return` to automatically join all values"));
    if (contains_update(output.content())) {
        diag_add_hint(warning, Str("state/counter updates are content that must end up in the document to have an effect"));
    }
    memo::tracked_sink_warn(vm.engine.sink, std::move(warning));
}

} // namespace

SourceResult<Value> eval_styled_rest(Vm& vm, const SyntaxNode& rule, ExprCursor& exprs, bool markup) {
    std::optional<Styles> styles;
    std::optional<Recipe> recipe;
    if (rule.kind() == SyntaxKind::SetRule) styles = TRY(eval_set_rule(vm, rule));
    else recipe = TRY(eval_show_rule(vm, rule));
    std::optional<Content> rest;
    if (markup) rest = TRY(eval_markup(vm, exprs));
    else rest = value_display(TRY(eval_code(vm, exprs)));
    Content tail = std::move(*rest);
    if (styles) return Value(content_styled_with_map(std::move(tail), std::move(*styles)));
    return Value(TRY(content_styled_with_recipe(vm.engine, vm.context, std::move(tail), std::move(*recipe))));
}

SourceResult<Content> eval_markup(Vm& vm, ExprCursor& exprs) {
    std::optional<FlowEvent> taken = std::exchange(vm.flow, std::nullopt);
    ContentList pieces;
    pieces.reserve(exprs.remaining());
    while (const SyntaxNode* expr = exprs.next()) {
        if (expr->kind() == SyntaxKind::Space) {
            pieces.push_back(shared_space().spanned_copy(expr->span()));
            continue;
        }
        if (expr->kind() == SyntaxKind::SetRule || expr->kind() == SyntaxKind::ShowRule) {
            pieces.push_back(TRY(eval_styled_rest(vm, *expr, exprs, true)).content());
            break;
        }
        Value value = TRY(eval_expr(vm, *expr));
        if (value.is(ValueKind::Label)) {
            attach_label(vm, pieces, value.label(), expr->span());
        } else {
            Content content = value_display(std::move(value));
            if (content.span().is_detached()) content.set_span(expr->span());
            pieces.push_back(std::move(content));
        }
        if (vm.flow) break;
    }
    if (taken) vm.flow = std::move(taken);
    return content_sequence(std::move(pieces));
}

SourceResult<Value> eval_code(Vm& vm, ExprCursor& exprs) {
    std::optional<FlowEvent> taken = std::exchange(vm.flow, std::nullopt);
    Value output;
    while (const SyntaxNode* expr = exprs.next()) {
        const bool rule = expr->kind() == SyntaxKind::SetRule || expr->kind() == SyntaxKind::ShowRule;
        Value value = rule ? TRY(eval_styled_rest(vm, *expr, exprs, false)) : TRY(eval_expr(vm, *expr));
        Result<Value, Str> joined = ops_join(std::move(output), std::move(value));
        if (!joined) {
            return err(diagnostics_from_one(SourceDiagnostic::error(expr->span(), std::move(joined).error())));
        }
        output = std::move(joined).value();
        if (vm.flow) {
            warn_discarded(vm, output);
            break;
        }
    }
    if (taken) vm.flow = std::move(taken);
    return output;
}

// ------------------------------------------------------------ markup nodes

Content eval_text(const SyntaxNode& node) { return text_elem_packed(Str(node.text())); }

Content eval_smart_quote(const SyntaxNode& node) {
    SmartQuoteElem::Fields f;
    f.double_ = node.text() == "\"";
    return content_new<SmartQuoteElem>(std::move(f));
}

SourceResult<Content> eval_strong(Vm& vm, const SyntaxNode& node) {
    ExprCursor body = ExprCursor::markup(child_of_kind(node, SyntaxKind::Markup));
    Content content = TRY(eval_markup(vm, body));
    return content_new<StrongElem>({std::nullopt, std::move(content)});
}

SourceResult<Content> eval_emph(Vm& vm, const SyntaxNode& node) {
    ExprCursor body = ExprCursor::markup(child_of_kind(node, SyntaxKind::Markup));
    Content content = TRY(eval_markup(vm, body));
    return content_new<EmphElem>({std::move(content)});
}

namespace {

bool has_line_break(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        switch (decode_utf8(text, pos)) {
        case U'\n':
        case U'\v':
        case U'\f':
        case U'\r':
        case U'\u0085':
        case U'\u2028':
        case U'\u2029': return true;
        default: break;
        }
    }
    return false;
}

} // namespace

// The lines are joined with line feeds into the element's one text.
Content eval_raw(const SyntaxNode& node) {
    RawElem::Fields f;
    bool block = false;
    bool delim_seen = false;
    bool first_line = true;
    for (const SyntaxNode& child : node.children()) {
        switch (child.kind()) {
        case SyntaxKind::Text:
            if (!first_line) f.text += "\n";
            f.text += child.text();
            first_line = false;
            break;
        case SyntaxKind::RawDelim:
            if (!delim_seen) {
                delim_seen = true;
                block = child.text().size() >= 3;
            }
            break;
        case SyntaxKind::RawLang:
            if (!f.lang) f.lang = RawLang(Str(child.text()));
            break;
        default: break;
        }
    }
    if (block) {
        block = std::any_of(node.children().begin(), node.children().end(), [](const SyntaxNode& c) {
            return c.kind() == SyntaxKind::RawTrimmed && has_line_break(c.text());
        });
    }
    f.block = block;
    return content_new<RawElem>(std::move(f));
}

SourceResult<Content> eval_link(const SyntaxNode& node) {
    const std::string_view url = node.text();
    if (url.size() > 8000) return err(diagnostics_from_one(SourceDiagnostic::error(node.span(), Str("URL is too long"))));
    if (url.empty()) {
        return err(diagnostics_from_one(SourceDiagnostic::error(node.span(), Str("URL must not be empty"))));
    }
    return content_new<LinkElem>({Str(url), text_elem_packed(Str(link_display_text(url)))});
}

Label eval_label(const SyntaxNode& node) {
    std::string_view text = node.text();
    while (text.starts_with('<')) text.remove_prefix(1);
    while (text.ends_with('>')) text.remove_suffix(1);
    return Label::intern(text);
}

SourceResult<Content> eval_ref(Vm& vm, const SyntaxNode& node) {
    std::string_view target = child_of_kind(node, SyntaxKind::RefMarker).text();
    while (target.starts_with('@')) target.remove_prefix(1);
    RefElem::Fields f{Label::intern(target), std::nullopt};
    const SyntaxNode& block = last_child_of_kind(node, SyntaxKind::ContentBlock);
    if (block.kind() == SyntaxKind::ContentBlock) f.supplement = TRY(eval_content_block(vm, block));
    return content_new<RefElem>(std::move(f));
}

SourceResult<Content> eval_heading(Vm& vm, const SyntaxNode& node) {
    const std::size_t len = child_of_kind(node, SyntaxKind::HeadingMarker).text().size();
    ExprCursor body = ExprCursor::markup(child_of_kind(node, SyntaxKind::Markup));
    Content content = TRY(eval_markup(vm, body));
    const auto depth = static_cast<int64_t>(std::max<std::size_t>(len, 1));
    return content_new<HeadingElem>({std::nullopt, depth, std::nullopt, std::move(content)});
}

SourceResult<Content> eval_list_item(Vm& vm, const SyntaxNode& node) {
    ExprCursor body = ExprCursor::markup(child_of_kind(node, SyntaxKind::Markup));
    Content content = TRY(eval_markup(vm, body));
    return content_new<ListItem>({std::move(content)});
}

// An optional "+", then decimal digits that fit 64 unsigned bits.
std::optional<uint64_t> enum_marker_number(std::string_view text) {
    while (text.ends_with('.')) text.remove_suffix(1);
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    uint64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

SourceResult<Content> eval_enum_item(Vm& vm, const SyntaxNode& node) {
    ExprCursor body = ExprCursor::markup(child_of_kind(node, SyntaxKind::Markup));
    Content content = TRY(eval_markup(vm, body));
    std::optional<int64_t> number;
    for (const SyntaxNode& child : node.children()) {
        if (child.kind() != SyntaxKind::EnumMarker) continue;
        if (const std::optional<uint64_t> n = enum_marker_number(child.text())) {
            // FIXME: numbers past the signed range await an unsigned field type.
            if (*n <= static_cast<uint64_t>(INT64_MAX)) number = static_cast<int64_t>(*n);
            break;
        }
    }
    return content_new<EnumItem>({number, std::move(content)});
}

SourceResult<Content> eval_term_item(Vm& vm, const SyntaxNode& node) {
    ExprCursor term_exprs = ExprCursor::markup(child_of_kind(node, SyntaxKind::Markup));
    Content term = TRY(eval_markup(vm, term_exprs));
    ExprCursor desc_exprs = ExprCursor::markup(last_child_of_kind(node, SyntaxKind::Markup));
    Content description = TRY(eval_markup(vm, desc_exprs));
    return content_new<TermItem>({std::move(term), std::move(description)});
}

SourceResult<Content> eval_equation(Vm& vm, const SyntaxNode& node) {
    Content body = TRY(eval_math(vm, child_of_kind(node, SyntaxKind::Math)));
    const auto children = node.children();
    const bool block = children.size() >= 2 && children[1].kind() == SyntaxKind::Space &&
                       children[children.size() - 2].kind() == SyntaxKind::Space;
    return content_new<EquationElem>({block, std::move(body)});
}

} // namespace glyve
