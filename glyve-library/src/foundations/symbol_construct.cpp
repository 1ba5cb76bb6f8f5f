// The constructor `symbol`: a user-defined symbol from a list of variants.
//
// Every argument is collected first and every variant checked after, so one
// call reports all its problems together. A variant's modifiers are an
// unordered set: a.b and b.a are the same variant, found through the 128-bit
// hash of the sorted list. The symbol keeps each modifier text as written.

#include <algorithm>
#include <string>
#include <vector>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/symbol.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

namespace {

// One argument after casting. The span stays with it so that the later checks can still point at
// the argument at fault.
struct Collected {
    Span span;
    Str modifiers;
    Str value;
};

// Appends one error and returns, which lets the caller go on and gather more. The message goes in
// first and an empty hint is left out.
void record(Diagnostics& errors, Span span, std::string message, std::string_view hint = {}) {
    HintedString h;
    h.push_back(Str(message));
    if (!hint.empty()) h.push_back(Str(hint));
    diagnostics_extend(errors, hinted_error_at(span, std::move(h)));
}

std::string literal(std::string_view text) { return repr_string_literal(text).to_string(); }

// One positional argument: a default variant, or a (modifiers, value) pair.
void collect(Value value, Span span, std::vector<Collected>& out, Diagnostics& errors) {
    // A bare text gets the empty modifier set, which marks it as the default variant. The kind
    // test above the cast is what allows `.value()` to be taken without looking for an error.
    if (value.is(ValueKind::Str) || value.is(ValueKind::Symbol)) {
        out.push_back({span, Str(), std::move(str_from_value(std::move(value))).value()});
        return;
    }
    if (!value.is(ValueKind::Array)) {
        const CastInfo info =
            cast_info_union({CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::Array)});
        diagnostics_extend(errors, hinted_error_at(span, cast_info_error(info, value)));
        return;
    }
    const Array& items = value.array();
    // Checked before indexing, since entries 0 and 1 are read below.
    if (items.size() != 2) {
        record(errors, span, "variant array must contain exactly two entries");
        return;
    }
    // The modifiers are cast before the value and a failure returns at once, so one pair adds at
    // most one cast error and never a half-filled entry.
    HintedResult<Str> modifiers = str_from_value(items[0]);
    if (!modifiers) {
        diagnostics_extend(errors, hinted_error_at(span, std::move(modifiers).error()));
        return;
    }
    HintedResult<Str> text = str_from_value(items[1]);
    if (!text) {
        diagnostics_extend(errors, hinted_error_at(span, std::move(text).error()));
        return;
    }
    out.push_back({span, std::move(modifiers).value(), std::move(text).value()});
}

// The identity of a modifier set: the count, then each sorted modifier.
Hash128 modifier_set_hash(const std::vector<std::string_view>& sorted) {
    Sip13Hasher128 h;
    // The parts are hashed in the order given, so callers must sort them first. For the default
    // variant only the count 0 is written.
    h.write_u64(sorted.size());
    for (std::string_view m : sorted) h.write_str(m);
    return h.finish128();
}

// The first variant seen with a given set. Its index leads back to the modifier text as written,
// which the hash no longer shows.
struct SeenSet {
    Hash128 hash;
    std::size_t variant;
};

