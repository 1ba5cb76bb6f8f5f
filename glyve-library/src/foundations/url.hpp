#pragma once
// `Url`: the text of a web or file address that a link destination holds,
// 1 to 8000 bytes, made only by `url_new`, so that the link constructor,
// bare links of markup and bibliography entries all meet the same limits
// and messages. Copies share the text.

#include <cstddef>
#include <string_view>
#include <utility>

#include "glyve-utils/src/result.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

inline constexpr std::size_t kUrlMaxBytes = 8000;

class Url {
public:
    const Str& str() const noexcept { return text_; }
    std::string_view view() const noexcept { return text_.view(); }
    friend bool operator==(const Url&, const Url&) = default;

private:
    friend Result<Url, Str> url_new(Str text);
    explicit Url(Str text) : text_(std::move(text)) {}
    Str text_;
};

// Checks an address, length first: "URL is too long" past 8000 bytes, "URL
// must not be empty"; no syntax check and no normalisation (a `javascript:`
// address passes: writers escape it where it lands).
inline Result<Url, Str> url_new(Str text) {
    if (text.view().size() > kUrlMaxBytes) return err(Str("URL is too long"));
    if (text.view().empty()) return err(Str("URL must not be empty"));
    return Url(std::move(text));
}

} // namespace glyve
