#pragma once
// Placeholder descriptors of the document model elements (lists, links, figures, references, bibliographies, tables), for the table of
// built-in show rules until their own work grows them in place
// (glyve-library/src/foundations/placeholder_elem.hpp).

#include <vector>

#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/placeholder_elem.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/model/numbering.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-library/src/model/table.hpp"
// The elements that have grown out of this file, for the rule table.
#include "glyve-library/src/model/asset.hpp"
#include "glyve-library/src/model/divider.hpp"
#include "glyve-library/src/model/enum.hpp"
#include "glyve-library/src/model/figure.hpp"
#include "glyve-library/src/model/footnote.hpp"
#include "glyve-library/src/model/list.hpp"
#include "glyve-library/src/model/outline.hpp"
#include "glyve-library/src/model/document.hpp"
#include "glyve-library/src/model/terms.hpp"
#include "glyve-library/src/model/title.hpp"
#include "glyve-utils/src/counted.hpp"

namespace glyve {

// "link-marker": content a link destination covers, with the alternative
// text of the link.
struct LinkMarker {
    struct Fields {
        Content body;
        Value alt;
    };
    static const Element kElement;
};
GLYVE_PLACEHOLDER_ELEM_DECL(CslLightElem)
GLYVE_PLACEHOLDER_ELEM_DECL(CslIndentElem)

// "direct-link": a link to a location, made by references, back-references
// and footnote marks; none of its fields comes from markup.
struct DirectLinkElem {
    struct Fields {
        Location loc;
        Content body;
        std::optional<Str> alt;
    };
    static const Element kElement;
};

// How a citation is written.
enum class CiteForm : uint8_t { Normal, Prose, Full, Author, Year, None };

// The citation so far: its key, supplement (unset, none or content), form
// and the locale its synthesis fixes; the style comes with citations proper.
struct CiteElem {
    struct Fields {
        Label key{PicoStr(0)};
        std::optional<std::optional<Content>> supplement;
        std::optional<CiteForm> form;
        std::optional<Lang> lang;
        std::optional<std::optional<Region>> region;
    };
    static const Element kElement;
};

// Stores the text language and region of `styles` in the citation (its
// synthesis step); never fails.
void cite_synthesize(Content& cite, StyleChain styles);

// The quote so far: whether it is a block quote, whether it gets quotation
// marks (auto: inline quotes only), its attribution (unset, none, a label
// or content) and its body; fields 0 to 3 in this order.
struct QuoteElem {
    struct Fields {
        std::optional<bool> block;
        std::optional<Smart<bool>> quotes;
        std::optional<std::optional<std::variant<Label, Content>>> attribution;
        std::optional<Content> body;
    };
    static const Element kElement;
};

inline constexpr uint8_t kQuoteBlockField = 0;
inline constexpr uint8_t kQuoteQuotesField = 1;
inline constexpr uint8_t kQuoteAttributionField = 2;

// The keys of a bibliography's loaded entries, in the order the sources
// list them, shared by every copy of the element; the entries themselves
// come with the bibliography's loading. Membership is a binary search.
class BibliographySources final : public Counted {
public:
    explicit BibliographySources(std::vector<Label> keys);
    const std::vector<Label>& keys() const noexcept { return keys_; }
    bool contains(Label key) const noexcept;

private:
    std::vector<Label> keys_;
    std::vector<uint64_t> sorted_;
};
using BibliographySourcesRef = IntrusivePtr<const BibliographySources>;

// The bibliography so far: its loaded sources (null before loading), and the
// language and region its synthesis records from the chain in force
// (internal: no field-table entries, hashed and in the Debug form);
// construction and set rules come with its own work.
#define GLYVE_BIBLIOGRAPHY_FIELDS(F)
struct BibliographyElem {
    struct Fields {
        BibliographySourcesRef sources;
        // Unset, auto, or content or none.
        std::optional<Smart<std::optional<Content>>> title;
        std::optional<Lang> lang;
        std::optional<std::optional<Region>> region;
    };
    static const Element kElement;
};

// Writes the language and region of `styles` into a unique copy of the
// bibliography (its hash cleared), replacing what an earlier synthesis
// stored; never fails.
SourceResult<std::monostate> bibliography_synthesize(Content& elem, Engine& engine, StyleChain styles);

// The citation group realization groups citations into (paragraphs and
// lists have their own files); it grows in place with the bibliography.

#define GLYVE_CITE_GROUP_FIELDS(F)                                                                 \
    F(CiteGroup, children, ContentList, kFieldPositional | kFieldVariadic | kFieldRequired, "The citations.")
struct CiteGroup {
    GLYVE_ELEMENT_FIELDS(GLYVE_CITE_GROUP_FIELDS)
    static const Element kElement;
};

} // namespace glyve
