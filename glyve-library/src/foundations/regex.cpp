/*
 * Wraps an RE2 engine and its pattern text in one counted Impl that copies of a Regex share.
 * Compiling fills the Impl once, and the searches then only read it, turning the pieces RE2
 * returns into byte ranges of the searched text. The escaping functions build literal patterns,
 * and RegexObj exposes the pattern as a value whose equality, hash and representation rest on the
 * pattern text alone.
 */
#include "glyve-library/src/foundations/regex.hpp"

#include <re2/re2.h>

#include <array>
#include <memory>
#include <vector>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/foundations/value.hpp"

namespace glyve {

// RE2 objects are safe to search from many threads at once; they keep their
// own per-thread matching caches.
struct Regex::Impl : Counted {
    Str pattern;
    std::unique_ptr<RE2> re;
};

namespace {
// Room for the large patterns of text show rules; RE2's default is 8 MiB.
constexpr int64_t kRegexMaxMem = int64_t{64} << 20;
} // namespace

Result<Regex, Str> Regex::compile(std::string_view pattern) {
    RE2::Options options;
    // The failure goes back to the caller as a value, so RE2 need not log it too.
    options.set_log_errors(false);
    options.set_max_mem(kRegexMaxMem);
    auto re = std::make_unique<RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
    if (!re->ok()) return err(Str(re->error()));
    auto* impl = new Impl();
    impl->pattern = Str(pattern);
    impl->re = std::move(re);
    // The private constructor does not retain, so this handle takes over the new object's first
    // count.
    return Regex(impl);
}

// The source must still hold an Impl: a moved-from Regex has a null pointer and may only be
// assigned to or destroyed.
Regex::Regex(const Regex& o) noexcept : impl_(o.impl_) { impl_->retain(); }
Regex::Regex(Regex&& o) noexcept : impl_(std::exchange(o.impl_, nullptr)) {}
// The parameter is already a copy or a moved value; after the swap its destructor drops the old
// Impl, which also makes self-assignment work.
Regex& Regex::operator=(Regex o) noexcept {
    std::swap(impl_, o.impl_);
    return *this;
}
Regex::~Regex() {
    if (impl_ && impl_->release()) delete impl_;
}

const Str& Regex::pattern() const noexcept { return impl_->pattern; }

std::optional<ByteRange> Regex::search(std::string_view text, std::size_t start) const {
    // A start equal to the size is allowed, so an empty match at the very end can still be found.
    if (start > text.size()) return std::nullopt;
    re2::StringPiece input(text.data(), text.size());
    re2::StringPiece match;
    if (!impl_->re->Match(input, start, text.size(), RE2::UNANCHORED, &match, 1)) return std::nullopt;
    // The match points into the text, so the pointer difference is its offset: "b+" in "abbcbbb"
    // from byte 3 gives {4, 7}.
    const auto begin = static_cast<uint64_t>(match.data() - text.data());
    return ByteRange{begin, begin + match.size()};
}

bool Regex::is_match(std::string_view text, std::size_t start) const {
    if (start > text.size()) return false;
    re2::StringPiece input(text.data(), text.size());
    // Asking for no submatches spares RE2 the work of finding where the match lies.
    return impl_->re->Match(input, start, text.size(), RE2::UNANCHORED, nullptr, 0);
}

std::size_t Regex::group_count() const noexcept { return static_cast<std::size_t>(impl_->re->NumberOfCapturingGroups()); }

std::optional<ByteRange> Regex::search_groups(std::string_view text, std::size_t start,
                                              std::vector<std::optional<ByteRange>>& groups) const {
    groups.clear();
    if (start > text.size()) return std::nullopt;
    // Piece 0 is the whole match, so the array of 8 serves patterns with up to 7 groups.
    const std::size_t n = group_count() + 1;
    // Match loops call this once per match: few groups need no allocation.
    std::array<re2::StringPiece, 8> few;
    std::vector<re2::StringPiece> many;
    re2::StringPiece* pieces = few.data();
    if (n > few.size()) {
        many.resize(n);
        pieces = many.data();
    }
    re2::StringPiece input(text.data(), text.size());
    if (!impl_->re->Match(input, start, text.size(), RE2::UNANCHORED, pieces, static_cast<int>(n))) {
        return std::nullopt;
    }
    const auto range_of = [&](const re2::StringPiece& p) {
        const auto begin = static_cast<uint64_t>(p.data() - text.data());
        return ByteRange{begin, begin + p.size()};
    };
    groups.reserve(n - 1);
    // A group that took no part has no data; an empty one points into the text.
    for (std::size_t i = 1; i < n; ++i) {
        // For "(a)|(b)" on "b", group 1 gives none and group 2 gives {0, 1}.
        if (pieces[i].data() == nullptr) groups.emplace_back(std::nullopt);
        else groups.emplace_back(range_of(pieces[i]));
    }
    return range_of(pieces[0]);
}

namespace {
constexpr std::string_view kSpecial = "\\.+*?()|[]{}^$#&-~";
} // namespace

std::size_t regex_escaped_size(std::string_view text) noexcept {
    std::size_t size = text.size();
    for (char c : text) size += kSpecial.find(c) != std::string_view::npos ? 1 : 0;
    return size;
}

Str regex_escape(std::string_view text) {
    Str out;
    for (char c : text) {
        // Working by bytes is enough: the special characters are all ASCII, which UTF-8 does not
        // use inside longer characters.
        if (kSpecial.find(c) != std::string_view::npos) out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

void RegexObj::debug(DebugFormatter& f) const {
    f.write("Regex(");
    f.write_quoted(regex_.pattern().view());
    f.write(")");
}

Str RegexObj::repr() const {
    Str out("regex(");
    out.append(repr_string_literal(regex_.pattern().view()).view());
    out.push_back(')');
    return out;
}

bool RegexObj::eq(const Value& other) const {
    const auto* o = dyn_cast<RegexObj>(other);
    return o && o->regex_.pattern() == regex_.pattern();
}

void RegexObj::hash(Sip13Hasher128& h) const {
    // The type id goes in first, so the digest depends on the kind of value as well as on the
    // pattern.
    h.write_u64(type_id_of<RegexObj>().lo);
    h.write_str(regex_.pattern().view());
}

const Type& RegexObj::type() const { return kRegexType; }

} // namespace glyve
