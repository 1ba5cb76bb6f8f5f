#pragma once
// What finishing a document can fail with: exactly one `WriterError`.
//
// One alternative per kind of failure the export maps to a diagnostic. A
// location is the raw source location the caller attached to the content
// (0 = none); the writer only carries it back.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace glyve::pdfw {

// A font the writer could not use; `font` is the index of its `FontId`.
struct FontError {
    uint64_t font = 0;
    std::string message;
};

// The kinds of rules a document can break under a conformance standard, in
// the order the export's messages list them.
enum class ValidationKind : uint8_t {
    StringTooLong,
    NameTooLong,
    ArrayTooLong,
    DictionaryTooLarge,
    FloatTooLarge,
    TooManyIndirectObjects,
    NestingTooDeep,
    PostScript,
    MissingCmykProfile,
    SpotColorantFallbacks,
    UnmappedText,
    MissingCodepoint,
    ForbiddenCodepoint,
    PrivateUseCodepoint,
    RestrictedFontLicense,
    MissingLanguage,
    MissingTitle,
    MissingAltText,
    MissingHeadingTitle,
    MissingOutline,
    MissingAnnotationAltText,
    MissingDate,
    Transparency,
    SmoothImageScaling,
    AttachedFile,
    MissingTags,
    EmbeddedPdf,
    StructureNeedsVersion,
};

// The sub-kinds of `SpotColorantFallbacks`: a colorant with its name in
// `text`, one without a name, and the colorant that stands for all.
inline constexpr uint32_t kColorantNamed = 0;
inline constexpr uint32_t kColorantUnnamed = 1;
inline constexpr uint32_t kColorantAll = 2;

struct ValidationError {
    ValidationKind kind = ValidationKind::StringTooLong;
    // The standards whose rule is broken: a PDF/UA-1 flag and a PDF/A level
    // (255 = none).
    uint8_t ua1 = 0;
    uint8_t pdfa = 255;
    uint64_t location = 0;
    uint32_t sub_kind = 0;
    std::string text;   // unmapped text, or a colorant's name
    uint64_t font = 0;  // the index of the font's `FontId`
    uint32_t glyph = 0;
    char32_t codepoint = 0;
};

struct ValidationErrors {
    std::vector<ValidationError> errors;
};

// Limits of PDF 1.4, checked as the file is written at that version.
struct FloatLimitError {};
struct ArrayLimitError {};
struct DictionaryLimitError {};

struct DuplicateDestinationError {};
struct DuplicateTagIdError {
    uint64_t location = 0;
};
struct UnknownTagIdError {
    uint64_t location = 0;
};
// An image the writer could not use; shown as "failed to process image ({})".
struct ImageError {
    std::string message;
    uint64_t location = 0;
};
struct InvalidPdfPageError {
    uint64_t location = 0;
};
struct EmbeddedPdfVersionError {
    uint64_t location = 0;
    std::string version;  // the embedded file's, e.g. "PDF 2.0"
};
struct SixteenBitImageError {
    uint64_t image = 0;  // the low half of the image's hash
};

using WriterError = std::variant<FontError, ValidationErrors, FloatLimitError, ArrayLimitError,
                                 DictionaryLimitError, DuplicateDestinationError, DuplicateTagIdError,
                                 UnknownTagIdError, ImageError, InvalidPdfPageError, EmbeddedPdfVersionError,
                                 SixteenBitImageError>;

// A short English description, for logs and test output.
std::string describe_writer_error(const WriterError& error);

} // namespace glyve::pdfw
