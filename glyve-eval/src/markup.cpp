// Markup and code bodies, and the markup nodes.
//
// `eval_markup` evaluates a body's expressions left to right into one piece
// of content; labels attach to the last piece before them that is not
// label-transparent (spaces, paragraph breaks, tags). `eval_code` joins the
// values of a code body. Both take the pending flow event out on entry and
// put it back on exit, so an event raised before the body survives it and
// one raised inside stops the body.
//
// Set and show rules style the rest of their body: the body evaluator goes
// on through the same cursor and styles the rest as one piece once it is
// done, from the innermost rule outwards.

#include <algorithm>
#include <atomic>
#include <charconv>
#include <string>
#include <vector>

#include "glyve-eval/src/eval.hpp"
#include "glyve-eval/src/eval_impl.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/parbreak.hpp"
#include "glyve-library/src/foundations/raw_elem.hpp"
#include "glyve-library/src/foundations/ops.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/first_match.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/placeholders.hpp"
#include "glyve-library/src/math/markup_elems.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve-library/src/model/terms.hpp"
#include "glyve-library/src/text/markup_elems.hpp"
#include "glyve-utils/src/parallel.hpp"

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

// Attaches the label to the last piece that is not label-transparent;
// without one, a body warns, while a piece of a file evaluated apart
// (`apart`) gives false: what it attaches to lies before the piece.
bool attach_label(Vm& vm, ContentList& pieces, Label label, Span span, bool apart) {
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
        return true;
    }
    if (apart) return false;
    memo::tracked_sink_warn(vm.engine.sink, SourceDiagnostic::warning(span, Str("label `" + repr_label(label).to_string() +
                                                                                "` is not attached to anything")));
    return true;
}

// One expression of a markup body (not a rule) into `pieces`: false only
// for a label that a piece evaluated apart cannot attach.
SourceResult<bool> markup_piece(Vm& vm, const SyntaxNode& expr, ContentList& pieces, bool apart) {
    if (expr.kind() == SyntaxKind::Space) {
        pieces.push_back(shared_space().spanned_copy(expr.span()));
        return true;
    }
    Value value = TRY(eval_expr(vm, expr));
    if (value.is(ValueKind::Label)) return attach_label(vm, pieces, value.label(), expr.span(), apart);
    Content content = value_display(std::move(value));
    if (content.span().is_detached()) content.set_span(expr.span());
    pieces.push_back(std::move(content));
    return true;
}

// The elements whose presence makes discarded content lose an effect.
const Selector& discarded_update_selector() {
    static const Selector* selector = new Selector(Selector::or_(
        CowVec<Selector>{Selector::elem(StateUpdateElem::kElement), Selector::elem(CounterUpdateElem::kElement)}));
    return *selector;
}

void warn_discarded(Vm& vm, const Value& output) {
    if (!vm.flow || vm.flow->kind != FlowEvent::Kind::Return || !vm.flow->value || vm.flow->conditional) return;
    if (!output.is(ValueKind::Content)) return;
    SourceDiagnostic warning =
        SourceDiagnostic::warning(vm.flow->span, Str("this return unconditionally discards the content before it"));
    diag_add_hint(warning, Str("try omitting the `return` to automatically join all values"));
    if (content_find_first_match(output.content(), discarded_update_selector())) {
        diag_add_hint(warning, Str("state/counter updates are content that must end up in the document to have an effect"));
    }
    memo::tracked_sink_warn(vm.engine.sink, std::move(warning));
}

} // namespace

namespace {

// A set or show rule met in a body, waiting to style the rest of it. The
// rest is evaluated in the same loop, not by a nested call, so that a body
// of many rules (a file of `#set` lines) costs no native frame per rule.
struct PendingRule {
    std::optional<Styles> styles; // a set rule, or a show rule with a selector
    std::optional<Recipe> recipe; // a show rule applying to everything after it
    Span span;
};

// The rule at `node` as pending styling; none when the rule raised a flow
// event (the styling is then dropped and the body stops).
SourceResult<std::optional<PendingRule>> eval_pending_rule(Vm& vm, const SyntaxNode& node) {
    PendingRule rule{std::nullopt, std::nullopt, node.span()};
    if (node.kind() == SyntaxKind::SetRule) {
        rule.styles = TRY(eval_set_rule(vm, node));
    } else {
        Recipe recipe = TRY(eval_show_rule(vm, node));
        // A recipe with a selector is one style entry in front of the
        // rest's own, as `content_styled_with_recipe` places it; keeping it
        // as such lets consecutive rules share one style list.
        if (recipe.selector) {
            Styles styles;
            styles.push_back(StyleEntry{Style(std::move(recipe))});
            rule.styles = std::move(styles);
        } else {
            rule.recipe = std::move(recipe);
        }
    }
    if (vm.flow) return std::optional<PendingRule>();
    return std::optional<PendingRule>(std::move(rule));
}

bool is_rule(const SyntaxNode& node) noexcept {
    return node.kind() == SyntaxKind::SetRule || node.kind() == SyntaxKind::ShowRule;
}

// Style lists of directly nested rules, innermost first, applied as one
// list (outermost entries first) so that a run of rules costs linear time.
class StyleRun {
public:
    void push(Styles* styles) { run_.push_back(styles); }

