/*
 * Builds selectors, converts markup values into them, gives them a text, equality and a hash, and
 * offers them to markup as a constructor and methods. An argument passes through
 * `selector_from_value` and, where it must be locatable, through `locatable_selector_from_value`;
 * the native wrappers then combine the results with the factory functions and box them with
 * `selector_value`. Lists and operand cells are shared, so a selector is a graph whose tree can be
 * exponentially larger. The locatable check, the representation and the hash therefore remember
 * shared parts by address for one call, and the recursive walks run under `grow_stack` to allow
 * deep nesting.
 */
#include "glyve-library/src/foundations/selector.hpp"

#include <unordered_map>
#include <unordered_set>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/limits.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/symbol.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

// Dropping the last reference to a list or cell runs this destructor again for the selectors
// inside, so a long chain of `within` recurses as deep as the chain and needs the stack to grow.
Selector::~Selector() {
    // A selector without list or operands has nothing to recurse into and skips the stack
    // handling.
    if (list_.empty() && !first_ && !second_) return;
    grow_stack([this]() noexcept {
        // Moved into locals so that the release happens inside the `grow_stack` call. Left in the
        // members, they would be destroyed after this body returns, outside of it.
        CowVec<Selector> list = std::move(list_);
        IntrusivePtr<SelectorCell> first = std::move(first_);
        IntrusivePtr<SelectorCell> second = std::move(second_);
    });
}

// `e` is kept by address and must outlive the selector. Absent filters and an empty filter list
// are different: `heading` and `heading.where()` do not compare equal.
Selector Selector::elem(const Element& e, std::optional<FieldFilters> filters) {
    Selector s(SelectorKind::Elem);
    s.elem_ = &e;
    s.filters_ = std::move(filters);
    return s;
}

Selector Selector::location(Location loc) {
    Selector s(SelectorKind::Location);
    s.loc_ = loc;
    return s;
}

Selector Selector::label(Label l) {
    Selector s(SelectorKind::Label);
    s.label_ = l;
    return s;
}

// Takes the regex as it is. Patterns that are empty or match empty text are refused earlier, in
// `regex_selector_new`, so regexes from markup have to go through there.
Selector Selector::regex(Regex r) {
    Selector s(SelectorKind::Regex);
    s.regex_.emplace(std::move(r));
    return s;
}

Selector Selector::capability(CapabilityId id) {
    Selector s(SelectorKind::Can);
    s.cap_ = id;
    return s;
}

// The list may be empty; the walks further down treat that case apart, because the address of an
// empty list is no use as a memo key.
Selector Selector::or_(CowVec<Selector> list) {
    Selector s(SelectorKind::Or);
    s.list_ = std::move(list);
    return s;
}

Selector Selector::and_(CowVec<Selector> list) {
    Selector s(SelectorKind::And);
    s.list_ = std::move(list);
    return s;
}

// Each operand gets a counted cell of its own, which gives it a stable address to be shared and
// remembered by. Whether `end` is locatable is not checked here; `bound` sees to that by asking
// for a `LocatableSelector`.
Selector Selector::before(Selector sel, Selector end, bool inclusive) {
    Selector s(SelectorKind::Before);
    s.first_ = make_counted<SelectorCell>(std::move(sel));
    s.second_ = make_counted<SelectorCell>(std::move(end));
    s.inclusive_ = inclusive;
    return s;
}

Selector Selector::after(Selector sel, Selector start, bool inclusive) {
    Selector s(SelectorKind::After);
    s.first_ = make_counted<SelectorCell>(std::move(sel));
    s.second_ = make_counted<SelectorCell>(std::move(start));
    s.inclusive_ = inclusive;
    return s;
}

// `inclusive_` keeps its default: text, equality and hash do not read it for this kind.
Selector Selector::within(Selector sel, Selector ancestor) {
    Selector s(SelectorKind::Within);
    s.first_ = make_counted<SelectorCell>(std::move(sel));
    s.second_ = make_counted<SelectorCell>(std::move(ancestor));
    return s;
}

void SelectorObj::debug(DebugFormatter& f) const { selector_debug(sel_, f); }

Str SelectorObj::repr() const { return repr_selector(sel_); }

bool SelectorObj::eq(const Value& other) const {
    const auto* o = dyn_cast<SelectorObj>(other);
    // A value of another type fails the `dyn_cast` and is unequal, not an error.
    return o && selector_eq(sel_, o->sel_);
}

void SelectorObj::hash(Sip13Hasher128& h) const {
    // The type id goes first, to keep a selector apart from an object of a different type that
    // writes the same bytes after its own id.
    h.write_u64(type_id_of<SelectorObj>().lo);
    hash_selector(sel_, h);
}

