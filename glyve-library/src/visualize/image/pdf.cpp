/*
 * Turns the bytes of a PDF into an image of one of its pages, in two memoised steps: the bytes
 * become a shared document, keyed by their content hash, and the document with a page index
 * becomes a page image. Several pages of one file can thus share a parse. `pdf_load_image` runs
 * both steps and turns their failures into diagnostics.
 */
#include "glyve-library/src/visualize/image/pdf.hpp"

// Only the standard smart pointers in qpdf's interfaces.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <atomic>
#include <cmath>
#include <exception>
#include <string>

#include "glyve-library/src/foundations/data_error.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/visualize/image/image_elem.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

namespace {

// Raised inside the memoised closure, so it counts real parses and not cache hits.
std::atomic<std::size_t> g_pdf_parses{0};

struct PdfParsed {
    std::unique_ptr<QPDF> pdf;
    std::vector<PdfPageBoxes> pages;
    bool optional_content = false;
};

// Leaves `out` untouched when the box is no rectangle, so the defaults of `PdfPageBoxes` stand.
// The corners may come in either order: `[144 72 0 0]` gives 0, 0, 144, 72.
void pdf_box_from(QPDFObjectHandle box, double out[4]) {
    if (!box.isRectangle()) return;
    const QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
    out[0] = std::min(r.llx, r.urx);
    out[1] = std::min(r.lly, r.ury);
    out[2] = std::max(r.llx, r.urx);
    out[3] = std::max(r.lly, r.ury);
}

// PDF allows only multiples of 90; real files hold -90 or 450 as well.
uint32_t pdf_normalise_rotation(long long degrees) {
    // In C++ the remainder keeps the sign of the dividend, so 360 is added before the second one:
    // -90 becomes 270 and 450 becomes 90. A turn such as 45 is treated as no rotation.
    const long long turned = ((degrees % 360) + 360) % 360;
    return turned % 90 == 0 ? static_cast<uint32_t>(turned) : 0;
}

// qpdf throws; no exception leaves this function.
Result<PdfParsed, PdfLoadError> pdf_parse(const Bytes& data) noexcept {
    try {
        PdfParsed out;
        out.pdf = std::make_unique<QPDF>();
        // A logger of its own with every channel discarded keeps qpdf's messages about damaged
        // files out of the program's output.
        std::shared_ptr<QPDFLogger> logger = QPDFLogger::create();
        logger->setWarn(logger->discard());
        logger->setError(logger->discard());
        logger->setInfo(logger->discard());
        out.pdf->setLogger(logger);
        out.pdf->setSuppressWarnings(true);
        const auto bytes = data.data();
        // qpdf reads objects on demand from this memory and does not copy it, so the bytes must
        // live as long as the `QPDF`. `PdfDocumentData` therefore holds both.
        out.pdf->processMemoryFile("image.pdf", reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // Catches encrypted files that open with the empty password. Those that need a password
        // throw instead and are mapped to the same error below.
        if (out.pdf->isEncrypted()) return err(PdfLoadError::Encrypted);
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*out.pdf).getAllPages()) {
            PdfPageBoxes boxes;
            pdf_box_from(page.getMediaBox(false), boxes.media);
            // qpdf answers with the media box when a page has no crop box.
            pdf_box_from(page.getCropBox(false, false), boxes.crop);
            // `getAttribute` also finds a rotation inherited from the page tree, which a lookup on
            // the page alone would miss.
            QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
            if (rotate.isInteger()) boxes.rotate = pdf_normalise_rotation(rotate.getIntValue());
            out.pages.push_back(boxes);
        }
        out.optional_content = out.pdf->getRoot().hasKey("/OCProperties");
        return out;
    } catch (const QPDFExc& e) {
        return err(e.getErrorCode() == qpdf_e_password ? PdfLoadError::Encrypted : PdfLoadError::Invalid);
    } catch (...) {
        return err(PdfLoadError::Invalid);
    }
}

Diagnostics pdf_error(const LoadedSource& loaded, std::string_view detail, std::initializer_list<std::string_view> hints) {
    SourceDiagnostic diag =
        format_data_error_location(loaded, DataPosition{}, "failed to load PDF (" + std::string(detail) + ")");
    for (std::string_view hint : hints) diag_add_hint(diag, Str(hint));
    return diagnostics_from_one(std::move(diag));
}

} // namespace

PdfDocumentData::PdfDocumentData(Bytes data, std::unique_ptr<QPDF> pdf, std::vector<PdfPageBoxes> pages,
                                 bool optional_content)
    : data_(std::move(data)), pdf_(std::move(pdf)), pages_(std::move(pages)), optional_content_(optional_content) {}

PdfDocumentData::~PdfDocumentData() = default;

Hash128 PdfDocumentData::hash128() const {
    if (std::optional<Hash128> kept = hash_.get()) return *kept;
    const Hash128 out = data_.hash128();
    hash_.set(out);
    return out;
}

