#pragma once
// `PicoStr`: a 64-bit identifier for names (field names, labels, attribute
// names), so that names compare and hash as integers.
//
//   top bit set   the text is packed into bits 0-59: up to 12 characters of
//                 5 bits each, the first lowest; code 0 ends the text
//                 (1-26 'a'-'z', 27 '-', 28-31 '1'-'4')
//   1 to 65       the n-th entry of the fixed exception list (byte order)
//   66 and up     the (n - 66)-th text interned at run time
//
// Equal texts always get equal identifiers. Packed names and exceptions need
// no lock and no table; other texts go to the process-wide `PicoInterner`
// (read-write lock, texts copied once and kept for the life of the process).
// `pico_static_code` is for names the engine knows in advance: only packed
// names and exceptions are allowed, so in a constant expression a bad name
// fails to compile and at run time it is a program fault.

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace glyve {

class PicoStr {
public:
    static constexpr uint64_t kPackedBit = uint64_t{1} << 63;
    static constexpr uint64_t kFirstRuntimeId = 66;

    constexpr explicit PicoStr(uint64_t raw) noexcept : raw_(raw) {}
    constexpr uint64_t raw() const noexcept { return raw_; }
    constexpr bool is_packed() const noexcept { return (raw_ & kPackedBit) != 0; }

    friend constexpr bool operator==(PicoStr, PicoStr) = default;
    friend constexpr auto operator<=>(PicoStr, PicoStr) = default;

private:
    uint64_t raw_;
};

// The text of a `PicoStr`: packed texts are held inline, others borrowed from
// the exception list or the interner, which live for the process.
class PicoResolved {
public:
    explicit PicoResolved(std::string_view borrowed) noexcept : borrowed_(borrowed) {}
    PicoResolved(const char* bytes, std::size_t len) noexcept : len_(static_cast<uint8_t>(len)), inline_(true) {
        std::memcpy(bytes_, bytes, len);
    }

    // The text; for a packed name it points into this object.
    std::string_view inline_str_as_slice() const noexcept { return inline_ ? std::string_view(bytes_, len_) : borrowed_; }
    std::string_view view() const noexcept { return inline_str_as_slice(); }
    std::string to_string() const { return std::string(view()); }

private:
    std::string_view borrowed_;
    char bytes_[12] = {};
    uint8_t len_ = 0;
    bool inline_ = false;
};

namespace detail {

inline constexpr std::array<std::string_view, 65> kPicoExceptions = {
    "accept-charset",
    "allowfullscreen",
    "annotation-xml",
    "aria-activedescendant",
    "aria-autocomplete",
    "aria-colcount",
    "aria-colindex",
    "aria-controls",
    "aria-describedby",
    "aria-disabled",
    "aria-dropeffect",
    "aria-errormessage",
    "aria-expanded",
    "aria-haspopup",
    "aria-keyshortcuts",
    "aria-labelledby",
    "aria-multiline",
    "aria-multiselectable",
    "aria-orientation",
    "aria-placeholder",
    "aria-posinset",
    "aria-readonly",
    "aria-relevant",
    "aria-required",
    "aria-roledescription",
    "aria-rowcount",
    "aria-rowindex",
    "aria-selected",
    "aria-valuemax",
    "aria-valuemin",
    "aria-valuenow",
    "aria-valuetext",
    "autocapitalize",
    "cjk-latin-spacing",
    "contenteditable",
    "discretionary-ligatures",
    "fetchpriority",
    "formnovalidate",
    "h5",
    "h6",
    "historical-ligatures",
    "linethickness",
    "mmultiscripts",
    "movablelimits",
    "number-clearance",
    "number-margin",
    "numbering-scope",
    "onbeforeprint",
    "onbeforeunload",
    "onlanguagechange",
    "onmessageerror",
    "onrejectionhandled",
    "onunhandledrejection",
    "page-numbering",
    "par-line-marker",
    "popovertarget",
    "popovertargetaction",
    "referrerpolicy",
    "shadowrootclonable",
    "shadowrootcustomelementregistry",
    "shadowrootdelegatesfocus",
    "shadowrootmode",
    "shadowrootserializable",
    "transparentize",
    "writingsuggestions",
};

constexpr uint8_t pico_char_code(char c) noexcept {
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 1);
    if (c == '-') return 27;
    if (c >= '1' && c <= '4') return static_cast<uint8_t>(c - '1' + 28);
    return 0;
}

// Steps 1 and 2 of interning: packing, then the exception list.
constexpr std::optional<PicoStr> pico_known(std::string_view text) noexcept {
    if (text.size() <= 12) {
        uint64_t packed = 0;
        bool ok = true;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const uint8_t code = pico_char_code(text[i]);
            if (code == 0) {
                ok = false;
                break;
            }
            packed |= uint64_t{code} << (5 * i);
        }
        if (ok) return PicoStr(PicoStr::kPackedBit | packed);
    }
    // std::string_view orders byte-wise (char_traits<char> compares as
    // unsigned char), a shorter text before a longer one with its prefix.
    const auto* it = std::lower_bound(kPicoExceptions.begin(), kPicoExceptions.end(), text);
    if (it != kPicoExceptions.end() && *it == text) {
        return PicoStr(static_cast<uint64_t>(it - kPicoExceptions.begin()) + 1);
    }
    return std::nullopt;
}

[[noreturn]] void pico_static_code_fault(std::string_view text);

} // namespace detail

// The run-time table; the process has one (`global()`), tests make their own.
class PicoInterner {
public:
    PicoInterner() = default;
    PicoInterner(const PicoInterner&) = delete;
    PicoInterner& operator=(const PicoInterner&) = delete;

    static PicoInterner& global();

    // Interns a text that neither packs nor is an exception (ids from 66).
    PicoStr intern(std::string_view text);
    // The text of a run-time id; an id never handed out is a program fault.
    std::string_view resolve(PicoStr id) const;
    std::size_t size() const;

private:
    mutable std::shared_mutex lock_;
    std::unordered_map<std::string_view, uint64_t> ids_;
    std::deque<std::string> texts_; // never moves its elements
};

PicoStr pico_intern(std::string_view text);

constexpr PicoStr pico_static_code(std::string_view text) {
    if (auto known = detail::pico_known(text)) return *known;
    detail::pico_static_code_fault(text);
}

PicoResolved pico_resolve(PicoStr id);

} // namespace glyve