const Type& SelectorObj::type() const { return kSelectorType; }

Value selector_value(Selector s) { return Value(IntrusivePtr<DynObj>(make_counted<SelectorObj>(std::move(s)))); }

// ---------------------------------------------------------------------------
// Values as selectors

namespace {

HintedString selector_message(std::string_view text) { return hinted_from_message(text); }

// Serves both as the parameter description and as the list of types in the error of
// `selector_from_value`. A change to the accepted kinds touches this list, `castable` and the
// switch there.
CastInfo selector_info() {
    return cast_info_union({
        CastInfo::of_kind(ValueKind::Str),
        CastInfo::of_kind(ValueKind::Func),
        CastInfo::of_kind(ValueKind::Label),
        CastInfo::of_type(kRegexType),
        CastInfo::of_type(kLocationType),
        CastInfo::of_type(kSelectorType),
    });
}

// Strings and regexes are left out because they become regex selectors, which `check_locatable`
// refuses.
CastInfo locatable_info() {
    return cast_info_union({
        CastInfo::of_kind(ValueKind::Label),
        CastInfo::of_kind(ValueKind::Func),
        CastInfo::of_type(kLocationType),
        CastInfo::of_type(kSelectorType),
    });
}

HintedResult<Selector> text_selector(std::string_view text) {
    // An empty text would match at every position.
    if (text.empty()) return err(selector_message("text selector is empty"));
    // Measured before the escaped text is built, since escaping can lengthen it: a text within the
    // limit may exceed it once its special characters have backslashes.
    if (regex_escaped_size(text) > kMaxStringBytes) {
        return err(selector_message("text selector exceeds the maximum string size of 256 MiB"));
    }
    // The escaped text matches itself; RE2 refusing it (a text too large for
    // its memory budget) is an ordinary error, never an assertion.
    Result<Regex, Str> re = Regex::compile(regex_escape(text).view());
    if (!re) return err(hinted_from_message(std::move(re).error()));
    return Selector::regex(std::move(re).value());
}

} // namespace

// Goes by the kind of value alone, so true does not promise success. An empty string or a function
// that is no element passes here and then fails in `selector_from_value` with a message of its
// own.
bool Cast<Selector>::castable(const Value& v) {
    switch (v.kind()) {
    case ValueKind::Func:
    case ValueKind::Type:
    case ValueKind::Label:
    case ValueKind::Str:
    case ValueKind::Symbol: return true;
    default:
        return dyn_cast<SelectorObj>(v) || dyn_cast<RegexObj>(v) || dyn_cast<LocationObj>(v);
    }
}
CastInfo Cast<Selector>::info() { return selector_info(); }

HintedResult<Selector> selector_from_value(Value value) {
    // A value that already is a selector is handed on as it stands, without the checks below.
    if (const auto* sel = dyn_cast<SelectorObj>(value)) return sel->selector();
    switch (value.kind()) {
    case ValueKind::Func:
    case ValueKind::Type: {
        Func f = TRY(func_from_value(std::move(value)));
        // Functions and types both arrive here as a `Func`; only one that stands for an element
        // has an `Element` to select by.
        if (f.kind() != FuncKind::Element) return err(selector_message("only element functions can be used as selectors"));
        return Selector::elem(f.as_element());
    }
    case ValueKind::Label: return Selector::label(value.label());
    case ValueKind::Str: return text_selector(value.str().view());
    // A symbol counts as the text of its selected variant and so passes the same empty and size
    // checks as a string.
    case ValueKind::Symbol: return text_selector(symbol_select_variant(value.symbol()));
    default: break;
    }
    if (const auto* re = dyn_cast<RegexObj>(value)) return regex_selector_new(re->regex());
    if (const auto* loc = dyn_cast<LocationObj>(value)) return Selector::location(loc->location());
    return err(cast_info_error(selector_info(), value));
}

HintedResult<Selector> regex_selector_new(const Regex& regex) {
    // An empty pattern matches empty text too, so it is tested first to get the more exact
    // message. The second test refuses a pattern such as `a*`, while `a+` passes.
    if (regex.pattern().empty()) return err(selector_message("regex selector is empty"));
    if (regex.is_match("")) return err(selector_message("regex matches empty text"));
    return Selector::regex(regex);
}