// Reports every variant that has a bad value, a bad or repeated modifier, or a set already used.
// The pieces in `mods` are views into the collected texts, so `variants` must stay unchanged
// during the loop.
void check(const std::vector<Collected>& variants, Diagnostics& errors) {
    std::vector<SeenSet> seen;
    seen.reserve(variants.size());
    for (std::size_t i = 0; i < variants.size(); ++i) {
        const Collected& v = variants[i];
        // No `continue` here: the modifiers are checked as well, so one variant can yield an error
        // for its value and another for its modifiers.
        if (!is_single_grapheme(v.value.view())) {
            record(errors, v.span, "invalid variant value: " + literal(v.value.view()),
                   "variant value must be exactly one grapheme cluster");
        }

        std::vector<std::string_view> mods;
        // An empty text skips the split and leaves `mods` empty, which lets the default variant go
        // through the same duplicate search as the others.
        if (!v.modifiers.empty()) {
            const std::string_view text = v.modifiers.view();
            bool bad = false;
            std::size_t pos = 0;
            while (true) {
                const std::size_t dot = text.find('.', pos);
                // For the last piece `dot` is npos, and as a length that takes the remainder of
                // the text.
                const std::string_view piece = text.substr(pos, dot == std::string_view::npos ? dot : dot - pos);
                if (!is_ident(piece)) {
                    record(errors, v.span, "invalid symbol modifier: " + literal(piece));
                    bad = true;
                    break;
                }
                mods.push_back(piece);
                if (dot == std::string_view::npos) break;
                pos = dot + 1;
            }
            // A variant with a bad modifier never enters `seen`, so later variants are not
            // compared with its incomplete set.
            if (bad) continue;
        }
        // Sorting serves two steps: it brings equal names together for adjacent_find, and it gives
        // the hash one fixed order. For "b.a.b" the list becomes a, b, b and "b" is reported.
        std::sort(mods.begin(), mods.end());
        const auto twice = std::adjacent_find(mods.begin(), mods.end());
        if (twice != mods.end()) {
            record(errors, v.span, "duplicate modifier within variant: " + literal(*twice),
                   "modifiers are not ordered, so each one may appear only once");
            continue;
        }

        const Hash128 hash = modifier_set_hash(mods);
        // Equal hashes alone count as equal sets; the names are not compared again.
        const auto earlier = std::find_if(seen.begin(), seen.end(), [&](const SeenSet& s) { return s.hash == hash; });
        if (earlier == seen.end()) {
            // Only the first holder of a set is stored, so a third copy is again compared with the
            // first and not with the second.
            seen.push_back({hash, i});
        } else if (v.modifiers.empty()) {
            record(errors, v.span, "duplicate default variant");
        } else if (variants[earlier->variant].modifiers != v.modifiers) {
            record(errors, v.span, "duplicate variant: " + literal(v.modifiers.view()),
                   "variants with the same modifiers are identical, regardless of their order");
        } else {
            record(errors, v.span, "duplicate variant: " + literal(v.modifiers.view()));
        }
    }
}

SourceResult<Value> symbol_construct_wrapper(Engine&, Tracked<Context>, Args& args) {
    std::vector<Collected> variants;
    Diagnostics errors;
    while (true) {
        std::optional<Spanned<Value>> arg = TRY(args_eat_spanned<Value>(args));
        if (!arg) break;
        collect(std::move(arg->value), arg->span, variants, errors);
    }
    // Cast errors end the call here, so `check` runs only when every argument was collected.
    if (!errors.empty()) return err(std::move(errors));
    const Span list = args.span;
    TRY(args_finish(args));
    // Keeps the rule that variant lists are never empty. Selecting from an empty list would find
    // no best variant and fault.
    if (variants.empty()) {
        return err(diagnostics_from_one(SourceDiagnostic::error(list, Str("expected at least one variant"))));
    }

    check(variants, errors);
    if (!errors.empty()) return err(std::move(errors));

    IntrusivePtr<SymbolRecord> record = make_counted<SymbolRecord>();
    // Readers choose the list by this flag. Left false, they would read the empty static list and
    // never see the variants.
    record->owned = true;
    record->owned_list.reserve(variants.size());
    for (Collected& v : variants) {
        record->owned_list.push_back(SymbolVariant{std::move(v.modifiers), std::move(v.value), std::nullopt});
    }
    // The record's own `modifiers` stay empty, as nothing is applied yet, so selection starts at
    // the variant with the fewest modifiers. The record is handed over only once filled, because
    // copies of the symbol share it.
    return Value(Symbol::modified(std::move(record)));
}

std::vector<ParamInfo> symbol_params() {
    return {param_variadic("variants", "The variants of the symbol.",
                           cast_info_union({CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::Array)}))};
}
CastInfo symbol_returns() { return CastInfo::of_kind(ValueKind::Symbol); }

// Constant initialization makes this usable before any dynamic initializer runs. The parameter
// list is given as a function, since a filled vector could not be part of a constant.
constinit const NativeFunc kSymbolConstruct{
    .name = "symbol",
    .title = "Construct",
    .docs = "Create a custom symbol with modifiers.",
    .qualified_name = "Symbol::construct",
    .wrapper = &symbol_construct_wrapper,
    .build_params = &symbol_params,
    .build_returns = &symbol_returns,
};

} // namespace

// Returns the same object on every call, so its address can identify the function.
const NativeFunc& symbol_constructor() { return kSymbolConstruct; }

} // namespace glyve