    Content flush(Content content) {
        if (run_.empty()) return content;
        std::size_t total = 0;
        for (const Styles* s : run_) total += s->size();
        Styles joined;
        styles_reserve(joined, total);
        for (auto it = run_.rbegin(); it != run_.rend(); ++it) {
            Styles& s = **it;
            if (s.is_unique()) {
                for (StyleEntry& entry : s.make_mut()) joined.push_back(std::move(entry));
            } else {
                for (const StyleEntry& entry : s) joined.push_back(clone_style(entry));
            }
        }
        run_.clear();
        return content_styled_with_map(std::move(content), std::move(joined));
    }

private:
    std::vector<Styles*> run_;
};

// Styles `rest` with the rule; `direct` says whether the styled content
// is at once the rule of the next outer level's rest (nothing stood before
// the rule), so that its style list can join that level's.
SourceResult<Content> apply_rule(Vm& vm, PendingRule& rule, StyleRun& run, Content rest, bool direct) {
    if (rule.styles) {
        run.push(&*rule.styles);
        if (direct) return rest;
        return run.flush(std::move(rest));
    }
    rest = run.flush(std::move(rest));
    return content_styled_with_recipe(vm.engine, vm.context, std::move(rest), std::move(*rule.recipe));
}

} // namespace

namespace {

// What `eval_file_markup` hands the body loop: where the part after the
// file's last statement starts, and the surfaces of the file's machine.
struct FileTail {
    std::size_t start = 0;
    const EngineParts* parts = nullptr;
    Span root_span;
};

SourceResult<void> eval_file_tail(Vm& vm, const FileTail& tail, ExprCursor& exprs, ContentList& pieces);

SourceResult<Content> eval_body(Vm& vm, ExprCursor& exprs, const FileTail* tail) {
    std::optional<FlowEvent> taken = std::exchange(vm.flow, std::nullopt);
    // Each rule opens a level: the pieces before it, and the rule that
    // styles everything after it.
    struct Level {
        ContentList pieces;
        PendingRule rule;
    };
    std::vector<Level> levels;
    ContentList pieces;
    pieces.reserve(exprs.remaining());
    for (;;) {
        if (tail && exprs.position() >= tail->start) {
            // Past the last statement: the rest in pieces, as far as they
            // can be taken apart; what is left goes on in order.
            TRY(eval_file_tail(vm, *tail, exprs, pieces));
            tail = nullptr;
            if (vm.flow) break;
        }
        const SyntaxNode* expr = exprs.next();
        if (!expr) break;
        if (is_rule(*expr)) {
            std::optional<PendingRule> rule = TRY(eval_pending_rule(vm, *expr));
            if (!rule) break;
            // The rest starts a list of its own, grown as needed: reserving
            // the remaining count at every rule would be quadratic.
            levels.push_back(Level{std::move(pieces), std::move(*rule)});
            pieces = ContentList();
            continue;
        }
        TRY(markup_piece(vm, *expr, pieces, false));
        if (vm.flow) break;
    }
    Content content = content_sequence(std::move(pieces));
    StyleRun run;
    for (std::size_t i = levels.size(); i-- > 0;) {
        Level& level = levels[i];
        const bool direct = i > 0 && level.pieces.empty();
        content = TRY(apply_rule(vm, level.rule, run, std::move(content), direct));
        if (!level.pieces.empty()) {
            level.pieces.push_back(std::move(content));
            content = content_sequence(std::move(level.pieces));
        }
    }
    if (taken) vm.flow = std::move(taken);
    return content;
}

// ------------------------------------------------------------ a file's tail
//
// After a file's last statement nothing can bind a name at its top level,
// so the rest of its top level is a list of expressions over the same
// bindings. It is cut into pieces of some hundred children, each ending
// with a paragraph break, and each piece is evaluated on a machine of its
// own, memoised on its syntax (spans included) and the file's bindings and
// run on the pool; the pieces' contents then join the body in order, their
// sink calls after one another. An edit re-evaluates only the piece it
// falls in. A piece keeps to the order instead (it and everything after
// it are evaluated on the file's machine, as without pieces) where taking
// it apart could change what it does: a label with nothing before it in
// the piece, a write to one of the file's bindings, a name bound at the
// piece's top level. An error or a flow event stops the body at the first
// piece that raised it, as it would in order.

constexpr std::size_t kFilePieceChildren = 256;
std::atomic<std::size_t> g_file_piece_children{kFilePieceChildren};

struct FilePiece {
    ContentList pieces;
    std::optional<FlowEvent> flow;
    bool in_order = false;
};

FilePiece piece_in_order() {
    FilePiece out;
    out.in_order = true;
    return out;
}

SourceResult<FilePiece> eval_file_piece_impl(const memo::Handles& h, const EngineParts& file, const Scope& bindings,
                                             std::span<const SyntaxNode> children, Span root_span) {
    const EngineParts parts{h.world, file.library, h.introspector, h.traced, h.sink, h.route, file.file};
    const Context context;
    Scopes scopes(&file.library.get());
    scopes.stack.push_back(bindings);
    scopes.frozen = 1;
    Vm vm(parts, Tracked<Context>(context), std::move(scopes), root_span);
    FilePiece out;
    out.pieces.reserve(children.size());
    ExprCursor exprs = ExprCursor::markup_of(children);
    while (const SyntaxNode* expr = exprs.next()) {
        SourceResult<bool> added = markup_piece(vm, *expr, out.pieces, true);
        if (vm.scopes.refused_write || vm.scopes.top.size() != 0 || (added && !added.value())) return piece_in_order();
        if (!added) return err(std::move(added).error());
        if (vm.flow) {
            out.flow = std::move(vm.flow);
            break;
        }
    }
    return out;
}

std::size_t file_piece_weight(const SourceResult<FilePiece>& piece) {
    return piece ? piece.value().pieces.size() * sizeof(Content) : 0;
}

SourceResult<FilePiece> eval_file_piece(const EngineParts& file, TrackedSink sink, const Scope& bindings,
                                        Hash128 bindings_hash, std::span<const SyntaxNode> children, Span root_span) {
    // Process-wide and never destroyed: entries may outlive static teardown.
    static auto* cache = new memo::Cache<SourceResult<FilePiece>>("eval file piece");
    Sip13Hasher128 key;
    key.write_hash128(file.library.hash());
    key.write_hash128(bindings_hash);
    key.write_len(children.size());
    for (const SyntaxNode& child : children) syntax_node_hash(child, key);
    memo::Handles handles;
    handles.world = file.world;
    handles.introspector = file.introspector;
    handles.traced = file.traced;
    handles.route = file.outer;
    handles.sink = sink;
    return memo::memoized(
        *cache, key.finish128(), handles,
        [&](const memo::Handles& h) { return eval_file_piece_impl(h, file, bindings, children, root_span); },
        file_piece_weight);
}

SourceResult<void> eval_file_tail(Vm& vm, const FileTail& tail, ExprCursor& exprs, ContentList& pieces) {
    const std::span<const SyntaxNode> children = exprs.children();
    const std::size_t from = exprs.position();
    const std::size_t size = g_file_piece_children.load(std::memory_order_relaxed);
    std::vector<std::pair<std::size_t, std::size_t>> bounds;
    for (std::size_t start = from; start < children.size();) {
        std::size_t end = start + std::min(size, children.size() - start);
        while (end < children.size() && children[end - 1].kind() != SyntaxKind::Parbreak) ++end;
        bounds.emplace_back(start, end);
        start = end;
    }
    // One piece gains nothing over the order, and a file whose top level
    // holds more than its own bindings is evaluated in order.
    if (bounds.size() < 2 || !vm.scopes.stack.empty()) return {};
    Sip13Hasher128 h;
    scope_hash(vm.scopes.top, h);
    const Hash128 bindings_hash = h.finish128();
    std::vector<Sink> sinks(bounds.size());
    std::vector<SourceResult<FilePiece>> results = run_in_order(bounds.size(), [&](std::size_t k) {
        const auto [start, end] = bounds[k];
        return eval_file_piece(*tail.parts, TrackedSink(sinks[k]), vm.scopes.top, bindings_hash,
                               children.subspan(start, end - start), tail.root_span);
    });
    // The list after the file's rules was started empty.
    pieces.reserve(pieces.size() + (children.size() - from));
    for (std::size_t k = 0; k < results.size(); ++k) {
        SourceResult<FilePiece>& result = results[k];
        if (result && result.value().in_order) {
            exprs.seek(bounds[k].first);
            return {};
        }
        memo::tracked_sink_join(vm.engine.sink, sinks[k]);
        if (!result) return err(std::move(result).error());
        FilePiece& piece = result.value();
        // The list may be the memo's own: its contents are shared, not moved.
        for (const Content& c : piece.pieces) pieces.push_back(c);
        if (piece.flow) {
            vm.flow = std::move(piece.flow);
            exprs.seek(children.size());
            return {};
        }
    }
    exprs.seek(children.size());
    return {};
}

} // namespace