namespace {

// The shared lists and cells already found locatable during one check.
using CheckMemo = std::unordered_set<const void*>;

// Stops at the first part that cannot be located. `passed` holds only parts that succeeded, since
// a failure ends the whole walk through `TRY`. After 30 rounds of `s = s.or(s)` the tree has 2^30
// leaves, over a billion, but each shared list is walked only once.
Result<void, HintedString> check_locatable(const Selector& s, CheckMemo& passed) {
    return grow_stack([&]() -> Result<void, HintedString> {
        switch (s.kind()) {
        case SelectorKind::Elem: {
            const Element& elem = s.element();
            // Both conditions count: an element that is `Locatable` but also `QueryExempt` gets
            // the same message as one that is not locatable at all.
            if (element_can(elem, capability_id<Locatable>()) && !element_can(elem, capability_id<QueryExempt>())) {
                return {};
            }
            Str text(elem.name);
            text.append(" is not locatable");
            return err(hinted_from_message(std::move(text)));
        }
        case SelectorKind::Location:
        case SelectorKind::Label: return {};
        case SelectorKind::Regex: return err(selector_message("text is not locatable"));
        case SelectorKind::Can: return err(selector_message("capability is not locatable"));
        case SelectorKind::Or:
        case SelectorKind::And:
            // An empty list has no member to refuse and no address worth remembering, so it passes
            // at once.
            if (s.list().empty() || passed.contains(s.list().data())) return {};
            for (const Selector& member : s.list()) TRY(check_locatable(member, passed));
            // Entered only after all members have passed; entered earlier, a list would count as
            // locatable before it was checked.
            passed.insert(s.list().data());
            return {};
        case SelectorKind::Before:
        case SelectorKind::After:
        case SelectorKind::Within:
            // Both operands must be locatable. The key is the address of the selector in its cell,
            // which stays the same wherever the cell is shared.
            for (const Selector* part : {&s.first(), &s.second()}) {
                if (passed.contains(part)) continue;
                TRY(check_locatable(*part, passed));
                passed.insert(part);
            }
            return {};
        }
        // Reached only when the kind is none of the enumerators handled above, as those cases all
        // return.
        glyve_fault("selector of an unknown kind");
    });
}

} // namespace

Result<void, HintedString> selector_check_locatable(const Selector& s) {
    // The memo lives for one call only: addresses identify parts just as long as `s` keeps them
    // alive, and may be reused afterwards.
    CheckMemo passed;
    return check_locatable(s, passed);
}

bool Cast<LocatableSelector>::castable(const Value& v) { return Cast<Selector>::castable(v); }
CastInfo Cast<LocatableSelector>::info() { return locatable_info(); }

HintedResult<LocatableSelector> locatable_selector_from_value(Value value) {
    // Tested here first so that a wrong type is reported with the locatable list. Left to
    // `selector_from_value`, the error would also offer strings and regexes, which cannot succeed.
    if (!Cast<Selector>::castable(value)) return err(cast_info_error(locatable_info(), value));
    Selector s = TRY(selector_from_value(std::move(value)));
    // A non-empty string gets as far as this line and fails with "text is not locatable".
    TRY(selector_check_locatable(s));
    return LocatableSelector{std::move(s)};
}

SourceResult<Selector> args_expect_selector(Args& args, std::string_view what) {
    return args_expect<Selector>(args, what);
}
SourceResult<LocatableSelector> args_expect_locatable_selector(Args& args, std::string_view what) {
    return args_expect<LocatableSelector>(args, what);
}
SourceResult<CowVec<Selector>> args_all_selectors(Args& args) { return args_all_cast<Selector>(args); }

// ---------------------------------------------------------------------------
// Representation, equality, hashing

namespace {

// The filters as a dictionary of field names, for the representation.
Dict filters_dict(const Selector& s) {
    Dict fields;
    // Filters must be present; `put_repr` returns before calling this when there are none.
    const FieldFilters& filters = *s.filters();
    for (std::size_t i = 0; i < filters.size(); ++i) {
        dict_map_insert(fields.make_mut(), Str(element_field_name(s.element(), filters[i].field)), filters[i].value);
    }
    return fields;
}

} // namespace

