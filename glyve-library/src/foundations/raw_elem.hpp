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
#include <vector>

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
inline constexpr uint8_t kRawThemeField = 5;
inline constexpr uint8_t kRawTabSizeField = 6;
inline constexpr uint8_t kRawLinesField = 7;

// The stored text: one string (a call of `raw`), or the source lines of
// backtick markup, each with its own span, so that highlighted text maps
// back to its place in the file.
struct RawLineText {
    Str text;
    Span span;
};
class RawContent {
public:
    RawContent() = default;
    RawContent(Str text) : text_(std::move(text)) {} // NOLINT: a string is the common form
    static RawContent of_lines(CowVec<RawLineText> lines) {
        RawContent c;
        c.is_lines_ = true;
        c.lines_ = std::move(lines);
        return c;
    }
    bool is_lines() const noexcept { return is_lines_; }
    const CowVec<RawLineText>& lines() const noexcept { return lines_; }
    const Str& text_only() const noexcept { return text_; }

private:
    bool is_lines_ = false;
    Str text_;
    CowVec<RawLineText> lines_;
};
// The text as one string: the lines joined with line feeds.
Str raw_content_text(const RawContent& content);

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

// A highlighting theme loaded from a data source; opaque here like the
// syntaxes: it stands for itself by the hash of its bytes.
class RawTheme : public Counted {
public:
    virtual ~RawTheme() = default;
    virtual Hash128 hash128() const noexcept = 0;
};
using RawThemePtr = IntrusivePtr<const RawTheme>;

// The `theme` field: auto (the built-in theme), none (no highlighting), or
// a source with the theme loaded from it.
struct RawThemeSetting {
    enum class Kind : uint8_t { Auto = 0, None = 1, Source = 2 };
    Kind kind = Kind::Auto;
    std::optional<DataSource> source;
    RawThemePtr theme;
};

// The `tab-size` field: at most 256 (the argument checks it).
struct RawTabSize {
    std::size_t value = 2;
    friend bool operator==(const RawTabSize&, const RawTabSize&) = default;
};

// The synthesized `lines`: never part of equality or the hash, since they
// follow from the other fields and the styles.
struct RawLines {
    ContentList lines;
};

void property_debug(DebugFormatter& f, const RawThemeSetting& v);
void property_hash(Sip13Hasher128& h, const RawThemeSetting& v);
void property_debug(DebugFormatter& f, const RawTabSize& v);
void property_hash(Sip13Hasher128& h, const RawTabSize& v);

#define GLYVE_RAW_FIELDS(F)                                                                        \
    F(RawElem, text, RawContent, kFieldPositional | kFieldRequired, "The raw text.")                       \
    F(RawElem, block, std::optional<bool>, kFieldSettable,                                         \
      "Whether the raw text is displayed as a separate block.")                                    \
    F(RawElem, lang, std::optional<RawLang>, kFieldSettable,                                       \
      "The language to syntax-highlight in.")                                                   \
    F(RawElem, align, std::optional<HAlignment>, kFieldSettable,                                   \
      "The horizontal alignment that each line in a raw block should have.")                      \
    F(RawElem, syntaxes, std::optional<RawSyntaxes>, kFieldSettable,                               \
      "Additional syntax definitions to load, in the sublime-syntax format.")                     \
    F(RawElem, theme, std::optional<RawThemeSetting>, kFieldSettable,                              \
      "The theme to use for syntax highlighting, in the tmTheme format.")                         \
    F(RawElem, tab_size, std::optional<RawTabSize>, kFieldSettable,                                \
      "The size for a tab stop in spaces. A tab is replaced with enough spaces to align with the next multiple of the size.") \
    F(RawElem, lines, std::optional<RawLines>, kFieldSynthesized, "The stylized lines of raw text.")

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

// What the text work supplies: construction and set rules (which load
// themes and syntaxes), synthesis of the lines and the show-set styles.
// Installed once when the library is built; before that the element only
// answers "not available yet".
struct RawHooks {
    SourceResult<Content> (*construct)(Engine& engine, Args& args) = nullptr;
    SourceResult<Styles> (*set)(Engine& engine, Args& args) = nullptr;
    SourceResult<std::monostate> (*synthesize)(Content& elem, Engine& engine, StyleChain styles) = nullptr;
    Styles (*show_set)(const Content& elem, StyleChain styles) = nullptr;
};
void raw_hooks_install(const RawHooks* hooks) noexcept;

// The theme and tab size in effect: the element's own, else the chain's,
// else auto and 2.
RawThemeSetting raw_theme_in(const Content& raw, const StyleChain& styles);
std::size_t raw_tab_size_in(const Content& raw, const StyleChain& styles);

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
    // Takes copies of the settings it needs (shared lists, counted), so the
    // lookup may outlive the element and the chain it was made from.
    RawSyntaxLookup(const Content& raw, const StyleChain& styles);
    const RawSyntax* find(std::string_view tag);
    bool folded() const noexcept { return syntaxes_.has_value(); }

private:
    std::vector<RawSyntaxes> levels_; // the chain's settings, innermost first
    std::optional<RawSyntaxes> own_;
    std::optional<RawSyntaxes> syntaxes_;
};

} // namespace glyve
