#pragma once
// PDF pages as images. A document is parsed once per distinct data (qpdf
// over the shared bytes, no copy) and shared by every page taken from it;
// at load it reads its page table once (each page's media box, crop box and
// rotation, inherited where the page leaves them out) and whether the
// catalog declares optional content. A parsed `QPDF` is not safe across
// threads: after loading it is touched only under the document's mutex (the
// PDF writer copies pages through it), while page sizing reads the table.
//
// Every file that reports encryption is refused, an owner-password-only
// one too, which qpdf would open.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/bytes.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/image_kind.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/hash.hpp"

class QPDF;

namespace glyve {

struct Engine;

// One page's boxes (lower x, lower y, upper x, upper y) and its rotation
// in degrees, normalised into 0, 90, 180 or 270.
struct PdfPageBoxes {
    double media[4] = {0, 0, 0, 0};
    double crop[4] = {0, 0, 0, 0};
    uint32_t rotate = 0;
};

class PdfDocumentData final : public Counted {
public:
    PdfDocumentData(Bytes data, std::unique_ptr<QPDF> pdf, std::vector<PdfPageBoxes> pages, bool optional_content);
    ~PdfDocumentData();

    const Bytes& data() const noexcept { return data_; }
    const std::vector<PdfPageBoxes>& pages() const noexcept { return pages_; }
    bool has_optional_content() const noexcept { return optional_content_; }
    // The data's content hash.
    Hash128 hash128() const;
    // The parsed document; only with `mutex()` held.
    QPDF& qpdf() const noexcept { return *pdf_; }
    std::mutex& mutex() const noexcept { return mutex_; }

private:
    Bytes data_;
    std::unique_ptr<QPDF> pdf_;
    std::vector<PdfPageBoxes> pages_;
    bool optional_content_ = false;
    mutable std::mutex mutex_;
    HashSlot128 hash_;
};

using PdfDocument = Rc<const PdfDocumentData>;

struct PdfPageSize {
    float width = 0;
    float height = 0;
};

class PdfImageData final : public ImageKindData {
public:
    PdfImageData(PdfDocument document, std::size_t page_index, PdfPageSize size)
        : document_(std::move(document)), page_index_(page_index), size_(size) {}

    const PdfDocument& document() const noexcept { return document_; }
    std::size_t page_index() const noexcept { return page_index_; }
    // In points.
    PdfPageSize size() const noexcept { return size_; }
    ImageKind kind() const noexcept override { return ImageKind::Pdf; }
    double width() const noexcept override { return size_.width; }
    double height() const noexcept override { return size_.height; }
    std::optional<double> dpi() const noexcept override { return 72.0; }
    // The document's data hash, then the page index.
    Hash128 hash128() const override;

private:
    PdfDocument document_;
    std::size_t page_index_;
    PdfPageSize size_;
    HashSlot128 hash_;
};

using PdfImage = Rc<const PdfImageData>;

enum class PdfLoadError : uint8_t { Encrypted, Invalid };

// Memoised on the data; reads nothing from the host.
Result<PdfDocument, PdfLoadError> load_pdf_document(const Bytes& data);
// None when the document has no page `index` (from 0). Memoised on the
// document and the index.
std::optional<PdfImage> pdf_page_image(const PdfDocument& document, std::size_t index);
// The page's size in points: the media box ∩ crop box, A4 when either
// extent is not greater than 1/4096 (an empty intersection shows nothing of
// the page), else each raised to at least 1 pt; swapped for a quarter turn.
PdfPageSize pdf_page_size(const PdfPageBoxes& page);

// The PDF path of image loading: the document, the optional-content
// warning into the engine's sink, then the page of `page`.
SourceResult<PdfImage> pdf_load_image(const Content& elem, Span span, Engine& engine, const StyleChain& styles);

// How many documents have been parsed so far (cache misses included).
std::size_t pdf_parse_count_for_testing();

} // namespace glyve
