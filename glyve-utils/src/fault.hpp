#pragma once
// Program faults and assertions.
//
// Two kinds of trouble exist in the engine. Anything a document, a file, a
// package or the host can cause is an ordinary failure and travels as a value
// (`Result`, later `SourceResult`). A condition that only faulty engine code
// can reach is a program fault: `glyve_fault` throws `EngineFault` with a fixed
// text, which only the compile entry catches ("internal error: {text}"), so
// the editor process survives with the user's documents. Engine code never
// catches it itself and stays exception-neutral (RAII everywhere).
//
// Faults are never raised in destructors or `noexcept` functions. Those paths
// use `GLV_ASSERT`, which stops debug builds with its reason and costs nothing
// in release builds.

#include <exception>
#include <string>
#include <string_view>

namespace glyve {

class EngineFault final : public std::exception {
public:
    explicit EngineFault(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }
    std::string_view text() const noexcept { return text_; }

private:
    std::string text_;
};

// Raises the program fault `text`.
[[noreturn]] void glyve_fault(std::string_view text);

// Prints `text` to standard error and aborts the process. Reserved for
// conditions no document can reach and no caller could recover from (a
// reference count that overflows inside a `noexcept` copy).
[[noreturn]] void glyve_abort(std::string_view text) noexcept;

namespace detail {
[[noreturn]] void assertion_failed(const char* why, const char* file, int line) noexcept;
}

} // namespace glyve

#ifdef NDEBUG
#define GLV_ASSERT(cond, why) ((void)sizeof(static_cast<bool>(cond)))
#else
#define GLV_ASSERT(cond, why)                                                                      \
    (static_cast<bool>(cond) ? (void)0 : ::glyve::detail::assertion_failed(why, __FILE__, __LINE__))
#endif