namespace {

// The representation is appended to one buffer, so a chain like
// `s = s.within(a)` costs its text once; only or/and lists render their
// members apart, to lay them out. Selectors that share sub-selectors
// (`s = s.or(s)` in a loop) have texts exponentially longer than
// themselves: every append checks the string size limit, and a shared list
// is rendered once per call.
using ReprMemo = std::unordered_map<const void*, Str>;

// Written as a subtraction so that no sum can overflow: the first test makes sure that
// `kMaxStringBytes - have` does not wrap. Reaching the limit exactly is allowed.
bool fits(std::size_t have, std::size_t more) { return have <= kMaxStringBytes && more <= kMaxStringBytes - have; }

// Appends the whole piece or nothing. A false travels up through the `&&` chains of `put_repr` to
// `repr_selector`, which then gives up on the text.
bool put(std::string& out, std::string_view piece) {
    if (!fits(out.size(), piece.size())) return false;
    out.append(piece);
    return true;
}

// Returns false once a text would pass the limit. `out` may then hold a partial text, which
// callers throw away.
bool put_repr(const Selector& s, std::string& out, ReprMemo& memo) {
    return grow_stack([&]() -> bool {
        switch (s.kind()) {
        case SelectorKind::Elem: {
            if (!put(out, s.element().name)) return false;
            if (!s.filters()) return true;
            // The dictionary's own parentheses serve as those of the call, as in
            // `heading.where(level: 1)`. A dictionary that fails to render counts as a failure of
            // the whole text.
            Result<Str, Str> fields = try_repr_value(Value(filters_dict(s)));
            return fields && put(out, ".where") && put(out, fields->view());
        }
        case SelectorKind::Location: return put(out, "location(..)");
        case SelectorKind::Label: return put(out, repr_label(s.lbl()).view());
        case SelectorKind::Regex:
            return put(out, "regex(") && put(out, repr_string_literal(s.re().pattern().view()).view()) &&
                   put(out, ")");
        case SelectorKind::Can: return put(out, "selector(..)");
        case SelectorKind::Or:
        case SelectorKind::And: {
            // Written before the memo lookup because the memo holds only the list that follows. An
            // `or` and an `and` over the same storage can therefore use one entry.
            if (!put(out, s.kind() == SelectorKind::Or ? "selector.or" : "selector.and")) return false;
            const void* key = s.list().data();
            if (auto it = memo.find(key); it != memo.end()) return put(out, it->second.view());
            CowVec<Str> parts;
            parts.reserve(s.list().size());
            std::size_t size = 0;
            for (const Selector& member : s.list()) {
                std::string part;
                // Each member is rendered into an empty buffer, so `put` limits that member alone.
                // The running `size`, with 4 bytes allowed per member on top of its text, limits
                // the members together before the list is laid out.
                if (!put_repr(member, part, memo) || !fits(size, part.size() + 4)) return false;
                size += part.size() + 4;
                parts.push_back(Str(part));
            }
            Str list = repr_pretty_list(parts.as_span(), false);
            if (!s.list().empty()) memo.emplace(key, list);
            return put(out, list.view());
        }
        case SelectorKind::Before:
        case SelectorKind::After:
            // Both operands go straight into `out` with the method between them. `inclusive` is
            // written only when false, as true is the default: `heading.before(figure)` against
            // `heading.before(figure, inclusive: false)`.
            return put_repr(s.first(), out, memo) &&
                   put(out, s.kind() == SelectorKind::Before ? ".before(" : ".after(") &&
                   put_repr(s.second(), out, memo) && put(out, s.inclusive() ? "" : ", inclusive: false") &&
                   put(out, ")");
        case SelectorKind::Within:
            return put_repr(s.first(), out, memo) && put(out, ".within(") && put_repr(s.second(), out, memo) &&
                   put(out, ")");
        }
        glyve_fault("selector of an unknown kind");
    });
}

// A lower bound of the text's length (each list in its one-line form),
// counted over the shared graph, so hopeless texts fail before writing.
using SizeMemo = std::unordered_map<const void*, std::size_t>;

std::size_t min_repr_size(const Selector& s, SizeMemo& memo) {
    // One past the limit stands for every larger size, so the result still compares as too long.
    static constexpr std::size_t kOver = kMaxStringBytes + 1;
    // Caps each sum at `kOver`. Sizes that double with every level of sharing would otherwise wrap
    // round to a small number and pass the limit check.
    auto add = [](std::size_t a, std::size_t b) { return std::min(kOver, a + b); };
    return grow_stack([&]() -> std::size_t {
        switch (s.kind()) {
        case SelectorKind::Elem: return s.element().name.size() + (s.filters() ? 9 : 0);
        case SelectorKind::Location:
        // `location(..)` and `selector(..)` are 12 characters each.
        case SelectorKind::Can: return 12;
        case SelectorKind::Label: return 2;
        // `regex(` and `)` make 7, the two quotes 9. Escapes in the pattern can only add to that,
        // so the sum remains a lower bound.
        case SelectorKind::Regex: return add(9, s.re().pattern().size());
        case SelectorKind::Or:
        case SelectorKind::And: {
            // `selector.or` has 11 characters and the empty parentheses 2; `selector.and` is one
            // longer, which a lower bound may ignore.
            if (s.list().empty()) return 13;
            const void* key = s.list().data();
            if (auto it = memo.find(key); it != memo.end()) return it->second;
            std::size_t size = 11;
            // Two parentheses and a comma with a space between members come to 2 per member: for
            // three members, 2 + 2 * 2 = 6 = 3 * 2.
            for (const Selector& member : s.list()) size = add(size, add(2, min_repr_size(member, memo)));
            memo.emplace(key, size);
            return size;
        }
        case SelectorKind::Before:
        case SelectorKind::After:
        case SelectorKind::Within:
            // `.after(` and `)` make 8 characters; `.before(` and `.within(` need one more, so 8
            // holds for all three.
            return add(8, add(min_repr_size(s.first(), memo), min_repr_size(s.second(), memo)));
        }
        return 0;
    });
}

} // namespace

