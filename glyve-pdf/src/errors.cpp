/*
 * Turns the writer's errors into diagnostics and checks a chosen version against the chosen
 * standards. `map_writer_error` branches on the type of the error; a list of validation errors
 * goes one by one through `map_validation_error`, which picks text and hints by kind. The version
 * hints and `standards_version_error` both take their limit from `version_bound`, so the versions
 * a hint offers agree with those refused up front. The functions only read the state they are
 * given and keep none of their own.
 */
#include "glyve-pdf/src/errors.hpp"

#include <algorithm>
#include <string>

#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-pdf/src/standards.hpp"
#include "glyve-pdf/src/text.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

namespace {

using pdfw::ValidationKind;

constexpr std::string_view kReportBug = "please report this as a bug";

// Zero is the writer's mark for an error without a place, so it must become the detached span here
// and not pass through `from_raw`.
Span span_at(uint64_t location) { return location == 0 ? Span::detached() : Span::from_raw(location); }

// Hints are appended in the order given, which is the order the user reads them in. Hints that
// need text built at run time are added by the callers afterwards.
SourceDiagnostic diagnostic(Span span, std::string message, std::initializer_list<std::string_view> hints = {}) {
    SourceDiagnostic d = SourceDiagnostic::error(span, Str(message));
    for (std::string_view h : hints) diag_add_hint(d, Str(h));
    return d;
}

// The bounds test comes first, since the index is the writer's and may lie past the fonts
// recorded. With fonts {none, Serif}, index 1 names Serif, while 0 (a gap) and 7 (past the end)
// both read "a font".
std::string font_name(const ExportErrorState& state, uint64_t index) {
    if (index < state.fonts.size() && state.fonts[index]) return describe_font(state.fonts[index]);
    return describe_font(std::nullopt);
}

std::string literal(std::string_view text) { return std::string(repr_string_literal(text).view()); }

std::string codepoint_literal(char32_t c) {
    // Four bytes hold the longest UTF-8 sequence. The buffer has no terminator, so the length `n`
    // has to travel with it.
    char buf[4];
    const std::size_t n = encode_utf8(c, buf);
    return literal(std::string_view(buf, n));
}

// The greatest version the configured standards allow and the name of the
// standard that sets it; none without a standard.
struct VersionBound {
    PdfVersion greatest;
    // Names the one standard that sets the limit, which is the one a hint tells the user to drop;
    // with two configured it need not be the PDF/A level.
    std::string_view standard;
};

// Reduces the PDF/A level to its greatest version, then combines it with the limit of PDF/UA-1,
// which is PDF 1.7. The comparisons made with the result rely on the enumerators of `PdfVersion`
// being in ascending order.
std::optional<VersionBound> version_bound(const PdfStandards& configured) {
    std::optional<PdfVersion> pdfa;
    switch (configured.pdfa) {
    case PdfALevel::A1a:
    case PdfALevel::A1b: pdfa = PdfVersion::Pdf14; break;
    case PdfALevel::A2a:
    case PdfALevel::A2b:
    case PdfALevel::A2u:
    case PdfALevel::A3a:
    case PdfALevel::A3b:
    case PdfALevel::A3u: pdfa = PdfVersion::Pdf17; break;
    case PdfALevel::A4:
    case PdfALevel::A4f:
    case PdfALevel::A4e: pdfa = PdfVersion::Pdf20; break;
    case PdfALevel::None: break;
    }
    if (!pdfa && !configured.ua1) return std::nullopt;
    if (!pdfa) return VersionBound{PdfVersion::Pdf17, kPdfUa1Name};
    if (!configured.ua1) return VersionBound{*pdfa, pdfa_level_name(configured.pdfa)};
    const PdfVersion greatest = std::min(*pdfa, PdfVersion::Pdf17);
    // Only a PDF 2.0 level lies above the 1.7 of PDF/UA-1, so only then does PDF/UA-1 set the
    // limit. A-4f with UA-1 gives 1.7 and names PDF/UA-1; A-1b with UA-1 gives 1.4 and names
    // PDF/A-1b; A-2b with UA-1 is a tie at 1.7 and names PDF/A-2b.
    return VersionBound{greatest, *pdfa == PdfVersion::Pdf20 ? kPdfUa1Name : pdfa_level_name(configured.pdfa)};
}

// Adds the way out of a structure error: a range, a single version, or the standard that stands in
// the way. The limit comes from the standards configured for the export, while `broken` only
// supplies the name of what the version has to satisfy. Without a configured standard no hint is
// added.
void add_version_hints(SourceDiagnostic& d, const ExportErrorState& state, uint32_t sub_kind,
                       const PdfStandards& broken) {
    const std::optional<VersionBound> bound = version_bound(state.standards);
    if (!bound) return;
    // Sub kind 1, headers and footers, needs PDF 1.7; the others need 1.5. Under PDF/UA-1 alone
    // the limit is 1.7, so sub kind 0 yields the range 1.5 to 1.7 and sub kind 1 the single
    // version 1.7.
    const PdfVersion least = sub_kind == 1 ? PdfVersion::Pdf17 : PdfVersion::Pdf15;
    const std::string least_name(pdf_version_name(least));
    const std::string greatest_name(pdf_version_name(bound->greatest));
    if (least < bound->greatest) {
        diag_add_hint(d, Str("select a version between " + least_name + " and " + greatest_name));
    } else if (least == bound->greatest) {
        diag_add_hint(d, Str("set the version to " + least_name));
    } else {
        // No version fits both demands here. Headers under PDF/A-1b need 1.7 but may not go beyond
        // 1.4, so the first hint states the need and the second names the standard to give up.
        diag_add_hint(d, Str("PDF version must be at least " + least_name + " to satisfy " +
                             pdf_standard_name(broken)));
        diag_add_hint(d, Str("remove or replace the " + std::string(bound->standard) +
                             " standard, as it prevents PDF versions beyond " + greatest_name));
    }
}

// The unnamed colorant is written bare, as `none`, and the other names as quoted literals, so a
// colorant whose text happens to be "none" still reads differently.
std::string colorant_name(const pdfw::ValidationError& error) {
    switch (error.sub_kind) {
    case pdfw::kColorantUnnamed: return "none";
    case pdfw::kColorantAll: return literal("all");
    default: return literal(error.text);
    }
}

// Finds where an image was first drawn, for errors that carry an image instead of a location. The
// result is a raw span for `span_at`, so 0, given when there is no map or no match, ends up
// detached.
uint64_t image_span(const ExportErrorState& state, uint64_t image) {
    if (!state.image_to_span) return 0;
    // The writer reports only the low half of the image's hash, so the map cannot be looked up by
    // key and is searched through. This runs only for an error, so the linear cost does not matter
    // to a normal export.
    for (const auto& [hash, span] : *state.image_to_span)
        if (hash.lo == image) return span;
    return 0;
}

} // namespace

