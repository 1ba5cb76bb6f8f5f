#pragma once
// Conformance to PDF/A and PDF/UA-1: which rules a document breaks under
// the standards it is written for, and what a conforming file carries
// besides its content (the sRGB output intent, the identification in XMP).
//
// Drawing and finishing report what they meet (`Conformance::note`); one
// table says under which standards each kind of breach is an error, so a
// note under standards that allow it is dropped. Each breach is kept once
// per kind, sub-kind, location and payload, and `finish` returns them all
// in one `ValidationErrors`, ordered by kind and, within a kind, as met.
// Every error names the configured standards whose rule it breaks.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "glyve-pdf/src/writer/annot.hpp"
#include "glyve-pdf/src/writer/error.hpp"
#include "glyve-pdf/src/writer/files.hpp"
#include "glyve-pdf/src/writer/metadata.hpp"
#include "glyve-pdf/src/writer/outline.hpp"
#include "glyve-pdf/src/writer/struct_tree.hpp"

namespace glyve::pdfw {

// The PDF/A levels by number, in the order the export names them.
enum class PdfALevel : uint8_t { A1a, A1b, A2a, A2b, A2u, A3a, A3b, A3u, A4, A4f, A4e, None = 255 };

struct Standards {
    bool ua1 = false;
    PdfALevel pdfa = PdfALevel::None;
    bool any() const { return ua1 || pdfa != PdfALevel::None; }
    bool has_pdfa() const { return pdfa != PdfALevel::None; }
};

// What a PDF/A file before part 4 may hold: indirect objects, the bytes of
// a string and of a name.
inline constexpr std::size_t kMaxIndirectObjects = 8388607;
inline constexpr std::size_t kMaxStringBytes = 32767;
inline constexpr std::size_t kMaxNameBytes = 127;

// The PDF/A part (1–4) of a level, 0 for none.
int pdfa_part(PdfALevel level);

class Conformance {
public:
    explicit Conformance(Standards standards) : standards_(standards) {}
    const Standards& standards() const { return standards_; }

    // Whether a breach of `kind` is an error under the configured standards.
    bool forbids(ValidationKind kind, uint32_t sub_kind = 0) const;
    // Records `error` when it is one, with the standards it breaks.
    void note(ValidationError error);
    void note(ValidationKind kind, uint64_t location = 0, uint32_t sub_kind = 0) {
        ValidationError e;
        e.kind = kind;
        e.location = location;
        e.sub_kind = sub_kind;
        note(std::move(e));
    }
    // Text drawn at `location`: forbidden and private-use code points.
    void note_text(std::string_view text, uint64_t location);
    bool empty() const { return errors_.empty(); }
    std::vector<ValidationError> take();

private:
    Standards standards_;
    std::vector<ValidationError> errors_;
    // What each breach was noted with, so that a repeat is dropped.
    std::set<std::tuple<ValidationKind, uint32_t, uint64_t, uint64_t, uint32_t, char32_t, std::string>> seen_;
};

// What `finish` checks of the document as a whole, once everything is
// drawn: metadata, structure, outline, annotations and attached files.
struct FinishedDocument {
    const Metadata& meta;
    // None when no tree was handed over.
    const StructTree* tree = nullptr;
    const std::vector<OutlineItem>& outline;
    const std::vector<std::vector<LinkAnnotation>>& annotations;
    const std::vector<EmbeddedFileRec>& files;
    // Below PDF 1.5, annotations and table header cells cannot be tagged.
    bool below_pdf15 = false;
};
void check_finished_document(Conformance& conformance, const FinishedDocument& doc);

// An sRGB IEC61966-2.1 ICC profile, made once per process.
const std::string& srgb_icc_profile();

// The `pdfaid` and `pdfuaid` properties as one `rdf:Description` (with the
// extension schema PDF/A before part 4 asks for `pdfuaid`); empty without
// a standard.
std::string xmp_identification(const Standards& standards);

} // namespace glyve::pdfw
