#pragma once
// Footnotes: `FootnoteElem` ("footnote"), written where a note is
// referenced, whose body is the note or the label of another footnote whose
// note it repeats; and `FootnoteEntry` ("footnote.entry"), one entry of a
// page's footnote listing, with the settings the page's flow reads for the
// listing (separator, clearance, gap, indent).
//
// The built-in rules of both targets show them through the routines below:
// the marker (the number linked to the entry) and the entry (the number
// linked back, then the note). A footnote whose body is a label shows the
// number of the footnote it names, followed through any chain of such
// references to the one that declares the note; the chain is walked in a
// loop with the locations seen, so a cycle is an error and not a stack
// overflow, however long the chain. The entry of the footnote at L sits at
// `footnote_entry_location(L)`, which flow layout gives it.
//
// `FootnoteContainer` (holding HTML output's entries at the end of the body)
// and `FootnoteMarker` (placed after each HTML marker, so the container can
// tell that the built-in rule is in effect) are internal, locatable and
// without fields.

#include <optional>
#include <variant>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/label.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/model/numbering.hpp"
#include "glyve-utils/src/result.hpp"

namespace glyve {

struct Engine;

// The note itself, or the label of the footnote it repeats.
using FootnoteBody = std::variant<Content, Label>;

#define GLYVE_FOOTNOTE_FIELDS(F)                                                                   \
    F(FootnoteElem, numbering, std::optional<Numbering>, kFieldSettable, "How to number footnotes.") \
    F(FootnoteElem, body, FootnoteBody, kFieldPositional | kFieldRequired,                         \
      "The content to put into the footnote, or the label of a footnote to reference.")
struct FootnoteElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_FOOTNOTE_FIELDS)
    static const Element kElement;
};

inline constexpr uint8_t kFootnoteNumberingField = 0;

#define GLYVE_FOOTNOTE_ENTRY_FIELDS(F)                                                             \
    F(FootnoteEntry, note, Content, kFieldPositional | kFieldRequired, "The footnote for this entry.") \
    F(FootnoteEntry, separator, std::optional<Content>, kFieldSettable,                            \
      "The separator between the document body and the footnote listing.")                         \
    F(FootnoteEntry, clearance, std::optional<Length>, kFieldSettable,                             \
      "The amount of clearance between the document body and the separator.")                      \
    F(FootnoteEntry, gap, std::optional<Length>, kFieldSettable, "The gap between footnote entries.") \
    F(FootnoteEntry, indent, std::optional<Length>, kFieldSettable, "The indent of each footnote entry.")
// `note` always holds a `FootnoteElem` (the constructor wraps anything
// else), so readers downcast it without checks.
struct FootnoteEntry {
    GLYVE_ELEMENT_FIELDS(GLYVE_FOOTNOTE_ENTRY_FIELDS)
    static const Element kElement;
};

inline constexpr uint8_t kFootnoteEntrySeparatorField = 1;
inline constexpr uint8_t kFootnoteEntryClearanceField = 2;
inline constexpr uint8_t kFootnoteEntryGapField = 3;
inline constexpr uint8_t kFootnoteEntryIndentField = 4;

// A copy of a footnote's fields sharing the body's and the numbering's
// parts (new references, no deep copy).
FootnoteElem::Fields footnote_fields_clone(const FootnoteElem::Fields& fields);

// The entry's default separator: the one line of 30% with a 0.05em stroke,
// built on first use; each read is a new reference to it.
Content footnote_entry_separator_default();

// Every named "separator" removed, cast to content, the last counting; the
// first failure ends it at that argument. Term lists take theirs so too.
SourceResult<std::optional<Content>> named_separator_arg(Args& args);

// The entry's built-in show-set styles: leading 0.5em, then size 0.85em.
Styles footnote_entry_show_set(const Content& entry, StyleChain styles);

struct FootnoteContainer {
    struct Fields {};
    static const Element kElement;
};
struct FootnoteMarker {
    struct Fields {};
    static const Element kElement;
};

// Where the entry of the footnote located at `note` is placed: the keyed
// hash of (note, 1).
Location footnote_entry_location(Location note) noexcept;

// The location of the footnote that declares the note this one shows: its
// own when its body is content, else the end of its chain of labels. A
// failure is a plain message (the lookup's own, "referenced element should
// be a footnote", or "footnote cannot reference itself", also for a cycle
// through others).
Result<Location, Str> footnote_declaration_location(const Content& footnote, Engine& engine);

// The marker: the footnote counter at the declaring footnote, written with
// the footnote's numbering (own, else the chain's, else "1"), linked to
// that footnote's entry, with "{Footnote} {number}" as alternative text.
SourceResult<Content> show_footnote(const Content& footnote, Engine& engine, StyleChain styles);

// What an entry shows: its number in superscript, linked back to the note,
// and the note's body.
struct FootnoteEntryParts {
    Content number;
    Content body;
};
// The note's stored numbering (else "1"; set rules where the entry stands
// do not count); the note must have a location.
SourceResult<FootnoteEntryParts> show_footnote_entry(const Content& entry, Span span, Engine& engine,
                                                     StyleChain styles);

} // namespace glyve