// `broken` is the set of standards this one error violates and gives the message its prefix; the
// configured ones in `state` serve only the version hints. `version` is read for structure errors
// alone, where it appears in the text.
SourceDiagnostic map_validation_error(const ExportErrorState& state, const pdfw::ValidationError& error,
                                      const PdfStandards& broken, PdfVersion version) {
    const auto msg = [&](std::string_view text) { return standards_error_message(broken, text); };
    const Span loc = span_at(error.location);
    // Several kinds come both with and without a place. The flag picks the wording: "the text
    // contains" can point at something, while "the PDF contains text with" has to stand on its
    // own.
    const bool located = error.location != 0;
    const Span detached = Span::detached();
    switch (error.kind) {
    case ValidationKind::StringTooLong:
        return diagnostic(detached, msg("a PDF string is longer than 32767 characters"),
                          {"ensure title and author names are short enough"});
    case ValidationKind::NameTooLong:
        return diagnostic(detached, msg("a PDF name is longer than 127 characters"), {"perhaps a font name is too long"});
    case ValidationKind::ArrayTooLong:
        return diagnostic(detached, msg("a PDF array is longer than 8191 elements"),
                          {"this can happen if you have a very long text in a single line"});
    case ValidationKind::DictionaryTooLarge:
        return diagnostic(detached, msg("a PDF dictionary has more than 4095 entries"),
                          {"try reducing the complexity of your document"});
    case ValidationKind::FloatTooLarge:
        return diagnostic(detached, msg("a PDF floating point number is larger than the allowed limit"),
                          {"try exporting with a higher PDF version"});
    case ValidationKind::TooManyIndirectObjects:
        return diagnostic(detached, msg("the PDF has too many indirect objects"), {"reduce the size of your document"});
    case ValidationKind::NestingTooDeep:
        return diagnostic(detached, msg("the PDF has too high q nesting"), {"reduce the number of nested containers"});
    case ValidationKind::PostScript:
        return diagnostic(loc, msg("the PDF contains PostScript code"),
                          {"conic gradients are not supported in this PDF standard"});
    case ValidationKind::MissingCmykProfile:
        return diagnostic(detached, msg("the PDF is missing a CMYK profile"),
                          {"CMYK colors are not yet supported in this export mode"});
    case ValidationKind::SpotColorantFallbacks:
        // Leaves out `msg`, so this message has no standards prefix even when `broken` names some.
        // The embedded PDF case below does the same.
        return diagnostic(detached,
                          "spot colorant `" + colorant_name(error) + "` appeared with multiple distinct fallback colors",
                          {"define a particular spot colorant once and store it in a variable to reuse it later"});
    case ValidationKind::UnmappedText:
        return diagnostic(loc,
                          msg("the text `" + literal(error.text) + "` could not be displayed with " +
                              font_name(state, error.font)),
                          {"try using a different font"});
    case ValidationKind::MissingCodepoint:
        return diagnostic(loc,
                          msg(located ? "the text was not mapped to a code point"
                                      : "the PDF contains text with missing codepoints"),
                          {"for complex scripts like Arabic, it might not be possible to produce a compliant document"});
    case ValidationKind::ForbiddenCodepoint:
        return diagnostic(loc, msg(std::string(located ? "the text contains" : "the PDF contains text with") +
                                   " the disallowed codepoint `" + codepoint_literal(error.codepoint) + "`"));
    case ValidationKind::PrivateUseCodepoint:
        return diagnostic(loc,
                          msg(std::string(located ? "the text" : "the PDF") + " contains the codepoint `" +
                              codepoint_literal(error.codepoint) + "`"),
                          {"codepoints from the Unicode private area are forbidden in this export mode"});
    case ValidationKind::RestrictedFontLicense: {
        SourceDiagnostic d = diagnostic(detached, msg("license of " + font_name(state, error.font) + " is too restrictive"),
                                        {"the font has specified \"Restricted License embedding\" in its metadata"});
        // This hint joins the standards with "and" to fit its sentence, while the prefix lists
        // them with commas: "PDF/A-2b and PDF/UA-1" here, "PDF/A-2b, PDF/UA-1 error:" in front.
        diag_add_hint(d, Str("restrictive font licenses are prohibited by " + pdf_standard_name(broken) +
                             " because they limit the suitability for archival"));
        return d;
    }
    case ValidationKind::MissingLanguage:
        return diagnostic(detached, msg("missing document language"), {"set the language of the document"});
    case ValidationKind::MissingTitle:
        return diagnostic(detached, msg("missing document title"), {"set the title with `set document(title: [...])`"});
    case ValidationKind::MissingAltText:
        return diagnostic(loc, msg("missing alt text"), {"make sure your images and equations have alt text"});
    case ValidationKind::MissingHeadingTitle:
        return diagnostic(detached, msg("missing heading title"), {kReportBug});
    case ValidationKind::MissingOutline:
        return diagnostic(detached, msg("missing document outline"), {kReportBug});
    case ValidationKind::MissingAnnotationAltText:
        return diagnostic(loc, msg("missing annotation alt text"), {kReportBug});
    case ValidationKind::MissingDate:
        return diagnostic(detached, msg("missing document date"), {"set the date of the document"});
    // The same error can come from an image or from a paint. The unlocated case must be settled
    // first, since only a real span can tell them apart by being among the spans of the images
    // drawn. Without that set, a located error is put down to a fill or stroke.
    case ValidationKind::Transparency: {
        constexpr std::string_view first = "try exporting with a different standard that supports transparency";
        if (!located) return diagnostic(loc, msg("the PDF contains transparency"), {first});
        if (state.image_spans && state.image_spans->contains(error.location)) {
            return diagnostic(loc, msg("the image contains transparency"),
                              {first, "or convert the image to a non-transparent one",
                               "you might have to convert SVGs into non-transparent bitmap images"});
        }
        return diagnostic(loc, msg("the used fill or stroke has transparency"),
                          {first, "or don't use colors with transparency in this export mode"});
    }
    case ValidationKind::SmoothImageScaling:
        if (!located) {
            return diagnostic(loc, msg("an image in the PDF has smooth scaling"),
                              {"set the `scaling` attribute of all images to `pixelated`"});
        }
        return diagnostic(loc, msg("the image has smooth scaling"), {"set the `scaling` attribute to `pixelated`"});
    case ValidationKind::AttachedFile:
        // The sub kind says what is wrong with the attachment: 0 that there is one at all, 1 the
        // missing date, 2 the description. Whatever is left, such as 3, is reported as the mime
        // type.
        switch (error.sub_kind) {
        case 0:
            return diagnostic(loc, msg("document contains an attached file"),
                              {"file attachments are not supported in this export mode"});
        case 1:
            return diagnostic(loc, msg("document date is missing"),
                              {"the document must have a date when attaching files",
                               "`set document(date: none)` must not be used in this case"});
        case 2: return diagnostic(loc, msg("the file description is missing"));
        default: return diagnostic(loc, msg("the file mime type is missing"));
        }
    case ValidationKind::MissingTags:
        return diagnostic(detached, msg("missing document tags"), {kReportBug});
    case ValidationKind::EmbeddedPdf:
        return diagnostic(loc, "embedding PDFs is currently not supported in this export mode",
                          {"try converting the PDF to an SVG before embedding it"});
    case ValidationKind::StructureNeedsVersion: {
        const std::string v(pdf_version_name(version));
        std::string text;
        // These numbers are shared with `add_version_hints`, where 1 decides the least version, so
        // a renumbering has to change both places.
        switch (error.sub_kind) {
        case 0: text = "links and other annotations cannot be navigated accessibly in " + v + " files"; break;
        case 1: text = "headers and footers cannot be made accessible in " + v + " files"; break;
        default: text = "table header cell cannot be accessibly tagged in " + v + " files"; break;
        }
        SourceDiagnostic d = diagnostic(loc, msg(text));
        add_version_hints(d, state, error.sub_kind, broken);
        return d;
    }
    }
    // Reached only by a kind that has no case above. The switch has no default, which lets the
    // compiler warn when a new enumerator is not handled.
    return diagnostic(loc, msg("the PDF breaks a rule of the standard"));
}