// Works in two steps. The lower bound costs one visit per shared list and turns down hopeless
// texts before anything is written. A text that passes may still turn out too long, since line
// breaks, indentation and filter values are not counted, and then `put_repr` fails. Both cases
// give the same fixed text, so callers need not handle an error.
Str repr_selector(const Selector& s) {
    SizeMemo sizes;
    if (min_repr_size(s, sizes) > kMaxStringBytes) return Str(kReprTooLong);
    ReprMemo memo;
    std::string out;
    if (!put_repr(s, out, memo)) return Str(kReprTooLong);
    return Str(out);
}

void locatable_selector_debug(const LocatableSelector& s, DebugFormatter& f) {
    f.tuple("LocatableSelector").entry([&] { selector_debug(s.selector, f); }).finish();
}

void selector_debug(const Selector& s, DebugFormatter& f) {
    f.write("Selector(");
    f.write(repr_selector(s).view());
    f.write(")");
}

namespace {

// Compares position by position, so the same filters in a different order are unequal. Two absent
// lists are equal, but an absent list and an empty one are not.
bool filters_eq(const std::optional<FieldFilters>& a, const std::optional<FieldFilters>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    if (a->size() != b->size()) return false;
    for (std::size_t i = 0; i < a->size(); ++i) {
        if ((*a)[i].field != (*b)[i].field || !value_eq((*a)[i].value, (*b)[i].value)) return false;
    }
    return true;
}

} // namespace

// Sub-selectors are shared, so a selector built by combining one with
// itself (`s = s.or(s)` in a loop) is a graph far smaller than its tree:
// equality tests identity first, and hashing digests each shared list or
// cell once per call.
bool selector_eq(const Selector& a, const Selector& b) {
    // Also settles operands that both sides share: the same cell gives the same address, so the
    // walk does not descend into it.
    if (&a == &b) return true;
    if (a.kind() != b.kind()) return false;
    return grow_stack([&]() -> bool {
        switch (a.kind()) {
        // Elements are compared by address, so there must be one `Element` object for each
        // element.
        case SelectorKind::Elem: return &a.element() == &b.element() && filters_eq(a.filters(), b.filters());
        case SelectorKind::Location: return a.loc() == b.loc();
        case SelectorKind::Label: return a.lbl() == b.lbl();
        // Goes by the text of the pattern: `[ab]` and `a|b` match the same but are unequal.
        case SelectorKind::Regex: return a.re().pattern() == b.re().pattern();
        case SelectorKind::Can: return a.cap() == b.cap();
        case SelectorKind::Or:
        case SelectorKind::And: {
            // Without this, comparing two lists that share storage would visit their members again
            // at every level.
            if (a.list().shares_storage_with(b.list())) return true;
            if (a.list().size() != b.list().size()) return false;
            // Order matters, so `heading.or(figure)` and `figure.or(heading)` are unequal although
            // they select the same elements.
            for (std::size_t i = 0; i < a.list().size(); ++i) {
                if (!selector_eq(a.list()[i], b.list()[i])) return false;
            }
            return true;
        }
        case SelectorKind::Before:
        case SelectorKind::After:
            return a.inclusive() == b.inclusive() && selector_eq(a.first(), b.first()) &&
                   selector_eq(a.second(), b.second());
        case SelectorKind::Within: return selector_eq(a.first(), b.first()) && selector_eq(a.second(), b.second());
        }
        return false;
    });
}

