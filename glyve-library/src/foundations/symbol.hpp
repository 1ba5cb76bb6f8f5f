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

// The text of the variant the symbol selects.
std::string_view symbol_select_variant(const Symbol& symbol);

} // namespace glyve
