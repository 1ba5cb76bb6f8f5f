#pragma once
// `RawElem` ("raw"): text shown verbatim, optionally highlighted. Its
// descriptor lives here because value display builds it; the text work
// grows the remaining fields in place, each at its fixed index (`align` 3,
// `syntaxes` 4, `theme` 5, `tab-size` 6, `lines` 7), so style properties
// and field access keep the numbering.
//
// Settable fields are optional in an instance: unset means the style chain
// (or the default) decides. `lang` holds three states: unset, none (the
// inner optional empty) or a tag.

#include <optional>

#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/rooted_path.hpp"
#include "glyve-utils/src/counted.hpp"

namespace glyve {

using RawLang = std::optional<Str>;

inline constexpr uint8_t kRawTextField = 0;
inline constexpr uint8_t kRawBlockField = 1;
inline constexpr uint8_t kRawLangField = 2;
inline constexpr uint8_t kRawAlignField = 3;
inline constexpr uint8_t kRawSyntaxesField = 4;

// A syntax definition loaded from a data source. The text work loads and
// uses them; here they are opaque: what a raw element holds, compares (by
// the hash of the bytes it was loaded from) and asks of them.
class RawSyntax : public Counted {
public:
    virtual ~RawSyntax() = default;
    virtual Hash128 hash128() const noexcept = 0;
    // Whether the definition highlights the language `tag`.
    virtual bool knows_language(std::string_view tag) const = 0;
};
using RawSyntaxPtr = IntrusivePtr<const RawSyntax>;

// The `syntaxes` field: the sources as given and the definitions loaded
// from them, in the same order. It folds along the style chain: the outer
// setting's items come first.
struct RawSyntaxes {
    CowVec<DataSource> sources;
    CowVec<RawSyntaxPtr> syntaxes;

    void append(const RawSyntaxes& later);
};

// As a style property (set rules of `syntaxes`).
void property_debug(DebugFormatter& f, const RawSyntaxes& v);
void property_hash(Sip13Hasher128& h, const RawSyntaxes& v);

template <class T>
struct Fold;
template <>
struct Fold<RawSyntaxes> {
    static RawSyntaxes fold(RawSyntaxes inner, const RawSyntaxes& outer) {
        RawSyntaxes out = outer;
        out.append(inner);
        return out;
    }
};

#define GLYVE_RAW_FIELDS(F)                                                                        \
    F(RawElem, text, Str, kFieldPositional | kFieldRequired, "The raw text.")                       \
    F(RawElem, block, std::optional<bool>, kFieldSettable,                                         \
      "Whether the raw text is displayed as a separate block.")                                    \
    F(RawElem, lang, std::optional<RawLang>, kFieldSettable,                                       \
      "The language to syntax-highlight in.")                                                   \
    F(RawElem, align, std::optional<HAlignment>, kFieldSettable,                                   \
      "The horizontal alignment that each line in a raw block should have.")                      \
    F(RawElem, syntaxes, std::optional<RawSyntaxes>, kFieldSettable,                               \
      "Additional syntax definitions to load, in the sublime-syntax format.")

struct RawElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_RAW_FIELDS)
    static const Element kElement;
};

// One line of a raw element as highlighting gives it (`raw.line`): its
// number from 1, the element's line count, its text with tabs expanded and
// its highlighted body. Equal lines compare equal whatever their spans.
#define GLYVE_RAW_LINE_FIELDS(F)                                                                   \
    F(RawLine, number, int64_t, kFieldPositional | kFieldRequired,                                 \
      "The line number of the raw line inside of the raw block, starts at 1.")                     \
    F(RawLine, count, int64_t, kFieldPositional | kFieldRequired, "The total number of lines in the raw block.") \
    F(RawLine, text, Str, kFieldPositional | kFieldRequired, "The line of raw text.")              \
    F(RawLine, body, Content, kFieldPositional | kFieldRequired, "The highlighted raw text.")

struct RawLine {
    GLYVE_ELEMENT_FIELDS(GLYVE_RAW_LINE_FIELDS)
    static const Element kElement;
};

Content raw_line_new(int64_t number, int64_t count, Str text, Content body, Span span);

// The block flag in effect: the element's own, else the chain's, else false.
bool raw_block_in(const Content& raw, const StyleChain& styles);

// The pair of empty lists, built once and shared.
const RawSyntaxes& raw_syntaxes_default();
// The folded `syntaxes` of the chain (outermost setting first), then the
// element's own items when it gives the field.
RawSyntaxes raw_syntaxes_in(const Content& raw, const StyleChain& styles);
RawSyntaxes raw_syntaxes_from_styles(const StyleChain& styles);
// The sources as markup sees them: paths as their text, bytes as bytes.
Value raw_sources_into_value(const RawSyntaxes& syntaxes);

// The definition that highlights a raw element's language, found the way
// highlighting needs it: the element's `syntaxes` are folded at most once,
// on the first question, and searched in list order, so a definition from
// an outer set rule wins over an inner one or the element's own. Null
// means that no loaded definition knows the tag and the built-in
// definitions decide.
class RawSyntaxLookup {
public:
    RawSyntaxLookup(const Content& raw, const StyleChain& styles) noexcept : raw_(raw), styles_(styles) {}
    const RawSyntax* find(std::string_view tag);
    bool folded() const noexcept { return syntaxes_.has_value(); }

private:
    const Content& raw_;
    const StyleChain& styles_;
    std::optional<RawSyntaxes> syntaxes_;
};

} // namespace glyve