SourceResult<Content> eval_markup(Vm& vm, ExprCursor& exprs) { return eval_body(vm, exprs, nullptr); }

SourceResult<Content> eval_file_markup(Vm& vm, const SyntaxNode& root, const EngineParts& parts) {
    const std::span<const SyntaxNode> children = root.children();
    std::size_t last_statement = 0;
    bool any_statement = false;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (is_statement(children[i].kind())) last_statement = i, any_statement = true;
    }
    // The tail starts at the first paragraph break after the last statement.
    std::size_t start = any_statement ? last_statement + 1 : 0;
    while (start < children.size() && children[start].kind() != SyntaxKind::Parbreak) ++start;
    const FileTail tail{start, &parts, root.span()};
    ExprCursor exprs = ExprCursor::markup(root);
    return eval_body(vm, exprs, start < children.size() ? &tail : nullptr);
}

void set_file_piece_children_for_testing(std::size_t children) {
    g_file_piece_children.store(children == 0 ? kFilePieceChildren : children, std::memory_order_relaxed);
}

SourceResult<Value> eval_code(Vm& vm, ExprCursor& exprs) {
    std::optional<FlowEvent> taken = std::exchange(vm.flow, std::nullopt);
    struct Level {
        Value output;
        PendingRule rule;
    };
    std::vector<Level> levels;
    Value output;
    while (const SyntaxNode* expr = exprs.next()) {
        if (is_rule(*expr)) {
            std::optional<PendingRule> rule = TRY(eval_pending_rule(vm, *expr));
            if (!rule) break;
            levels.push_back(Level{std::exchange(output, Value()), std::move(*rule)});
            continue;
        }
        Value value = TRY(eval_expr(vm, *expr));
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
    // Each level joins its output with the styled rest, as if the rest had
    // been a body of its own.
    StyleRun run;
    for (std::size_t i = levels.size(); i-- > 0;) {
        Level& level = levels[i];
        const bool direct = i > 0 && level.output.is(ValueKind::None);
        Content styled = TRY(apply_rule(vm, level.rule, run, value_display(std::move(output)), direct));
        if (direct) {
            output = Value(std::move(styled));
        } else {
            Result<Value, Str> joined = ops_join(std::move(level.output), Value(std::move(styled)));
            if (!joined) {
                return err(diagnostics_from_one(SourceDiagnostic::error(level.rule.span, std::move(joined).error())));
            }
            output = std::move(joined).value();
        }
        if (vm.flow) warn_discarded(vm, output);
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

// Every line keeps its own span, so that highlighted text maps back to the
// source.
Content eval_raw(const SyntaxNode& node) {
    RawElem::Fields f;
    bool block = false;
    bool delim_seen = false;
    CowVec<RawLineText> lines;
    for (const SyntaxNode& child : node.children()) {
        switch (child.kind()) {
        case SyntaxKind::Text:
            lines.push_back(RawLineText{Str(child.text()), child.span()});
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
    f.text = RawContent::of_lines(std::move(lines));
    return content_new<RawElem>(std::move(f));
}

SourceResult<Content> eval_link(const SyntaxNode& node) {
    Result<Url, Str> url = url_new(Str(node.text()));
    if (!url) return err(diagnostics_from_one(SourceDiagnostic::error(node.span(), std::move(url).error())));
    return content_new<LinkElem>({LinkDest(Destination(url.value())), link_display_content(url.value().view())});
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
    if (block.kind() == SyntaxKind::ContentBlock) {
        f.supplement = SupplementSetting::custom(std::optional<Supplement>(Supplement(TRY(eval_content_block(vm, block)))));
    }
    return content_new<RefElem>(std::move(f));
}

SourceResult<Content> eval_heading(Vm& vm, const SyntaxNode& node) {
    const std::size_t len = child_of_kind(node, SyntaxKind::HeadingMarker).text().size();
    ExprCursor body = ExprCursor::markup(child_of_kind(node, SyntaxKind::Markup));
    Content content = TRY(eval_markup(vm, body));
    const PositiveUsize depth{std::max<std::size_t>(len, 1)};
    return content_new<HeadingElem>({.depth = depth, .body = std::move(content)});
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
    std::optional<Smart<uint64_t>> number;
    for (const SyntaxNode& child : node.children()) {
        if (child.kind() != SyntaxKind::EnumMarker) continue;
        if (const std::optional<uint64_t> n = enum_marker_number(child.text())) {
            number = Smart<uint64_t>::custom(*n);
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
    return content_new<EquationElem>({.block = block, .body = std::move(body)});
}

} // namespace glyve
