#pragma once
// `Symbol`: a named character or short text with variants selected by
// modifiers. Three forms:
//
//   single    one static text
//   complex   a static variant list from the built-in tables, nothing applied
//   modified  a shared record: the variant list (static, or built at run time)
//             and the applied modifiers joined by "."
//
// 24 bytes: the form byte, then a static text, a static list or the record.
// Static data lives for the whole run and is never counted; copying the
// modified form shares its record, which never changes once made.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/cow_vec.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

// A variant of a built-in symbol: modifier set (names joined by "."), value,
// deprecation message (null when none).
struct StaticSymbolVariant {
    std::string_view modifiers;
    std::string_view value;
    const char* deprecation = nullptr;
};

// A variant built at run time.
struct SymbolVariant {
    Str modifiers;
    Str value;
    std::optional<Str> deprecation;
};

struct SymbolRecord : Counted {
    // Exactly one of the two lists is used, as `owned` says.
    std::span<const StaticSymbolVariant> static_list;
    CowVec<SymbolVariant> owned_list;
    bool owned = false;
    Str modifiers;
};

enum class SymbolForm : uint8_t { Single = 0, Complex = 1, Modified = 2 };

class Symbol {
public:
    static Symbol single(std::string_view text) noexcept {
        Symbol s(SymbolForm::Single);
        s.u_.text = text;
        return s;
    }
    // `list` is never empty.
    static Symbol complex(std::span<const StaticSymbolVariant> list) noexcept {
        Symbol s(SymbolForm::Complex);
        s.u_.list = list;
        return s;
    }
    static Symbol modified(IntrusivePtr<SymbolRecord> record) noexcept {
        Symbol s(SymbolForm::Modified);
        s.u_.record = record.leak();
        return s;
    }

    Symbol(const Symbol& o) noexcept : form_(o.form_), u_(o.u_) {
        if (form_ == SymbolForm::Modified) u_.record->retain();
    }
    Symbol(Symbol&& o) noexcept : form_(o.form_), u_(o.u_) { o.form_ = SymbolForm::Single; }
    Symbol& operator=(Symbol o) noexcept {
        std::swap(form_, o.form_);
        std::swap(u_, o.u_);
        return *this;
    }
    ~Symbol() {
        if (form_ == SymbolForm::Modified && u_.record->release()) delete u_.record;
    }

    SymbolForm form() const noexcept { return form_; }
    std::string_view single_text() const noexcept { return u_.text; }
    std::span<const StaticSymbolVariant> static_list() const noexcept { return u_.list; }
    const SymbolRecord& record() const noexcept { return *u_.record; }

private:
    explicit Symbol(SymbolForm form) noexcept : form_(form) {}

    SymbolForm form_;
    union U {
        std::string_view text;
        std::span<const StaticSymbolVariant> list;
        const SymbolRecord* record;
        U() noexcept : text() {}
    } u_;
};

static_assert(sizeof(Symbol) == 24);

// One variant, whichever list holds it.
struct SymbolVariantView {
    std::string_view modifiers;
    std::string_view value;
    std::optional<std::string_view> deprecation;
};

// The variant list of a complex or modified symbol (empty for a single
// one), static or owned.
class SymbolVariants {
public:
    explicit SymbolVariants(const Symbol& symbol) noexcept;
    std::size_t size() const noexcept { return owned_ ? owned_->size() : static_.size(); }
    SymbolVariantView operator[](std::size_t i) const noexcept;
    // Whether both views read the very same list.
    bool same_list(const SymbolVariants& o) const noexcept;

private:
    std::span<const StaticSymbolVariant> static_;
    const CowVec<SymbolVariant>* owned_ = nullptr;
};

// The modifiers applied to a symbol, joined by "."; empty unless modified.
std::string_view symbol_applied_modifiers(const Symbol& symbol) noexcept;

// Whether a modifier set (names joined by ".") holds `name` as one of its
// parts; the empty set holds nothing.
bool modifier_set_contains(std::string_view set, std::string_view name) noexcept;

// The text of the variant the symbol selects: for a complex symbol the one
// with the fewest modifiers; for a modified one, among the variants holding
// every applied modifier, the one matching most of them, then the one with
// the fewest modifiers; ties keep the earlier variant.
std::string_view symbol_select_variant(const Symbol& symbol);
// The whole variant that `symbol_select_variant` picks (for a single
// symbol: its text, without modifiers or deprecation).
SymbolVariantView symbol_selected_variant(const Symbol& symbol);

// The variants still reachable with the applied modifiers, each rendered as
// its quoted value, or as ("{remaining modifiers}", "{value}").
CowVec<Str> symbol_variant_reprs(const Symbol& symbol);

struct NativeFunc;
// The constructor `symbol`: a symbol from default variants and
// (modifiers, value) pairs, every problem reported together.
const NativeFunc& symbol_constructor();

} // namespace glyve