namespace {

// Digests of the shared parts met during one hashing call, by address.
using HashMemo = std::unordered_map<const void*, Hash128>;

void hash_into(const Selector& s, Sip13Hasher128& h, HashMemo& memo);

// Returns the remembered digest for `key` or lets `write` fill a fresh hasher. The digest may
// depend only on what lies behind the key, which is why `write` gets `sub` and not the caller's
// hasher: a part met again elsewhere must contribute the same bytes. `write` may itself add
// entries to `memo`, so the new entry goes in only after it is done.
Hash128 memo_digest(const void* key, HashMemo& memo, const auto& write) {
    if (auto it = memo.find(key); it != memo.end()) return it->second;
    Sip13Hasher128 sub;
    write(sub);
    const Hash128 digest = sub.finish128();
    memo.emplace(key, digest);
    return digest;
}

// `s` must be the selector inside a cell, whose address holds for the whole call. With a
// temporary, the address could come up again for another selector and bring back the wrong digest.
void hash_shared(const Selector& s, Sip13Hasher128& h, HashMemo& memo) {
    h.write_hash128(memo_digest(&s, memo, [&](Sip13Hasher128& sub) { hash_into(s, sub, memo); }));
}

// The kind goes in first, so kinds with the same contents hash apart. Whatever is written here
// must also be compared by `selector_eq`; otherwise two equal selectors could get different
// hashes.
void hash_into(const Selector& s, Sip13Hasher128& h, HashMemo& memo) {
    grow_stack([&]() {
        h.write_u64(static_cast<uint64_t>(s.kind()));
        switch (s.kind()) {
        case SelectorKind::Elem: {
            element_identity_hash(s.element(), h);
            // Tells absent filters from an empty list, the same distinction that `filters_eq`
            // makes.
            h.write_u64(s.filters() ? 1 : 0);
            if (!s.filters()) break;
            const FieldFilters& filters = *s.filters();
            h.write_len(filters.size());
            for (std::size_t i = 0; i < filters.size(); ++i) {
                h.write_u8(filters[i].field);
                hash_value(filters[i].value, h);
            }
            break;
        }
        case SelectorKind::Location:
            h.write_u64(s.loc().lo);
            h.write_u64(s.loc().hi);
            break;
        case SelectorKind::Label: h.write_u64(s.lbl().raw()); break;
        case SelectorKind::Regex: h.write_str(s.re().pattern().view()); break;
        case SelectorKind::Can: h.write_u64(s.cap().lo); break;
        case SelectorKind::Or:
        case SelectorKind::And: {
            const CowVec<Selector>& list = s.list();
            // Kind and length stay outside the remembered digest, which covers the members alone.
            // An empty list ends here, so its address is never used as a key.
            h.write_len(list.size());
            if (list.empty()) break;
            // In `s.or(s)` both members have the same list behind them; the second one finds its
            // digest already in `memo`.
            h.write_hash128(memo_digest(list.data(), memo, [&](Sip13Hasher128& sub) {
                for (const Selector& member : list) hash_into(member, sub, memo);
            }));
            break;
        }
        case SelectorKind::Before:
        case SelectorKind::After:
            hash_shared(s.first(), h, memo);
            hash_shared(s.second(), h, memo);
            h.write_u8(s.inclusive() ? 1 : 0);
            break;
        case SelectorKind::Within:
            hash_shared(s.first(), h, memo);
            hash_shared(s.second(), h, memo);
            break;
        }
    });
}

} // namespace

void hash_selector(const Selector& s, Sip13Hasher128& h) {
    // The digest is kept in the selector for later calls, so a selector must not change once it
    // has been hashed.
    if (const std::optional<Hash128> digest = s.digest_.get()) {
        h.write_hash128(*digest);
        return;
    }
    HashMemo memo;
    Sip13Hasher128 sub;
    // Hashed into `sub` and not into `h`, so that the first call and the later, cached ones write
    // the same thing to `h`: the finished digest. Writing the fields straight into `h` would make
    // the first hash differ from the second.
    hash_into(s, sub, memo);
    const Hash128 digest = sub.finish128();
    s.digest_.set(digest);
    h.write_hash128(digest);
}

// ---------------------------------------------------------------------------
// The markup functions

