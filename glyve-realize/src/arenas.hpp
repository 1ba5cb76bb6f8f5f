#pragma once
// What a realization is for and where what it makes lives.
//
// `realize` returns pairs that borrow: from the caller's input and from the
// `Arenas`, which the caller owns and keeps for as long as it reads the
// pairs. Nothing in the arenas is freed before they are dropped, except the
// most recent allocation of the bump store, which a temporary list gives back
// (`pop_last`).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/lang.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/model/document.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/stable_list.hpp"

namespace glyve {

// Whether a container's content turned out to be inline material only.
enum class FragmentKind : uint8_t { Inline, Block };

struct Pair;

// Told of every page break a document's realization puts at its top level
// (no group open), and in a long document once more after the part the
// break begins, with everything realized so far, which stays as it is:
// page runs that end before it may be laid out while realization goes on.
class PageBreakWatch {
public:
    // The chain the document is realized under, before anything is.
    virtual void begin(StyleChain document_styles) = 0;
    virtual void at_break(const std::vector<Pair>& realized) = 0;
    // Waits for what the breaks started, before what it reads is dropped.
    virtual void settle() noexcept = 0;

protected:
    ~PageBreakWatch() = default;
};

struct RealizeKind {
    enum class Tag : uint8_t { Bundle, Document, Fragment, Paragraph, Math };
    Tag tag = Tag::Document;
    DocumentMeta* document = nullptr; // Document
    FragmentKind* fragment = nullptr; // Fragment
    PageBreakWatch* breaks = nullptr; // Document, optional

    static RealizeKind bundle() noexcept { return {Tag::Bundle}; }
    static RealizeKind of_document(DocumentMeta& meta) noexcept { return {Tag::Document, &meta, nullptr}; }
    static RealizeKind of_fragment(FragmentKind& kind) noexcept { return {Tag::Fragment, nullptr, &kind}; }
    static RealizeKind paragraph() noexcept { return {Tag::Paragraph}; }
    static RealizeKind math() noexcept { return {Tag::Math}; }
};

// One realized piece: the content and the chain it is shown under.
struct Pair {
    const Content* content = nullptr;
    StyleChain styles;
};

// A chunked store of trivially destructible objects; chunks never move.
class BumpStore {
public:
    BumpStore() = default;
    BumpStore(const BumpStore&) = delete;
    BumpStore& operator=(const BumpStore&) = delete;

    void* allocate(std::size_t size, std::size_t align);
    // Gives back `p` when it is the latest allocation; true then.
    bool pop_last(const void* p) noexcept;
    // The bytes of every chunk taken.
    std::size_t bytes() const noexcept;

    template <class T, class... A>
    T* make(A&&... args) {
        static_assert(std::is_trivially_destructible_v<T>, "the bump store runs no destructors");
        return new (allocate(sizeof(T), alignof(T))) T(std::forward<A>(args)...);
    }
    // Room for `n` bytes of text (not terminated).
    char* text(std::size_t n) { return static_cast<char*>(allocate(n == 0 ? 1 : n, 1)); }

private:
    struct Chunk {
        std::unique_ptr<std::byte[]> bytes;
        std::size_t size = 0;
        std::size_t used = 0;
    };
    std::vector<Chunk> chunks_;
    const void* last_ = nullptr;
    std::size_t last_from_ = 0;
};

// What arenas keep alive for the pairs that borrow from them.
struct ArenaHeld : Counted {
    virtual ~ArenaHeld() = default;
};

struct Arenas {
    StableList<Content> content;
    StableList<Styles> styles;
    BumpStore bump;
    // Stretches and chain copies the memo keeps, which pairs of this
    // realization borrow from: taken over from earlier realizations, or made
    // by this one.
    std::vector<IntrusivePtr<const ArenaHeld>> held;
};

} // namespace glyve