// Gives one diagnostic per entry of a validation list, in the list's order, and one for each other
// error type handled below.
Diagnostics map_writer_error(const ExportErrorState& state, const pdfw::WriterError& error) {
    constexpr std::string_view kVersion15 = "set the PDF version to PDF 1.5 or later";
    const Span detached = Span::detached();
    Diagnostics out;
    // The lambda is compiled once per alternative and `if constexpr` keeps only the matching
    // branch, so a branch may use fields that other error types lack. A new alternative needs its
    // own branch, or its list comes back empty.
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, pdfw::FontError>) {
                out.push_back(diagnostic(detached, "failed to process " + font_name(state, e.font) + " (" + e.message + ")",
                                         {"make sure the font is valid", "the used font might be unsupported by Glyve"}));
            } else if constexpr (std::is_same_v<T, pdfw::ValidationErrors>) {
                // The standards are taken from the error and not from the export, since one finish
                // can report errors of different standards. One entry may read "PDF/UA-1 error:"
                // and the next "PDF/A-2b error:".
                for (const pdfw::ValidationError& v : e.errors)
                    out.push_back(map_validation_error(state, v, pdf_standards_of(v.ua1, v.pdfa), state.version));
            } else if constexpr (std::is_same_v<T, pdfw::FloatLimitError>) {
                // This limit and the two after it come from the PDF version and not from a
                // standard, so they have no prefix, and their first hint is to raise the version.
                out.push_back(diagnostic(detached, "a PDF floating point number is larger than the allowed limit",
                                         {kVersion15}));
            } else if constexpr (std::is_same_v<T, pdfw::ArrayLimitError>) {
                out.push_back(diagnostic(detached, "a PDF array is longer than 8191 elements",
                                         {kVersion15, "this can happen if you have a very long text in a single line"}));
            } else if constexpr (std::is_same_v<T, pdfw::DictionaryLimitError>) {
                out.push_back(diagnostic(detached, "a PDF dictionary has more than 4095 entries",
                                         {kVersion15, "alternatively, try reducing the complexity of your document"}));
            } else if constexpr (std::is_same_v<T, pdfw::DuplicateDestinationError>) {
                out.push_back(diagnostic(detached, "duplicate named destination", {kReportBug}));
            } else if constexpr (std::is_same_v<T, pdfw::DuplicateTagIdError>) {
                out.push_back(diagnostic(span_at(e.location), "duplicate tag id", {kReportBug}));
            } else if constexpr (std::is_same_v<T, pdfw::UnknownTagIdError>) {
                out.push_back(diagnostic(span_at(e.location), "unknown tag id", {kReportBug}));
            } else if constexpr (std::is_same_v<T, pdfw::ImageError>) {
                out.push_back(diagnostic(span_at(e.location), "failed to process image (" + e.message + ")"));
            } else if constexpr (std::is_same_v<T, pdfw::InvalidPdfPageError>) {
                out.push_back(diagnostic(span_at(e.location), "invalid page number for PDF file", {kReportBug}));
            } else if constexpr (std::is_same_v<T, pdfw::EmbeddedPdfVersionError>) {
                SourceDiagnostic d = diagnostic(span_at(e.location), "the version of the PDF is too high");
                // `e.version` already begins with "PDF", as in "PDF 2.0", so nothing is put in
                // front of it. The target is the version of the export as recorded in the state.
                diag_add_hint(d, Str("the current export target is " + std::string(pdf_version_name(state.version)) +
                                     ", while the PDF has version " + e.version));
                diag_add_hint(d, Str("raise the export target to " + e.version + " or higher"));
                diag_add_hint(d, Str("or preprocess the PDF to convert it to a lower version"));
                out.push_back(std::move(d));
            } else if constexpr (std::is_same_v<T, pdfw::SixteenBitImageError>) {
                // This error names an image and has no location, hence the detour through the
                // recorded spans.
                out.push_back(diagnostic(span_at(image_span(state, e.image)),
                                         "16 bit images are not supported in this export mode",
                                         {"convert the image to 8 bit instead"}));
            }
        },
        error);
    return out;
}

// Checks the upper limit only. PDF/A-2u at 2.0 is refused because its limit is 1.7, whereas
// PDF/A-1a at 1.4 passes, and so does any version when no standard is set.
std::optional<SourceDiagnostic> standards_version_error(const PdfStandards& standards, PdfVersion version) {
    const auto bound = version_bound(standards);
    if (!bound || version <= bound->greatest) return std::nullopt;
    SourceDiagnostic d = diagnostic(Span::detached(), std::string(bound->standard) + " does not allow " +
                                                          std::string(pdf_version_name(version)));
    const std::string least(pdf_version_name(PdfVersion::Pdf14));
    // With a limit of 1.4 the range would start and end at the same version, so the hint names
    // that one instead.
    if (bound->greatest == PdfVersion::Pdf14) {
        diag_add_hint(d, Str("set the version to " + least));
    } else {
        diag_add_hint(d, Str("select a version between " + least + " and " +
                             std::string(pdf_version_name(bound->greatest))));
    }
    return d;
}

} // namespace glyve