// The index goes into the hash, so two pages of one document are different images.
Hash128 PdfImageData::hash128() const {
    if (std::optional<Hash128> kept = hash_.get()) return *kept;
    Sip13Hasher128 h;
    h.write_hash128(document_->hash128());
    h.write_u64(page_index_);
    const Hash128 out = h.finish128();
    hash_.set(out);
    return out;
}

// Failures are memoised like successes, so a broken file used in several places need not be parsed
// for each.
Result<PdfDocument, PdfLoadError> load_pdf_document(const Bytes& data) {
    static auto* cache = new memo::Cache<Result<PdfDocument, PdfLoadError>>("load_pdf_document");
    return memo::memoized(*cache, data.hash128(), memo::Handles{},
                          [&](const memo::Handles&) -> Result<PdfDocument, PdfLoadError> {
                              g_pdf_parses.fetch_add(1, std::memory_order_relaxed);
                              Result<PdfParsed, PdfLoadError> parsed = pdf_parse(data);
                              if (!parsed) return err(parsed.error());
                              PdfParsed p = std::move(parsed).value();
                              return PdfDocument(make_counted<PdfDocumentData>(data, std::move(p.pdf),
                                                                               std::move(p.pages), p.optional_content));
                          });
}

PdfPageSize pdf_page_size(const PdfPageBoxes& page) {
    // The visible part is where the two boxes overlap: media from 0 to 600 and crop from 50 to 500
    // give 450. Boxes that do not meet give a negative length and take the fallback below.
    const double width = std::min(page.media[2], page.crop[2]) - std::max(page.media[0], page.crop[0]);
    const double height = std::min(page.media[3], page.crop[3]) - std::max(page.media[1], page.crop[1]);
    constexpr float kTiny = 1.0f / 4096.0f;
    PdfPageSize size;
    // NaN fails the comparison too and takes the fallback.
    if (!(static_cast<float>(width) > kTiny) || !(static_cast<float>(height) > kTiny)) {
        size = PdfPageSize{595.2756f, 841.8898f};
    } else {
        // A side that is small but above the threshold is raised to 1, so 0.5 becomes 1.
        size = PdfPageSize{std::max(static_cast<float>(width), 1.0f), std::max(static_cast<float>(height), 1.0f)};
    }
    // A quarter turn exchanges the sides, of the fallback size too: 144 by 72 turned by 90 becomes
    // 72 by 144. A half turn changes nothing.
    if (page.rotate == 90 || page.rotate == 270) std::swap(size.width, size.height);
    return size;
}

std::optional<PdfImage> pdf_page_image(const PdfDocument& document, std::size_t index) {
    static auto* cache = new memo::Cache<std::optional<PdfImage>>("pdf_page_image");
    Sip13Hasher128 key;
    key.write_hash128(document->hash128());
    key.write_u64(index);
    return memo::memoized(*cache, key.finish128(), memo::Handles{},
                          [&](const memo::Handles&) -> std::optional<PdfImage> {
                              // An index past the last page is a regular answer and is cached as
                              // such; the caller words the error.
                              if (index >= document->pages().size()) return std::nullopt;
                              return PdfImage(make_counted<PdfImageData>(document, index,
                                                                         pdf_page_size(document->pages()[index])));
                          });
}

SourceResult<PdfImage> pdf_load_image(const Content& elem, Span span, Engine& engine, const StyleChain& styles) {
    const LoadedSource& loaded = content_fields<ImageElem>(elem).source.derived;
    Result<PdfDocument, PdfLoadError> document = load_pdf_document(loaded.data);
    if (!document) {
        if (document.error() == PdfLoadError::Encrypted)
            return err(pdf_error(loaded, "the PDF is encrypted or password-protected",
                                 {"such PDFs are currently not supported", "preprocess the PDF to remove the encryption"}));
        return err(pdf_error(loaded, "the PDF could not be loaded", {"perhaps the PDF file is malformed"}));
    }
    const PdfDocument& doc = document.value();
    // Stands outside the memoised steps, so a load served from the cache warns as well, at its own
    // span. It comes before the page check, so it is issued even if the page turns out not to
    // exist.
    if (doc->has_optional_content()) {
        SourceDiagnostic warning = SourceDiagnostic::warning(span, Str("PDF contains optional content groups"));
        diag_add_hint(warning, Str("the image might display incorrectly in PDF export"));
        diag_add_hint(warning, Str("preprocess the PDF to flatten or remove optional content groups"));
        memo::tracked_sink_warn(engine.sink, std::move(warning));
    }
    const std::size_t page = image_get_page(elem, styles);
    // Page numbers start at 1 and indices at 0. A page of 0 would wrap to the largest index and
    // end in the missing page branch.
    std::optional<PdfImage> image = pdf_page_image(doc, page - 1);
    if (!image) {
        const std::size_t count = doc->pages().size();
        const std::string hint =
            "the document only has " + std::to_string(count) + " page" + (count == 1 ? "" : "s");
        return err(pdf_error(loaded, "page " + std::to_string(page) + " does not exist", {hint}));
    }
    return std::move(*image);
}

std::size_t pdf_parse_count_for_testing() { return g_pdf_parses.load(); }

} // namespace glyve