namespace {

CastInfo selector_returns() { return CastInfo::of_type(kSelectorType); }

SourceResult<Value> selector_wrapper(Engine&, Tracked<Context>, Args& args) {
    Selector target = TRY(args_expect_selector(args, "target"));
    // Must follow the reads: it fails on whatever is left, so called earlier it would reject
    // `target` itself.
    TRY(args_finish(args));
    return selector_value(std::move(target));
}

std::vector<ParamInfo> selector_params() {
    std::vector<ParamInfo> params;
    params.push_back(param_positional(
        "target", "Can be an element function like a `heading` or `figure`, a `{<label>}` or a more complex selector like `{heading.where(level: 1)}`.",
        selector_info()));
    return params;
}

// Parameters and return type are given as functions because they allocate; the record itself can
// then be a constant.
constinit const NativeFunc kSelectorConstructor{
    .name = "selector",
    .title = "Construct",
    .docs = "Turns a value into a selector. The following values are accepted:\n"
            "- An element function like a `heading` or `figure`.\n"
            "- A `{<label>}`.\n"
            "- A more complex selector like `{heading.where(level: 1)}`.",
    .wrapper = &selector_wrapper,
    .build_params = &selector_params,
    .build_returns = &selector_returns,
};

// `or` and `and`: the others in argument order, then `self`.
SourceResult<Value> combine(Args& args, SelectorKind kind) {
    // Taken before the rest, because `args_all_selectors` would otherwise collect `self` as one of
    // the others.
    Selector self = TRY(args_expect_selector(args, "self"));
    CowVec<Selector> list = TRY(args_all_selectors(args));
    TRY(args_finish(args));
    // The position shows in the text and counts for equality and hash: `heading.or(figure)` is
    // represented as `selector.or(figure, heading)`.
    list.push_back(std::move(self));
    return selector_value(kind == SelectorKind::Or ? Selector::or_(std::move(list)) : Selector::and_(std::move(list)));
}

SourceResult<Value> or_wrapper(Engine&, Tracked<Context>, Args& args) { return combine(args, SelectorKind::Or); }
SourceResult<Value> and_wrapper(Engine&, Tracked<Context>, Args& args) { return combine(args, SelectorKind::And); }

std::vector<ParamInfo> combine_params() {
    std::vector<ParamInfo> params;
    params.push_back(param_positional("self", "", selector_info()));
    params.push_back(param_variadic("others", "The other selectors to match on.", selector_info()));
    return params;
}

constinit const NativeFunc kOr{
    .name = "or",
    .title = "Or",
    .docs = "Selects all elements that match this or any of the other selectors.",
    .wrapper = &or_wrapper,
    .build_params = &combine_params,
    .build_returns = &selector_returns,
};

constinit const NativeFunc kAnd{
    .name = "and",
    .title = "And",
    .docs = "Selects all elements that match this and all of the other selectors.",
    .wrapper = &and_wrapper,
    .build_params = &combine_params,
    .build_returns = &selector_returns,
};

// Describes the default for the parameter lists only. `bound` applies its own with
// `value_or(true)`, so the two have to agree.
Value default_true() { return Value::boolean(true); }

// `before` and `after`: the other selector, then `inclusive` (true when
// absent).
SourceResult<Value> bound(Args& args, SelectorKind kind) {
    Selector self = TRY(args_expect_selector(args, "self"));
    // Names the argument in error messages and has to match the name given in `before_params` or
    // `after_params`.
    const std::string_view what = kind == SelectorKind::Before ? "end" : "start";
    // Only the boundary has to be locatable. `self` may be any selector, even a text one.
    LocatableSelector other = TRY(args_expect_locatable_selector(args, what));
    const std::optional<bool> inclusive = TRY(args_named_bool(args, "inclusive"));
    TRY(args_finish(args));
    const bool incl = inclusive.value_or(true);
    return selector_value(kind == SelectorKind::Before ? Selector::before(std::move(self), std::move(other.selector), incl)
                                                       : Selector::after(std::move(self), std::move(other.selector), incl));
}

SourceResult<Value> before_wrapper(Engine&, Tracked<Context>, Args& args) { return bound(args, SelectorKind::Before); }
SourceResult<Value> after_wrapper(Engine&, Tracked<Context>, Args& args) { return bound(args, SelectorKind::After); }

std::vector<ParamInfo> before_params() {
    std::vector<ParamInfo> params;
    params.push_back(param_positional("self", "", selector_info()));
    params.push_back(param_positional("end", "The original selection will end at the first match of `end`.",
                                      locatable_info()));
    params.push_back(param_named("inclusive",
                                 "Whether `end` itself should match or not. This is only relevant if both selectors "
                                 "match the same type of element. Defaults to `{true}`.",
                                 Cast<bool>::info(), &default_true));
    return params;
}

std::vector<ParamInfo> after_params() {
    std::vector<ParamInfo> params;
    params.push_back(param_positional("self", "", selector_info()));
    params.push_back(param_positional("start", "The original selection will start at the first match of `start`.",
                                      locatable_info()));
    params.push_back(param_named("inclusive",
                                 "Whether `start` itself should match or not. This is only relevant if both "
                                 "selectors match the same type of element. Defaults to `{true}`.",
                                 Cast<bool>::info(), &default_true));
    return params;
}

constinit const NativeFunc kBefore{
    .name = "before",
    .title = "Before",
    .docs = "Returns a modified selector that will only match elements that occur before the first match of `end`.\n\n"
            "This selector is only supported by introspection functions, not by show rules.",
    .wrapper = &before_wrapper,
    .build_params = &before_params,
    .build_returns = &selector_returns,
};

constinit const NativeFunc kAfter{
    .name = "after",
    .title = "After",
    .docs = "Returns a modified selector that will only match elements that occur after the first match of "
            "`start`.\n\nThis selector is only supported by introspection functions, not by show rules.",
    .wrapper = &after_wrapper,
    .build_params = &after_params,
    .build_returns = &selector_returns,
};

SourceResult<Value> within_wrapper(Engine&, Tracked<Context>, Args& args) {
    Selector self = TRY(args_expect_selector(args, "self"));
    // The ancestor is checked for being locatable, `self` is not, as in `bound`.
    LocatableSelector ancestor = TRY(args_expect_locatable_selector(args, "ancestor"));
    TRY(args_finish(args));
    return selector_value(Selector::within(std::move(self), std::move(ancestor.selector)));
}

std::vector<ParamInfo> within_params() {
    std::vector<ParamInfo> params;
    params.push_back(param_positional("self", "", selector_info()));
    params.push_back(param_positional("ancestor",
                                      "Only matches of `self` that are descendants of an element matching `ancestor` "
                                      "are included. An element is not considered its own ancestor.",
                                      locatable_info()));
    return params;
}

constinit const NativeFunc kWithin{
    .name = "within",
    .title = "Within",
    .docs = "Returns a modified selector that will only match elements that are descendants of an element matching "
            "`ancestor`.\n\nThis selector is only supported by introspection functions, not by show rules.",
    .wrapper = &within_wrapper,
    .build_params = &within_params,
    .build_returns = &selector_returns,
};

// `where` leaves positional arguments in the list: the call finishes them
// after the method returns, so `heading.where(1)` fails with "unexpected
// argument".
SourceResult<Value> where_wrapper(Engine&, Tracked<Context>, Args& args) {
    // Taken first, as the positional `self`. The named arguments that remain all count as fields,
    // so a misspelt one is reported as a field the element lacks and not as an unexpected
    // argument.
    Func self = TRY(args_expect_func(args, "self"));
    const Dict fields = args_named_dict(args);
    std::size_t kept = 0;
    std::span<Arg> items = args.items.make_mut();
    // Moves the unnamed arguments to the front in their order: from `1, level: 2, 3` the items `1,
    // 3` remain, `kept` is 2 and the tail is cut off below.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].name) continue;
        // As long as nothing has been skipped, the item is already in place; moving it onto itself
        // could leave it empty.
        if (kept != i) items[kept] = std::move(items[i]);
        ++kept;
    }
    args_items_truncate(args.items, kept);

