/*
 * Walks a symbol's variant list to pick one variant or to render those still reachable.
 * SymbolVariants hides whether the list is static or owned, so the rest of the code indexes both
 * kinds the same way. Selection and rendering share one filter: a variant counts only if its set
 * holds every applied modifier. The views handed out borrow their text from static data or the
 * symbol's record, so they must not outlive that storage.
 */
#include "glyve-library/src/foundations/symbol.hpp"

#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

SymbolVariants::SymbolVariants(const Symbol& symbol) noexcept {
    switch (symbol.form()) {
    case SymbolForm::Single: break;
    case SymbolForm::Complex: static_ = symbol.static_list(); break;
    case SymbolForm::Modified:
        // Borrowed without retaining the record, so some symbol sharing that record must stay
        // alive while this view is used.
        if (symbol.record().owned) owned_ = &symbol.record().owned_list;
        else static_ = symbol.record().static_list;
        break;
    }
}

SymbolVariantView SymbolVariants::operator[](std::size_t i) const noexcept {
    if (owned_) {
        const SymbolVariant& v = (*owned_)[i];
        SymbolVariantView out{v.modifiers.view(), v.value.view(), std::nullopt};
        if (v.deprecation) out.deprecation = v.deprecation->view();
        return out;
    }
    const StaticSymbolVariant& v = static_[i];
    SymbolVariantView out{v.modifiers, v.value, std::nullopt};
    // The null check comes first because building a string_view from a null pointer is undefined.
    if (v.deprecation) out.deprecation = std::string_view(v.deprecation);
    return out;
}

bool SymbolVariants::same_list(const SymbolVariants& o) const noexcept {
    // A static list never equals an owned one, even with equal contents. Owned lists compare by
    // storage, so separate handles to one buffer still match.
    if (owned_ || o.owned_) return owned_ && o.owned_ && owned_->shares_storage_with(*o.owned_);
    return static_.data() == o.static_.data() && static_.size() == o.static_.size();
}

std::string_view symbol_applied_modifiers(const Symbol& symbol) noexcept {
    return symbol.form() == SymbolForm::Modified ? symbol.record().modifiers.view() : std::string_view();
}

namespace {

// Calls `fn` for each dot-separated part of a modifier set; the empty set
// has none.
template <class F>
void for_each_part(std::string_view set, F&& fn) {
    // Without this return the loop would call `fn` once with an empty part, and the empty set
    // would seem to hold a modifier.
    if (set.empty()) return;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = set.find('.', start);
        fn(set.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return;
        start = dot + 1;
    }
}

// Whether `set` holds every part of `applied`.
bool holds_all(std::string_view set, std::string_view applied) {
    // With nothing applied no part is visited and this stays true, so every variant passes.
    bool all = true;
    for_each_part(applied, [&](std::string_view name) { all = all && modifier_set_contains(set, name); });
    return all;
}

} // namespace

bool modifier_set_contains(std::string_view set, std::string_view name) noexcept {
    bool found = false;
    for_each_part(set, [&](std::string_view part) { found = found || part == name; });
    return found;
}

std::string_view symbol_select_variant(const Symbol& symbol) { return symbol_selected_variant(symbol).value; }

SymbolVariantView symbol_selected_variant(const Symbol& symbol) {
    if (symbol.form() == SymbolForm::Single) return SymbolVariantView{std::string_view(), symbol.single_text(), std::nullopt};
    const SymbolVariants variants(symbol);
    const std::string_view applied = symbol_applied_modifiers(symbol);
    std::optional<std::size_t> best;
    std::size_t best_matching = 0;
    std::size_t best_total = 0;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        const std::string_view set = variants[i].modifiers;
        // Any variant lacking an applied modifier drops out here, whatever else it holds.
        if (!holds_all(set, applied)) continue;
        std::size_t matching = 0;
        std::size_t total = 0;
        for_each_part(set, [&](std::string_view part) {
            ++total;
            if (modifier_set_contains(applied, part)) ++matching;
        });
        // Applied "a" against "a.b.c" and "a.b" gives one match each, so the totals 3 and 2 decide
        // and "a.b" wins. The strict comparisons keep the earlier variant on a full tie.
        if (!best || matching > best_matching || (matching == best_matching && total < best_total)) {
            best = i;
            best_matching = matching;
            best_total = total;
        }
    }
    // Modifiers are only ever applied when some variant has them all, and
    // variant lists are never empty.
    if (!best) glyve_fault("symbol has no variant for its modifiers");
    // The local `variants` is itself only a view, so the result stays valid after it is gone.
    return variants[*best];
}

CowVec<Str> symbol_variant_reprs(const Symbol& symbol) {
    CowVec<Str> out;
    if (symbol.form() == SymbolForm::Single) return out;
    const SymbolVariants variants(symbol);
    const std::string_view applied = symbol_applied_modifiers(symbol);
    for (std::size_t i = 0; i < variants.size(); ++i) {
        const SymbolVariantView v = variants[i];
        if (!holds_all(v.modifiers, applied)) continue;
        std::string rest;
        for_each_part(v.modifiers, [&](std::string_view part) {
            // Applied parts are dropped and the rest keep their written order: with "b" applied,
            // "a.b.c" leaves "a.c".
            if (part.empty() || modifier_set_contains(applied, part)) return;
            if (!rest.empty()) rest += '.';
            rest += part;
        });
        // Nothing is left to apply, so the value is printed alone instead of as a pair.
        if (rest.empty()) {
            out.push_back(repr_string_literal(v.value));
            continue;
        }
        Str pair("(");
        pair.append(repr_string_literal(rest).view());
        pair.append(", ");
        pair.append(repr_string_literal(v.value).view());
        pair.push_back(')');
        out.push_back(std::move(pair));
    }
    return out;
}

} // namespace glyve
