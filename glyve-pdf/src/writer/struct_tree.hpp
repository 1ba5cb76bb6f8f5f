#pragma once
// The logical structure of a tagged file: the elements handed over before
// `finish`, written as `/StructElem` objects under one `/StructTreeRoot`
// with its parent tree, ID tree and role map.
//
// Elements live in one flat list and name their children by index, so the
// tree is built and written without recursion however deep lists and quotes
// nest. The leaves are marked-content sections, named by the page and the
// id `Surface::start_span` gave them, and annotations, named by their index
// in the tree's `annotations` list and written as object references; each
// claimed annotation gets its `/StructParent` key after the pages' keys.
// Every leaf belongs to exactly one element: a second claim is "duplicate tag id", a leaf that was never drawn
// "unknown tag id", each carrying the claiming element's location.
//
// Types are PDF's `/S` names; the ones PDF 1.7 lacks (Strong, Em, Title and
// headings deeper than H6) reach the role map.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glyve-pdf/src/writer/annot.hpp"
#include "glyve-pdf/src/writer/content.hpp"

namespace glyve::pdfw {

enum class Placement : uint8_t { Block, Inline, Before, Start, End };
enum class ListNumbering : uint8_t {
    None,
    Disc,
    Circle,
    Square,
    Decimal,
    LowerRoman,
    UpperRoman,
    LowerAlpha,
    UpperAlpha,
};
enum class TableScope : uint8_t { Row, Column, Both };
enum class BorderStyle : uint8_t { None, Solid, Dashed };
enum class TextDecorationType : uint8_t { None, Underline, Overline, LineThrough };

using Rgb8 = std::array<uint8_t, 3>;

// An optional string behind one pointer. Few elements carry a language,
// alternative text, title, ID or summary, and every pass over the tree
// (resolution, writing, freeing) pays for each element's size.
class RareText {
public:
    RareText() = default;
    RareText(const RareText& other) : text_(other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr) {}
    RareText(RareText&&) noexcept = default;
    RareText& operator=(const RareText& other) {
        if (this != &other) text_ = other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr;
        return *this;
    }
    RareText& operator=(RareText&&) noexcept = default;
    RareText& operator=(std::string text) {
        text_ = std::make_unique<std::string>(std::move(text));
        return *this;
    }
    RareText& operator=(const char* text) { return *this = std::string(text); }
    RareText& operator=(std::optional<std::string> text) {
        text_ = text ? std::make_unique<std::string>(std::move(*text)) : nullptr;
        return *this;
    }

    bool has_value() const noexcept { return text_ != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }
    const std::string& operator*() const noexcept { return *text_; }
    const std::string* operator->() const noexcept { return text_.get(); }
    void reset() noexcept { text_.reset(); }

    friend bool operator==(const RareText& a, const RareText& b) {
        return a.has_value() == b.has_value() && (!a || *a == *b);
    }
    friend bool operator==(const RareText& a, std::string_view b) { return a && *a == b; }

private:
    std::unique_ptr<std::string> text_;
};

// A rectangle in the page's y-down points; written flipped into PDF space.
struct ElemBBox {
    uint32_t page = 0;
    Rect rect;
    friend bool operator==(const ElemBBox& a, const ElemBBox& b) {
        return a.page == b.page && a.rect.x0 == b.rect.x0 && a.rect.y0 == b.rect.y0 && a.rect.x1 == b.rect.x1 &&
               a.rect.y1 == b.rect.y1;
    }
};

// The attributes kept per element, at most one of each; the side arrays
// run left, top, right, bottom. Lengths in points.
struct StructAttrs {
    // Layout.
    std::optional<Placement> placement;
    std::optional<ElemBBox> bbox;
    std::optional<Rgb8> background_color;
    std::optional<std::array<Rgb8, 4>> border_color;
    std::optional<std::array<BorderStyle, 4>> border_style;
    std::optional<std::array<float, 4>> border_thickness;
    std::optional<float> baseline_shift;
    std::optional<float> line_height;
    std::optional<Rgb8> text_decoration_color;
    std::optional<float> text_decoration_thickness;
    std::optional<TextDecorationType> text_decoration_type;
    // List.
    std::optional<ListNumbering> list_numbering;
    // Table.
    std::optional<uint32_t> row_span;
    std::optional<uint32_t> col_span;
    std::vector<std::string> headers;
    std::optional<TableScope> scope;
    RareText summary;

    friend bool operator==(const StructAttrs&, const StructAttrs&) = default;
};

struct StructKid {
    enum class Kind : uint8_t { Elem, Content, Annot };
    Kind kind = Kind::Elem;
    // Elem: the element's index. Content: page and marked-content id.
    // Annot: the annotation's index.
    uint32_t a = 0;
    uint32_t b = 0;

    static StructKid elem(uint32_t index) { return {Kind::Elem, index, 0}; }
    static StructKid content(uint32_t page, uint32_t mcid) { return {Kind::Content, page, mcid}; }
    static StructKid annot(uint32_t index) { return {Kind::Annot, index, 0}; }
    friend bool operator==(const StructKid&, const StructKid&) = default;
};

struct StructElem {
    std::string type;  // the `/S` name: "P", "H2", "Strong" …
    // The raw source location of the element (0 = none), carried back in errors.
    uint64_t location = 0;
    RareText lang;
    RareText alt;
    RareText title;  // a heading's plain text
    RareText id;
    StructAttrs attrs;
    std::vector<StructKid> kids;
};

struct StructTree {
    std::vector<StructElem> elems;
    // The elements directly below the root, in order.
    std::vector<uint32_t> roots;
    // What annotation kids name, by their index: the document's annotation
    // each stands for (none: never added).
    std::vector<std::optional<AnnotationId>> annotations;

    // An element is large and most are moved here once: taken by
    // reference, it is moved no more than that.
    uint32_t add(StructElem&& elem) {
        elems.push_back(std::move(elem));
        return static_cast<uint32_t>(elems.size() - 1);
    }
};

// The parent-tree key of every annotation an element claims, by its index
// in `annotations`: the claimed ones in index order, after the `page_keys`
// keys of the pages; none for the others.
std::vector<std::optional<uint32_t>> annotation_struct_parents(const StructTree& tree, uint32_t page_keys);

// The name a reader's role map sends a type to, or none for a standard one.
std::optional<std::string> struct_role_mapping(const std::string& type);

} // namespace glyve::pdfw
