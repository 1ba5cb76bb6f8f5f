// Writer errors made by hand, mapped to diagnostics: message, span and
// hints of every row, the prefix of the standards and the version hints.
#include <gtest/gtest.h>

#include <vector>

#include "glyve-pdf/src/convert.hpp"
#include "glyve-pdf/src/errors.hpp"
#include "glyve-pdf/src/testing/paged_builder.hpp"
#include "glyve-pdf/src/standards.hpp"

namespace glyve {
namespace errors_test {

using pdfw::ValidationError;
using pdfw::ValidationKind;

constexpr uint64_t kAt = 0x0001'0000'0000'0042;  // a raw span in file 1
// The one span that the fixture lists as an image. Transparency reported here must blame the
// image, while at `kAt` it must blame the fill or stroke.
constexpr uint64_t kImageAt = 0x0001'0000'0000'0077;
// Errors carry the PDF/A level as a plain byte, which `pdf_standards_of` turns back into
// standards.
constexpr uint8_t kA2b = static_cast<uint8_t>(PdfALevel::A2b);

// What one diagnostic must look like. Severity is not listed, since `expect_diag` requires an
// error in each case.
struct Expected {
    std::string message;
    uint64_t span = 0;  // 0: detached
    // Compared as a whole, so order and number count; an empty list demands that there are no
    // hints.
    std::vector<std::string> hints;
};

// Compares each part of a diagnostic with non-fatal checks, so one run shows all that differs.
// `what` marks the failing row, because many rows share this function.
void expect_diag(const SourceDiagnostic& d, const Expected& e, const std::string& what) {
    EXPECT_EQ(d.severity, Severity::Error) << what;
    EXPECT_EQ(d.message.view(), e.message) << what;
    // Zero stands for "detached" and is asked of the span itself, so the test does not depend on
    // the raw value such a span has.
    if (e.span == 0) {
        EXPECT_TRUE(d.span.is_detached()) << what;
    } else {
        EXPECT_EQ(d.span.raw(), e.span) << what;
    }
    // The texts are copied out so that the lists can be compared in one step, and a failure prints
    // both in full.
    std::vector<std::string> hints;
    for (const Hint& h : d.hints) {
        hints.emplace_back(h.text.view());
        EXPECT_TRUE(h.span.is_detached()) << what;
    }
    EXPECT_EQ(hints, e.hints) << what;
}

// Holds what an export would have recorded. `state` hands out a view and pointers into these
// members, so the fixture has to outlive the state, and `fonts` must be filled before the state is
// made.
struct Fixture {
    std::vector<std::optional<Font>> fonts;
    std::unordered_set<uint64_t> image_spans{kImageAt};
    // 0x99 is the low half of the hash, the part a 16 bit image error reports. The high half, 0x1,
    // plays no part in the search.
    std::unordered_map<Hash128, uint64_t, Hash128Hasher> image_to_span{{Hash128{0x99, 0x1}, kImageAt}};