    // `args_expect_func` lets other functions through, so this test has to come before
    // `as_element`.
    if (self.kind() != FuncKind::Element) {
        return err(hinted_error_at(args.span, selector_message("`where()` can only be called on element functions")));
    }
    const Element& elem = self.as_element();
    FieldFilters filters;
    for (const auto& entry : fields.map()) {
        // `label` has a reserved id and is not looked up in the element, so it is accepted as a
        // filter for every element.
        uint8_t id = kLabelFieldId;
        if (entry.key.view() != "label") {
            const std::optional<uint8_t> found = elem.field_id(entry.key.view());
            // Field names are resolved to ids here, once, so an unknown name fails when the
            // selector is written and not when it is matched.
            if (!found) {
                Str text("element `");
                text.append(elem.name);
                text.append("` does not have field `");
                text.append(entry.key.view());
                text.append("`");
                return err(hinted_error_at(args.span, hinted_from_message(std::move(text))));
            }
            id = *found;
        }
        filters.push_back(FieldFilter{id, entry.value});
    }
    return selector_value(Selector::elem(elem, std::move(filters)));
}

std::vector<ParamInfo> where_params() {
    std::vector<ParamInfo> params;
    params.push_back(param_positional("self", "", CastInfo::of_kind(ValueKind::Func)));
    ParamInfo fields = param_variadic("fields", "The fields to filter for.", CastInfo::any());
    // `param_variadic` is meant for positional arguments; with the flags switched it describes any
    // number of named ones, which is how `where_wrapper` reads them.
    fields.positional = false;
    fields.named = true;
    params.push_back(std::move(fields));
    return params;
}

constinit const NativeFunc kWhere{
    .name = "where",
    .title = "Where",
    .docs = "Returns a selector that filters for elements belonging to this function whose fields have the values of "
            "the given arguments.",
    .wrapper = &where_wrapper,
    .build_params = &where_params,
    .build_returns = &selector_returns,
};

} // namespace

const NativeFunc& selector_constructor() { return kSelectorConstructor; }
// Handed out by itself and not through `selector_type_scope`, because its `self` is a function:
// `where` is called on an element such as `heading`, not on a selector.
const NativeFunc& func_where_native() { return kWhere; }

// The order of the calls is the order of the names in the scope. Each binding takes on
// `scope.category` as it is at that moment, so a category has to be set before this runs.
void selector_type_scope(Scope& scope) {
    scope_define(scope, "or", Value(Func::native(kOr)));
    scope_define(scope, "and", Value(Func::native(kAnd)));
    scope_define(scope, "before", Value(Func::native(kBefore)));
    scope_define(scope, "after", Value(Func::native(kAfter)));
    scope_define(scope, "within", Value(Func::native(kWithin)));
}

} // namespace glyve