    ExportErrorState state(PdfStandards standards = {}, PdfVersion version = PdfVersion::Pdf17) const {
        // Filled by position, so the order has to follow the fields of `ExportErrorState`.
        return ExportErrorState{fonts, &image_spans, &image_to_span, standards, version};
    }
};

// Makes an error that breaks PDF/A-2b alone. Text, font and codepoint keep their defaults, and the
// rows that need them set them on the result.
ValidationError v(ValidationKind kind, uint64_t location = 0, uint32_t sub_kind = 0) {
    ValidationError e;
    e.kind = kind;
    e.ua1 = 0;
    e.pdfa = kA2b;
    e.location = location;
    e.sub_kind = sub_kind;
    return e;
}

// Pins down the names that the messages are built from. The name joins standards with "and" for
// use in a sentence, the list joins them with commas for the prefix, and both put PDF/A first
// although `ua1` is the first field.
TEST(PdfErrorsTest, StandardNames) {
    EXPECT_EQ(pdf_version_name(PdfVersion::Pdf14), "PDF 1.4");
    EXPECT_EQ(pdf_version_name(PdfVersion::Pdf20), "PDF 2.0");
    EXPECT_EQ(pdfa_level_name(PdfALevel::A1a), "PDF/A-1a");
    EXPECT_EQ(pdfa_level_name(PdfALevel::A4), "PDF/A-4");
    EXPECT_EQ(pdfa_level_name(PdfALevel::A4e), "PDF/A-4e");
    const PdfStandards both{true, PdfALevel::A2b};
    EXPECT_EQ(pdf_standard_name(both), "PDF/A-2b and PDF/UA-1");
    EXPECT_EQ(pdf_standards_list(both), "PDF/A-2b, PDF/UA-1");
    EXPECT_EQ(pdf_standard_name(PdfStandards{true, PdfALevel::None}), "PDF/UA-1");
    EXPECT_EQ(pdf_standards_list(PdfStandards{false, PdfALevel::A3u}), "PDF/A-3u");
    EXPECT_EQ(pdf_standard_name(PdfStandards{}), "");
    EXPECT_EQ(pdf_standards_list(PdfStandards{}), "");
    // A byte that is no PDF/A level, here 200, counts as no level, while the UA flag still holds.
    EXPECT_EQ(pdf_standards_of(1, 200), (PdfStandards{true, PdfALevel::None}));
    // With no standard the message starts with its own text.
    EXPECT_EQ(standards_error_message(PdfStandards{}, "missing alt text"), "missing alt text");
    // The prefix is the comma list followed by "error:", and it appears only when there is a
    // standard to name.
    EXPECT_EQ(standards_error_message(both, "missing alt text"), "PDF/A-2b, PDF/UA-1 error: missing alt text");
}

// Runs each kind through the mapping except the structure one, whose hints depend on the
// configured standards and which has its own test next. Kinds that word themselves by location,
// sub kind or image appear once for each variant.
TEST(PdfErrorsTest, ValidationRows) {
    Fixture fx;
    Font serif(Hash128{1, 2});
    // The record is reached through a const pointer, so the cast is needed to give this font a
    // family. The family is what the message shows, as font `"Serif"`.
    const_cast<FontRecord*>(serif.record())->info.family = "Serif";
    // Index 0 is a gap and index 1 the named font. The rows use 1 for a font that is found and 7
    // for one past the end, which must read "a font".
    fx.fonts = {std::nullopt, serif};
    // The prefix that comes from the level set by `v`. Rows written without it check that the spot
    // colorant and embedded PDF messages stay bare.
    const std::string p = "PDF/A-2b error: ";
    const std::string bug = "please report this as a bug";
    // Edits a copy of the error and returns it, so that a row needing an extra field can still be
    // written as one expression in the table.
    auto with = [](ValidationError e, auto&& f) {
        f(e);
        return e;
    };
    struct Row {
        ValidationError error;
        Expected expected;
    };
    // Location and expected span go together in each row: an error made without one must come back
    // detached. The private use pair shows the change of wording, from "the PDF contains the
    // codepoint" without a place to "the text contains the codepoint" at `kAt`.
    const std::vector<Row> rows = {
        {v(ValidationKind::StringTooLong), {p + "a PDF string is longer than 32767 characters", 0,
                                            {"ensure title and author names are short enough"}}},
        {v(ValidationKind::NameTooLong), {p + "a PDF name is longer than 127 characters", 0,
                                          {"perhaps a font name is too long"}}},
        {v(ValidationKind::ArrayTooLong), {p + "a PDF array is longer than 8191 elements", 0,
                                           {"this can happen if you have a very long text in a single line"}}},
        {v(ValidationKind::DictionaryTooLarge), {p + "a PDF dictionary has more than 4095 entries", 0,
                                                 {"try reducing the complexity of your document"}}},
        {v(ValidationKind::FloatTooLarge), {p + "a PDF floating point number is larger than the allowed limit", 0,
                                            {"try exporting with a higher PDF version"}}},
        {v(ValidationKind::TooManyIndirectObjects), {p + "the PDF has too many indirect objects", 0,
                                                     {"reduce the size of your document"}}},
        {v(ValidationKind::NestingTooDeep), {p + "the PDF has too high q nesting", 0,
                                             {"reduce the number of nested containers"}}},
        {v(ValidationKind::PostScript, kAt), {p + "the PDF contains PostScript code", kAt,
                                              {"conic gradients are not supported in this PDF standard"}}},
        {v(ValidationKind::PostScript), {p + "the PDF contains PostScript code", 0,
                                         {"conic gradients are not supported in this PDF standard"}}},
        {v(ValidationKind::MissingCmykProfile), {p + "the PDF is missing a CMYK profile", 0,
                                                 {"CMYK colors are not yet supported in this export mode"}}},
        {with(v(ValidationKind::SpotColorantFallbacks), [](ValidationError& e) { e.text = "Pantone \"1\""; }),
         {"spot colorant `\"Pantone \\\"1\\\"\"` appeared with multiple distinct fallback colors", 0,
          {"define a particular spot colorant once and store it in a variable to reuse it later"}}},
        {v(ValidationKind::SpotColorantFallbacks, 0, pdfw::kColorantUnnamed),
         {"spot colorant `none` appeared with multiple distinct fallback colors", 0,
          {"define a particular spot colorant once and store it in a variable to reuse it later"}}},
        {v(ValidationKind::SpotColorantFallbacks, 0, pdfw::kColorantAll),
         {"spot colorant `\"all\"` appeared with multiple distinct fallback colors", 0,
          {"define a particular spot colorant once and store it in a variable to reuse it later"}}},
        {with(v(ValidationKind::UnmappedText, kAt), [](ValidationError& e) { e.text = "ab", e.font = 1; }),
         {p + "the text `\"ab\"` could not be displayed with font `\"Serif\"`", kAt, {"try using a different font"}}},
        {with(v(ValidationKind::UnmappedText, kAt), [](ValidationError& e) { e.text = "x", e.font = 7; }),
         {p + "the text `\"x\"` could not be displayed with a font", kAt, {"try using a different font"}}},
        {v(ValidationKind::MissingCodepoint), {p + "the PDF contains text with missing codepoints", 0,
             {"for complex scripts like Arabic, it might not be possible to produce a compliant document"}}},
        {v(ValidationKind::MissingCodepoint, kAt), {p + "the text was not mapped to a code point", kAt,
             {"for complex scripts like Arabic, it might not be possible to produce a compliant document"}}},
        {with(v(ValidationKind::ForbiddenCodepoint), [](ValidationError& e) { e.codepoint = U'\uFFFE'; }),
         {p + "the PDF contains text with the disallowed codepoint `\"\\u{fffe}\"`", 0, {}}},
        {with(v(ValidationKind::ForbiddenCodepoint, kAt), [](ValidationError& e) { e.codepoint = U'a'; }),
         {p + "the text contains the disallowed codepoint `\"a\"`", kAt, {}}},
        {with(v(ValidationKind::PrivateUseCodepoint), [](ValidationError& e) { e.codepoint = U'\uE000'; }),
         {p + "the PDF contains the codepoint `\"\\u{e000}\"`", 0,
          {"codepoints from the Unicode private area are forbidden in this export mode"}}},
        {with(v(ValidationKind::PrivateUseCodepoint, kAt), [](ValidationError& e) { e.codepoint = U'\uE000'; }),
         {p + "the text contains the codepoint `\"\\u{e000}\"`", kAt,
          {"codepoints from the Unicode private area are forbidden in this export mode"}}},
        {with(v(ValidationKind::RestrictedFontLicense), [](ValidationError& e) { e.font = 1, e.ua1 = 1; }),
         {"PDF/A-2b, PDF/UA-1 error: license of font `\"Serif\"` is too restrictive", 0,
          {"the font has specified \"Restricted License embedding\" in its metadata",
           "restrictive font licenses are prohibited by PDF/A-2b and PDF/UA-1 because they limit the suitability "
           "for archival"}}},
        {v(ValidationKind::MissingLanguage), {p + "missing document language", 0, {"set the language of the document"}}},
        {v(ValidationKind::MissingTitle), {p + "missing document title", 0,
                                           {"set the title with `set document(title: [...])`"}}},
        {v(ValidationKind::MissingAltText, kAt), {p + "missing alt text", kAt,
                                                  {"make sure your images and equations have alt text"}}},
        {v(ValidationKind::MissingHeadingTitle), {p + "missing heading title", 0, {bug}}},
        {v(ValidationKind::MissingOutline), {p + "missing document outline", 0, {bug}}},
        {v(ValidationKind::MissingAnnotationAltText, kAt), {p + "missing annotation alt text", kAt, {bug}}},
        {v(ValidationKind::MissingDate), {p + "missing document date", 0, {"set the date of the document"}}},
        {v(ValidationKind::Transparency), {p + "the PDF contains transparency", 0,
             {"try exporting with a different standard that supports transparency"}}},
        {v(ValidationKind::Transparency, kImageAt), {p + "the image contains transparency", kImageAt,
             {"try exporting with a different standard that supports transparency",
              "or convert the image to a non-transparent one",
              "you might have to convert SVGs into non-transparent bitmap images"}}},
        {v(ValidationKind::Transparency, kAt), {p + "the used fill or stroke has transparency", kAt,
             {"try exporting with a different standard that supports transparency",
              "or don't use colors with transparency in this export mode"}}},
        {v(ValidationKind::SmoothImageScaling), {p + "an image in the PDF has smooth scaling", 0,
             {"set the `scaling` attribute of all images to `pixelated`"}}},
        {v(ValidationKind::SmoothImageScaling, kAt), {p + "the image has smooth scaling", kAt,
             {"set the `scaling` attribute to `pixelated`"}}},
        {v(ValidationKind::AttachedFile, kAt, 0), {p + "document contains an attached file", kAt,
             {"file attachments are not supported in this export mode"}}},
        {v(ValidationKind::AttachedFile, kAt, 1), {p + "document date is missing", kAt,
             {"the document must have a date when attaching files",
              "`set document(date: none)` must not be used in this case"}}},
        {v(ValidationKind::AttachedFile, kAt, 2), {p + "the file description is missing", kAt, {}}},
        {v(ValidationKind::AttachedFile, 0, 3), {p + "the file mime type is missing", 0, {}}},
        {v(ValidationKind::MissingTags), {p + "missing document tags", 0, {bug}}},
        {v(ValidationKind::EmbeddedPdf, kAt), {"embedding PDFs is currently not supported in this export mode", kAt,
             {"try converting the PDF to an SVG before embedding it"}}},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ValidationError& e = rows[i].error;
        // The standards are rebuilt from the error's own bytes, as `map_writer_error` does it. The
        // state is left without configured standards, so the prefixes seen here can come only from
        // the argument. A failure is marked by its index, "row 0" being the string that is too
        // long.
        expect_diag(map_validation_error(fx.state(), e, pdf_standards_of(e.ua1, e.pdfa), PdfVersion::Pdf17),
                    rows[i].expected, "row " + std::to_string(i));
    }

    // Without a standard no row has a prefix.
    ValidationError bare = v(ValidationKind::MissingTitle);
    bare.pdfa = 255;
    // Passing empty standards is what removes the prefix; the hint stays as it was in the table.
    expect_diag(map_validation_error(fx.state(), bare, PdfStandards{}, PdfVersion::Pdf17),
                {"missing document title", 0, {"set the title with `set document(title: [...])`"}}, "no standard");
}

// Covers the three kinds of hint that `add_version_hints` can give, and the case without a
// standard, where it gives none.
TEST(PdfErrorsTest, VersionHintsOfAccessibleStructure) {
    Fixture fx;
    struct Case {
        // Used both as the standards of the export and as those the error breaks, so the prefix
        // and the version limit of a case come from the same set.
        PdfStandards configured;
        PdfVersion version;
        uint32_t sub_kind;
        Expected expected;
    };
    const PdfStandards a1b{false, PdfALevel::A1b};
    const PdfStandards a4f_ua{true, PdfALevel::A4f};
    const PdfStandards ua{true, PdfALevel::None};
    const PdfStandards a2b_ua{true, PdfALevel::A2b};
    // Headers need 1.7. PDF/A-1b stops at 1.4, so the hints state the need and name the standard
    // in the way; A-4f with UA-1 stops at 1.7, which leaves one version. Links and table headers
    // need 1.5, so a limit of 1.7 leaves a range. The last case has no limit and hence no hint.
    const Case cases[] = {
        {a1b, PdfVersion::Pdf14, 1,
         {"PDF/A-1b error: headers and footers cannot be made accessible in PDF 1.4 files", kAt,
          {"PDF version must be at least PDF 1.7 to satisfy PDF/A-1b",
           "remove or replace the PDF/A-1b standard, as it prevents PDF versions beyond PDF 1.4"}}},
        {a4f_ua, PdfVersion::Pdf14, 1,
         {"PDF/A-4f, PDF/UA-1 error: headers and footers cannot be made accessible in PDF 1.4 files", kAt,
          {"set the version to PDF 1.7"}}},
        {ua, PdfVersion::Pdf14, 0,
         {"PDF/UA-1 error: links and other annotations cannot be navigated accessibly in PDF 1.4 files", kAt,
          {"select a version between PDF 1.5 and PDF 1.7"}}},
        {a2b_ua, PdfVersion::Pdf14, 2,
         {"PDF/A-2b, PDF/UA-1 error: table header cell cannot be accessibly tagged in PDF 1.4 files", kAt,
          {"select a version between PDF 1.5 and PDF 1.7"}}},
        {PdfStandards{}, PdfVersion::Pdf14, 1,
         {"headers and footers cannot be made accessible in PDF 1.4 files", kAt, {}}},
    };
    for (const Case& c : cases) {
        // The sub kind selects both the sentence and the least version, so a mix-up between the
        // two would show in this test.
        ValidationError e = v(ValidationKind::StructureNeedsVersion, kAt, c.sub_kind);
        expect_diag(map_validation_error(fx.state(c.configured, c.version), e, c.configured, c.version), c.expected,
                    c.expected.message);
    }
}

// Goes through `map_writer_error` for the error types other than validation errors, then through a
// validation list. None of the single errors may carry a standards prefix.
TEST(PdfErrorsTest, OtherWriterErrors) {
    Fixture fx;
    Font serif(Hash128{1, 2});
    const_cast<FontRecord*>(serif.record())->info.family = "Serif";
    // Serif is the only font, at index 0, so the font error with index 3 has to fall back to "a
    // font".
    fx.fonts = {serif};
    const std::string bug = "please report this as a bug";
    const std::string v15 = "set the PDF version to PDF 1.5 or later";
    struct Case {
        pdfw::WriterError error;
        Expected expected;
    };
    // The location given to an error must come back as its span. The 16 bit image has none: its
    // 0x99 is looked up among the fixture's images and leads to `kImageAt`.
    const std::vector<Case> cases = {
        {pdfw::FontError{0, "bad table"}, {"failed to process font `\"Serif\"` (bad table)", 0,
            {"make sure the font is valid", "the used font might be unsupported by Glyve"}}},
        {pdfw::FontError{3, "bad"}, {"failed to process a font (bad)", 0,
            {"make sure the font is valid", "the used font might be unsupported by Glyve"}}},
        {pdfw::FloatLimitError{}, {"a PDF floating point number is larger than the allowed limit", 0, {v15}}},
        {pdfw::ArrayLimitError{}, {"a PDF array is longer than 8191 elements", 0,
            {v15, "this can happen if you have a very long text in a single line"}}},
        {pdfw::DictionaryLimitError{}, {"a PDF dictionary has more than 4095 entries", 0,
            {v15, "alternatively, try reducing the complexity of your document"}}},
        {pdfw::DuplicateDestinationError{}, {"duplicate named destination", 0, {bug}}},
        {pdfw::DuplicateTagIdError{kAt}, {"duplicate tag id", kAt, {bug}}},
        {pdfw::UnknownTagIdError{kAt}, {"unknown tag id", kAt, {bug}}},
        {pdfw::ImageError{"truncated", kAt}, {"failed to process image (truncated)", kAt, {}}},
        {pdfw::InvalidPdfPageError{kAt}, {"invalid page number for PDF file", kAt, {bug}}},
        {pdfw::EmbeddedPdfVersionError{kAt, "PDF 2.0"}, {"the version of the PDF is too high", kAt,
            {"the current export target is PDF 1.7, while the PDF has version PDF 2.0",
             "raise the export target to PDF 2.0 or higher", "or preprocess the PDF to convert it to a lower version"}}},
        {pdfw::SixteenBitImageError{0x99}, {"16 bit images are not supported in this export mode", kImageAt,
            {"convert the image to 8 bit instead"}}},
    };
    for (const Case& c : cases) {
        // The default state is at PDF 1.7, which is the export target that the embedded PDF case
        // expects in its first hint.
        const Diagnostics out = map_writer_error(fx.state(), c.error);
        // Fatal, unlike the checks in `expect_diag`, because the next line reads the first
        // element.
        ASSERT_EQ(out.size(), 1u) << c.expected.message;
        expect_diag(out[0], c.expected, c.expected.message);
    }

    // A list gives one diagnostic per error in order, each under its own
    // standards.
    ValidationError first = v(ValidationKind::MissingTitle);
    // 255 is no PDF/A level and the flag below is set, so this error breaks PDF/UA-1 alone. The
    // second keeps the PDF/A-2b of `v`, and the two messages must differ in their prefix.
    first.pdfa = 255;
    first.ua1 = 1;
    ValidationError second = v(ValidationKind::MissingLanguage);
    const Diagnostics list = map_writer_error(fx.state(), pdfw::ValidationErrors{{first, second}});
    // The count has to hold before the entries are read. Their order is checked by the two
    // different texts.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].message.view(), "PDF/UA-1 error: missing document title");
    EXPECT_EQ(list[1].message.view(), "PDF/A-2b error: missing document language");
}

// Takes a real export as far as the writer's refusal and checks that the caller gets the mapped
// diagnostic and not a file.
TEST(PdfErrorsTest, TheExportReturnsTheMappedError) {
    using namespace pdf_testing;
    PagedBuilder b;
    // The 40000 is what makes the writer refuse a number at PDF 1.4.
    b.page(FrameBuilder(100, 100).shape(40000, 0, rect(10, 10, luma(0))).frame());
    PdfOptions options;
    options.tagged = false;
    options.version = PdfVersion::Pdf14;
    const SourceResult<std::string> refused = pdf_from_document(*b.build(), options);
    ASSERT_FALSE(refused);
    ASSERT_EQ(refused.error().size(), 1u);
    // The hint tells the two paths for large numbers apart: this one belongs to the version's own
    // limit, while the validation error of a standard would advise "a higher PDF version".
    expect_diag(refused.error()[0],
                {"a PDF floating point number is larger than the allowed limit", 0,
                 {"set the PDF version to PDF 1.5 or later"}},
                "far shape at PDF 1.4");
}

// A standard refuses the versions it cannot be written at, before any
// page is drawn; the hint names the versions it allows.
TEST(PdfErrorsTest, StandardsRefuseVersionsTheyCannotHave) {
    using A = PdfALevel;
    using V = PdfVersion;
    struct Case {
        PdfStandards standards;
        PdfVersion version;
        // None means that the version is allowed and no diagnostic may come back.
        std::optional<Expected> expected;
    };
    // PDF/A-1b is limited to 1.4, so its hint names one version, while PDF/A-2u and PDF/UA-1 stop
    // at 1.7 and offer a range from 1.4. Levels that are used at their very limit, such as A-1a at
    // 1.4 and A-4 at 2.0, must pass.
    const Case cases[] = {
        {{false, A::A1b}, V::Pdf17, Expected{"PDF/A-1b does not allow PDF 1.7", 0, {"set the version to PDF 1.4"}}},
        {{false, A::A1a}, V::Pdf14, std::nullopt},
        {{true, A::None}, V::Pdf20,
         Expected{"PDF/UA-1 does not allow PDF 2.0", 0, {"select a version between PDF 1.4 and PDF 1.7"}}},
        {{true, A::None}, V::Pdf14, std::nullopt},
        {{false, A::A4}, V::Pdf20, std::nullopt},
        {{false, A::A2u}, V::Pdf20,
         Expected{"PDF/A-2u does not allow PDF 2.0", 0, {"select a version between PDF 1.4 and PDF 1.7"}}},
        // With both, the lower bound and the standard that sets it.
        {{true, A::A4f}, V::Pdf20,
         Expected{"PDF/UA-1 does not allow PDF 2.0", 0, {"select a version between PDF 1.4 and PDF 1.7"}}},
        {{true, A::A1b}, V::Pdf15, Expected{"PDF/A-1b does not allow PDF 1.5", 0, {"set the version to PDF 1.4"}}},
        {{false, A::None}, V::Pdf20, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<SourceDiagnostic> d = standards_version_error(c.standards, c.version);
        // Whether there is a diagnostic is settled first and fatally, so that the next line can
        // read the expected value whenever there is one.
        ASSERT_EQ(d.has_value(), c.expected.has_value()) << pdf_standards_list(c.standards);
        if (d) expect_diag(*d, *c.expected, pdf_standards_list(c.standards));
    }
    // The export stops there, with that one diagnostic.
    pdf_testing::PagedBuilder b;
    // The version is left at its default, which the expected message shows to be PDF 1.7. That is
    // beyond what PDF/A-1b allows, so setting the level alone is enough to be refused.
    PdfOptions options;
    options.standards.pdfa = A::A1b;
    const SourceResult<std::string> refused = pdf_from_document(*b.build(), options);
    ASSERT_FALSE(refused);
    // Exactly one diagnostic shows that the export ended at this check and did not go on to gather
    // further errors.
    ASSERT_EQ(refused.error().size(), 1u);
    EXPECT_EQ(refused.error()[0].message.view(), "PDF/A-1b does not allow PDF 1.7");
}

} // namespace errors_test
} // namespace glyve
