// qpdf's smart-pointer transition: its own std::shared_ptr forms only.
#define POINTERHOLDER_TRANSITION 4
#include "glyve-pdf/src/image/convert.hpp"

#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/visualize/image/svg.hpp"
#include "glyve-pdf/src/image/svg_draw.hpp"
#include "glyve-pdf/src/tags/replay.hpp"
#include "glyve-pdf/src/text.hpp"
#include "glyve-pdf/src/util.hpp"
#include "glyve-pdf/src/writer/deflate.hpp"

namespace glyve {

// --- Rasters -------------------------------------------------------------------

namespace {

// True when the pixels came from a JPEG file. std::get_if gives null when the format holds another
// alternative, so such images are simply not JPEGs. convert_raster uses the answer to pass the
// file's bytes through undecoded, and convert_image to decide whether an orientation applies.
bool is_jpeg(const RasterImageData& raster) {
    const auto* exchange = std::get_if<ExchangeFormat>(&raster.format());
    return exchange && *exchange == ExchangeFormat::Jpg;
}

// Channel `i` of pixel `p` as 8 bits; 16-bit samples are big-endian.
uint8_t sample8(const RasterPixels& px, std::size_t p, uint32_t i) {
    if (px.bits == 8) return px.data[p * px.channels() + i];
    // The offset counts samples first and bytes second, so the doubling covers the pixel offset
    // and the channel offset together.
    const std::size_t at = (p * px.channels() + i) * 2;
    const unsigned v = (unsigned{px.data[at]} << 8) | px.data[at + 1];
    // Since 65535 = 255 * 257, dividing by 257 maps the full range exactly, and adding 128 first
    // rounds to the nearest step: 65535 gives 255, 32768 gives 128, 128 still gives 0 and 129
    // gives 1.
    return static_cast<uint8_t>((v + 128) / 257);
}

// Counts channel conversions over all images in the process, next to the per-image fills_. It is
// atomic because different images may be converted on different threads, where the once flags of
// one image give no protection.
std::atomic<int> g_total_fills{0};

// Opaque 8-bit gray or RGB is what the writer takes: no copy needed.
bool is_plain(const RasterPixels& px) { return px.bits == 8 && !px.alpha && px.color != PixelColor::Cmyk; }

} // namespace

int CustomRasterImage::total_fills() { return g_total_fills.load(); }

// Must agree with the layout color_channel returns: one byte a pixel for Luma, three for
// everything else. CMYK therefore reports Rgb, as its samples are converted there.
pdfw::RasterColor CustomRasterImage::color() const {
    return image_->pixels().color == PixelColor::Luma ? pdfw::RasterColor::Gray : pdfw::RasterColor::Rgb;
}

// Plain pixels are returned as a view of the decoded image. Anything else is converted once into
// color_ and viewed from there, so the span is good only while this object lives. The once flag
// lets concurrent callers share one conversion, and color_ must not be resized after it.
std::span<const uint8_t> CustomRasterImage::color_channel() {
    const RasterPixels& px = image_->pixels();
    if (is_plain(px)) return px.data;
    std::call_once(color_once_, [&] {
        fills_.fetch_add(1);
        g_total_fills.fetch_add(1);
        // Widened before multiplying, so that a large image does not overflow 32 bits.
        const std::size_t n = std::size_t{px.width} * px.height;
        if (px.color == PixelColor::Luma) {
            color_.resize(n);
            // Only channel 0 is read while sample8 steps by the full channel count, so an alpha
            // channel is skipped here and left to alpha_channel.
            for (std::size_t p = 0; p < n; ++p) color_[p] = sample8(px, p, 0);
            return;
        }
        color_.resize(n * 3);
        for (std::size_t p = 0; p < n; ++p) {
            if (px.color == PixelColor::Rgb) {
                for (uint32_t i = 0; i < 3; ++i) color_[p * 3 + i] = sample8(px, p, i);
                continue;
            }
            // CMYK only reaches here from a decoder that does not pass JPEG
            // data through; a plain ink-to-light conversion is enough.
            uint8_t ink[4];
            for (uint32_t i = 0; i < 4; ++i) {
                const uint8_t v = sample8(px, p, i);
                // Brings both conventions to 255 = full ink. In inverted data a stored 255 means
                // no ink and becomes 0.
                ink[i] = px.cmyk_inverted ? static_cast<uint8_t>(255 - v) : v;
            }
            for (uint32_t i = 0; i < 3; ++i)
                color_[p * 3 + i] = static_cast<uint8_t>((255 - ink[i]) * (255 - ink[3]) / 255);
        }
    });
    return color_;
}

// None means the image has no alpha channel at all. Otherwise the channel is extracted once, under
// its own flag, so that asking for alpha does not force the colour conversion or the other way
// round.
std::optional<std::span<const uint8_t>> CustomRasterImage::alpha_channel() {
    const RasterPixels& px = image_->pixels();
    if (!px.alpha) return std::nullopt;
    std::call_once(alpha_once_, [&] {
        fills_.fetch_add(1);
        g_total_fills.fetch_add(1);
        const std::size_t n = std::size_t{px.width} * px.height;
        // Alpha is the last channel of a pixel: index 1 after gray, 3 after RGB.
        const uint32_t a = px.channels() - 1;
        alpha_.resize(n);
        for (std::size_t p = 0; p < n; ++p) alpha_[p] = sample8(px, p, a);
    });
    return std::span<const uint8_t>(alpha_);
}

// The profile is kept only where the samples are still the ones it describes. After the CMYK
// conversion the written data is RGB, so a CMYK profile would have the wrong component count;
// samples that were not 8-bit go without a profile too. The count given here has to match color().
std::optional<pdfw::IccProfile> CustomRasterImage::icc() const {
    const RasterPixels& px = image_->pixels();
    const std::optional<Bytes>& icc = image_->icc();
    if (!icc || px.bits != 8 || px.color == PixelColor::Cmyk) return std::nullopt;
    const auto data = icc->data();
    return pdfw::IccProfile{std::string(reinterpret_cast<const char*>(data.data()), data.size()),
                            static_cast<uint8_t>(px.color == PixelColor::Luma ? 1 : 3)};
}

// `w` and `h` are the upright box the image must fill. The result holds the transform to push and
// the size at which to draw the stored pixels under it; for values 5 to 8 that size is swapped.
// With value 6 and a box of 30 by 20, the pixels are drawn 20 wide and 30 high, and the stored
// corner (0, 0) lands at (30, 0), the upper right. A missing or unknown value leaves the image as
// stored.
Orientation exif_orientation(std::optional<uint32_t> value, float w, float h) {
    // Where the stored pixel (u, v) lands in the upright box, y down.
    switch (value.value_or(1)) {
    case 2: return {{-1, 0, 0, 1, w, 0}, w, h};
    case 3: return {{-1, 0, 0, -1, w, h}, w, h};
    case 4: return {{1, 0, 0, -1, 0, h}, w, h};
    case 5: return {{0, 1, 1, 0, 0, 0}, h, w};
    case 6: return {{0, 1, -1, 0, w, 0}, h, w};
    case 7: return {{0, -1, -1, 0, w, h}, h, w};
    case 8: return {{0, -1, 1, 0, 0, h}, h, w};
    default: return {{}, w, h};
    }
}

// Results are memoized by image content and interpolation, failures included. JPEG data is
// embedded as it is, with only its header read; every other format goes through CustomRasterImage,
// which converts its channels when they are asked for.
Result<pdfw::ImageHandle, Str> convert_raster(const RasterImage& image, bool interpolate) {
    using R = Result<pdfw::ImageHandle, Str>;
    static memo::Cache<R> cache("pdf.convert_raster");
    Sip13Hasher128 key;
    key.write_hash128(image->hash128());
    // The flag is stored in the image data, so a smooth and a pixelated use of one image need
    // separate entries.
    key.write_bool(interpolate);
    return memo::memoized(cache, key.finish128(), memo::Handles{}, [&](const memo::Handles&) -> R {
        if (!is_jpeg(*image)) return pdfw::ImageData::raster(make_counted<CustomRasterImage>(image), interpolate);
        const auto bytes = image->data().data();
        std::string data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        std::string why;
        std::optional<pdfw::JpegInfo> info = pdfw::read_jpeg_info(data, why);
        if (!info) return err(Str(why));
        std::optional<pdfw::IccProfile> icc;
        if (image->icc()) {
            const auto p = image->icc()->data();
            // The component count comes from the JPEG header and not from decoded pixels, because
            // the embedded stream keeps its own colour model, four-component data included.
            icc = pdfw::IccProfile{std::string(reinterpret_cast<const char*>(p.data()), p.size()),
                                   static_cast<uint8_t>(info->components == 1 ? 1 : info->components == 4 ? 4 : 3)};
        }
        return pdfw::ImageData::jpeg(std::move(data), std::move(icc), interpolate);
    });
}

// --- PDF pages -----------------------------------------------------------------

namespace pdfimport {

// References inside imported bodies are written as \1{index}\1 and
// renumbered per document: qpdf escapes byte 1 in names and strings are
// written in hex, so the marker cannot occur otherwise.
constexpr char kMark = '\x01';

// One object of an imported page, its position in ImportedPage::objects being the index used in
// the markers. Without a stream, head is the whole body; with one, head is the stream's dictionary
// and stream holds the bytes still encoded as that dictionary's filters say.
struct ImportedObject {
    std::string head;
    std::optional<std::string> stream;
};

// A page in a form that depends on no output document: the resources and object heads contain
// markers where references belong, so one import can be written into several documents, each with
// its own numbers.
struct ImportedPage {
    std::string content;    // deflated
    std::string resources;  // a direct dictionary
    std::vector<ImportedObject> objects;
    pdfw::Rect bbox;
    std::array<float, 6> matrix{};
};

// Copies a graph of qpdf objects into a flat list. Call direct for each root and then drain once:
// direct only queues the indirect objects it meets, and their slots stay empty until drain fills
// them. The output vector is held by reference and must outlive the serializer.
class Serializer {
public:
    explicit Serializer(std::vector<ImportedObject>& out) : out_(out) {}

    // Appends a value to `s`: a marker for an indirect object, the full text for a direct one.
    // Recursion through direct values thus stops at every reference, which is what lets cyclic
    // graphs finish.
    void direct(QPDFObjectHandle h, std::string& s) {
        if (h.isIndirect()) {
            s += kMark;
            s += std::to_string(intern(h));
            s += kMark;
            return;
        }
        body(h, s);
    }

    // Works through the queue until no object is left; writing one object may add more. Each
    // object is queued only once, so the loop ends even when objects refer to each other.
    void drain() {
        while (!pending_.empty()) {
            auto [h, index] = pending_.front();
            pending_.pop_front();
            // Built as a local and stored at the end, because direct and body can intern new
            // objects and grow out_. A reference to out_[index] held across those calls could
            // dangle.
            ImportedObject obj;
            if (h.isStream()) {
                QPDFObjectHandle dict = h.getDict();
                // The bytes are taken without decoding, so the /Filter and /DecodeParms entries
                // copied below still describe them.
                std::shared_ptr<Buffer> raw = h.getRawStreamData();
                std::string data(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
                obj.head = "<<";
                for (auto& [key, value] : dict.getDictAsMap()) {
                    // Replaced by the size of the copied bytes. Keeping the source entry would
                    // give the key twice, and it is often a reference that would pull in one more
                    // object.
                    if (key == "/Length") continue;
                    obj.head += QPDFObjectHandle::newName(key).unparse();
                    obj.head += ' ';
                    direct(value, obj.head);
                }
                obj.head += "/Length " + std::to_string(data.size()) + ">>";
                obj.stream = std::move(data);
            } else {
                body(h, obj.head);
            }
            out_[index] = std::move(obj);
        }
    }

private:
    // Gives an object its index, the same one each time it is met. The slot is added before the
    // body is written, so an object that refers back to itself finds its own index in seen_
    // instead of being queued again.
    uint32_t intern(QPDFObjectHandle h) {
        const QPDFObjGen og = h.getObjGen();
        if (auto it = seen_.find(og); it != seen_.end()) return it->second;
        const auto index = static_cast<uint32_t>(out_.size());
        out_.emplace_back();
        seen_.emplace(og, index);
        pending_.emplace_back(h, index);
        return index;
    }

    // Writes the value itself, even if the handle is indirect: drain calls it for the objects
    // whose references direct has already written.
    void body(QPDFObjectHandle h, std::string& s) {
        if (h.isArray()) {
            s += '[';
            for (const QPDFObjectHandle& item : h.getArrayAsVector()) {
                direct(item, s);
                s += ' ';
            }
            s += ']';
        } else if (h.isDictionary()) {
            // Pages and the structure tree stay behind: only what the
            // content draws comes along.
            if (h.isPageObject() || h.isPagesObject()) {
                // A reference to a page still gets a marker and a slot; the slot's body is then
                // null, so the reference stays valid without bringing the page along.
                s += "null";
                return;
            }
            s += "<<";
            for (auto& [key, value] : h.getDictAsMap()) {
                // Following /Parent would lead back up the source's trees, and the struct parent
                // keys index a structure tree that is not copied.
                if (key == "/StructParent" || key == "/StructParents" || key == "/Parent") continue;
                s += QPDFObjectHandle::newName(key).unparse();
                s += ' ';
                direct(value, s);
            }
            s += ">>";
        } else if (h.isString()) {
            static const char* const hex = "0123456789ABCDEF";
            s += '<';
            // The unsigned type matters: a byte from 0x80 up as a signed char would make the shift
            // negative and index outside the digits.
            for (unsigned char c : h.getStringValue()) {
                s += hex[c >> 4];
                s += hex[c & 15];
            }
            s += '>';
        } else if (h.isStream()) {
            // A stream met as a direct value cannot be: qpdf keeps streams
            // indirect.
            s += "null";
        } else {
            s += h.unparse();
        }
    }

    std::vector<ImportedObject>& out_;
    std::map<QPDFObjGen, uint32_t> seen_;
    std::deque<std::pair<QPDFObjectHandle, uint32_t>> pending_;
};

// Reads one page into a document-independent form. `index` must be a valid page of `doc`. The
// document's mutex is taken here and held to the end, since a QPDF and the handles it gives out
// share state that reading can change; the caller must not hold it already.
std::shared_ptr<const ImportedPage> import_page(const PdfDocumentData& doc, std::size_t index) {
    auto page = std::make_shared<ImportedPage>();
    const PdfPageBoxes& boxes = doc.pages()[index];
    const double x0 = std::max(boxes.media[0], boxes.crop[0]);
    const double y0 = std::max(boxes.media[1], boxes.crop[1]);
    // The visible box is the crop box cut to the media box: media 0 to 600 with crop 50 to 700
    // gives 50 to 600. The outer max turns boxes that do not overlap into an empty one instead of
    // one with negative sides.
    const double x1 = std::max(x0, std::min(boxes.media[2], boxes.crop[2]));
    const double y1 = std::max(y0, std::min(boxes.media[3], boxes.crop[3]));
    page->bbox = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1)};
    // Into an upright y-up space with its origin at the visible box's
    // lower-left corner, turned as /Rotate (clockwise) turns the page.
    switch (boxes.rotate) {
    // Maps (x, y) to (y - y0, x1 - x). For a box of 0 0 200 300 the lower-left corner goes to (0,
    // 200), the upper-left of a page now 300 wide and 200 high, which is a clockwise quarter turn.
    case 90: page->matrix = {0, -1, 1, 0, static_cast<float>(-y0), static_cast<float>(x1)}; break;
    case 180: page->matrix = {-1, 0, 0, -1, static_cast<float>(x1), static_cast<float>(y1)}; break;
    case 270: page->matrix = {0, 1, -1, 0, static_cast<float>(y1), static_cast<float>(-x0)}; break;
    default: page->matrix = {1, 0, 0, 1, static_cast<float>(-x0), static_cast<float>(-y0)}; break;
    }
    std::lock_guard lock(doc.mutex());
    QPDF& pdf = doc.qpdf();
    QPDFPageObjectHelper helper(pdf.getAllPages().at(index));
    Pl_Buffer buffer("page content");
    // A page may split its content over several streams. qpdf joins and decodes them here, so the
    // result can be compressed again as the single stream a form needs.
    helper.pipeContents(&buffer);
    std::unique_ptr<Buffer> content(buffer.getBuffer());
    page->content = pdfw::zlib_compress(
        std::string_view(reinterpret_cast<const char*>(content->getBuffer()), content->getSize()));
    Serializer serializer(page->objects);
    // Finds resources inherited from the page tree as well as the page's own. The false keeps qpdf
    // from copying a shared dictionary, as it is only read here.
    QPDFObjectHandle resources = helper.getAttribute("/Resources", false);
    if (resources.isDictionary()) serializer.direct(resources, page->resources);
    else page->resources = "<<>>";
    serializer.drain();
    return page;
}

// Replaces each marker by a reference in the target document: index 0 with refs[0].num = 17
// becomes "17 0 R". `refs` needs an entry for every imported object, and markers must come in
// pairs. Only heads and resources may pass through here; stream bytes can contain byte 1 by
// chance.
std::string renumber(const std::string& head, const std::vector<pdfw::Ref>& refs) {
    std::string out;
    out.reserve(head.size());
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (head[i] != kMark) {
            out += head[i];
            continue;
        }
        const std::size_t end = head.find(kMark, i + 1);
        const std::size_t local = std::stoul(head.substr(i + 1, end - i - 1));
        out += std::to_string(refs[local].num) + " 0 R";
        // Now at the closing marker, which the loop's increment steps over.
        i = end;
    }
    return out;
}

// Compares as text, which orders versions of one digit, a dot and one digit correctly. Anything
// below 1.5 counts as 1.4, the lowest version told apart here.
pdfw::Version version_of(const std::string& v) {
    if (v >= "2.0") return pdfw::Version::Pdf20;
    if (v >= "1.7") return pdfw::Version::Pdf17;
    if (v >= "1.6") return pdfw::Version::Pdf16;
    if (v >= "1.5") return pdfw::Version::Pdf15;
    return pdfw::Version::Pdf14;
}

} // namespace pdfimport

using pdfimport::ImportedObject;
using pdfimport::ImportedPage;

// The imported side of one PDF document, with its pages read on first use and then kept. The
// version is read once under the document's mutex, so later checks need no lock.
class PdfImport final : public Counted {
public:
    explicit PdfImport(PdfDocument document) : document_(std::move(document)) {
        std::lock_guard lock(document_->mutex());
        version_ = document_->qpdf().getPDFVersion();
    }

    const PdfDocument& document() const { return document_; }
    const std::string& version() const { return version_; }

    std::shared_ptr<const ImportedPage> page(std::size_t index) {
        // Held during the import, so two threads asking for the same page do not both read it. The
        // lock order is this mutex first and the document's second, inside import_page. If an
        // import throws, the slot stays null and the next call tries again.
        std::lock_guard lock(mutex_);
        auto& slot = pages_[index];
        if (!slot) slot = pdfimport::import_page(*document_, index);
        return slot;
    }

private:
    PdfDocument document_;
    std::string version_;
    std::mutex mutex_;
    std::map<std::size_t, std::shared_ptr<const ImportedPage>> pages_;
};

// Keyed by the document's content, so images showing different pages of one PDF share a PdfImport
// and its page cache.
PdfImportHandle convert_pdf_document(const PdfDocument& document) {
    static memo::Cache<PdfImportHandle> cache("pdf.convert_pdf_document");
    return memo::memoized(cache, document->hash128(), memo::Handles{},
                          [&](const memo::Handles&) { return make_counted<PdfImport>(document); });
}

namespace {

// The page as a form XObject of the surface's document, made once per
// document and page.
std::optional<pdfw::Ref> page_form(pdfw::DocState& doc, PdfImport& import, std::size_t index, uint64_t location) {
    Sip13Hasher128 key;
    // A prefix that sets these keys apart from other kinds of keyed XObjects in the same document.
    key.write_str("pdf page");
    key.write_hash128(import.document()->hash128());
    key.write_u64(index);
    const Hash128 k = key.finish128();
    if (std::optional<pdfw::Ref> ref = doc.keyed_xobject(k)) return ref;
    // Checked before anything is reserved or written. The failure is recorded on the document with
    // the image's location, and the caller just leaves the image out.
    if (pdfimport::version_of(import.version()) > doc.settings().version) {
        doc.fail(pdfw::EmbeddedPdfVersionError{location, "PDF " + import.version()});
        return std::nullopt;
    }
    std::shared_ptr<const ImportedPage> page = import.page(index);
    std::vector<pdfw::Ref> refs;
    refs.reserve(page->objects.size());
    // All numbers are reserved before the first body is written, because objects may refer to
    // later ones or to each other in a cycle.
    for (std::size_t i = 0; i < page->objects.size(); ++i) refs.push_back(doc.reserve_ref());
    for (std::size_t i = 0; i < page->objects.size(); ++i) {
        const ImportedObject& obj = page->objects[i];
        std::string body = pdfimport::renumber(obj.head, refs);
        // The line breaks around the data are not part of it, so /Length counts the bytes of the
        // stream alone.
        if (obj.stream) body += "\nstream\n" + *obj.stream + "\nendstream";
        doc.write_raw(refs[i], std::move(body));
    }
    auto num = [](float v) {
        char buf[32];
        // Fixed notation, because PDF numbers have no exponent form: 0.00001 becomes 0.0000 and
        // not 1e-05.
        std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(v));
        return std::string(buf);
    };
    const pdfw::Rect& b = page->bbox;
    std::string form = "<</Type/XObject/Subtype/Form/BBox[" + num(b.x0) + " " + num(b.y0) + " " + num(b.x1) + " " +
                       num(b.y1) + "]/Matrix[";
    for (float m : page->matrix) form += num(m) + " ";
    form += "]/Resources " + pdfimport::renumber(page->resources, refs) + "/Filter/FlateDecode/Length " +
            std::to_string(page->content.size()) + ">>\nstream\n" + page->content + "\nendstream";
    const pdfw::Ref ref = doc.reserve_ref();
    doc.write_raw(ref, std::move(form));
    // Registered under the key so that the next use of this page in the document returns at the
    // lookup above.
    doc.keep_xobject(k, ref);
    return ref;
}

// Gives the SVG drawing code access to the export's fonts and images. It keeps a reference to the
// context that also owns it, so it must not be used after that context is gone.
class ExportSvgHost final : public SvgDrawHost {
public:
    explicit ExportSvgHost(ExportContext& ctx) : ctx_(ctx) {}
    // The export's font map, so that labels and body text share a subset; a
    // font the writer refuses leaves its text out.
    std::optional<pdfw::FontId> font_id(const Font& font) override {
        SourceResult<pdfw::FontId> id = writer_font(ctx_, font);
        return id ? std::optional(id.value()) : std::nullopt;
    }
    pdfw::ImageHandle raster(const RasterImage& image) override {
        Result<pdfw::ImageHandle, Str> r = convert_raster(image, true);
        // An image that cannot be converted yields an empty handle, not an error, so a bad picture
        // inside an SVG does not stop the export.
        return r ? r.value() : pdfw::ImageHandle();
    }

private:
    ExportContext& ctx_;
};

// Guards divisions and scales: a zero side would give a singular transform, and NaN fails the test
// as well.
bool positive_finite(float w, float h) { return std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0; }

} // namespace

// --- Image items -----------------------------------------------------------------

SvgDrawHost& export_svg_host(ExportContext& ctx) {
    // Made on first use and kept for the whole export.
    if (!ctx.svg_host) ctx.svg_host = std::make_unique<ExportSvgHost>(ctx);
    return *ctx.svg_host;
}

// Grows the bounding box of the innermost context by the image's area on the page. Nothing happens
// off a page or when that context has no box to grow.
void extend_image_bbox(ExportContext& ctx, const WalkState& walk, Size size) {
    if (!walk.page || ctx.contexts.empty() || ctx.contexts.back().bbox_ids.empty()) return;
    tags::BBoxRecord& record = ctx.tags.bboxes[ctx.contexts.back().bbox_ids.back()];
    const Transform& t = walk.transform;
    const double w = size.width.to_raw();
    const double h = size.height.to_raw();
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    // All four corners are needed, since a rotation can make any of them the extreme. A 10 by 20
    // image turned a quarter about its origin has corners at (0, 0), (0, 10), (-20, 0) and (-20,
    // 10), so its box runs from -20 to 0 and from 0 to 10.
    for (auto [x, y] : {std::pair{0.0, 0.0}, {w, 0.0}, {0.0, h}, {w, h}}) {
        const double px = t.sx.get() * x + t.kx.get() * y + t.tx.to_raw();
        const double py = t.ky.get() * x + t.sy.get() * y + t.ty.to_raw();
        x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
    }
    record.extend(walk.page->index, Abs::from_raw(x0), Abs::from_raw(y0), Abs::from_raw(x1), Abs::from_raw(y1));
}

// Draws an image of any kind into a box of `size` at the walk's position. The transform, location
// and marked span opened first are closed by finish, which every way out must reach: the cases
// leave by break, and the one early return calls it itself. Degenerate sizes draw nothing and
// still succeed.
SourceResult<void> convert_image(ExportContext& ctx, const WalkState& walk, const Image& image, Size size,
                                 pdfw::Surface& surface, Span span) {
    surface.push_transform(writer_transform(walk.transform));
    surface.set_location(span.raw());
    const bool interpolate = image.scaling == ImageScaling::Smooth;
    ctx.image_spans.insert(span.raw());

    bool tagged = false;
    if (ctx.options.tagged && !ctx.tagging_suspended) {
        if (ctx.options.ua1) extend_image_bbox(ctx, walk, size);
        // Inside an artifact no span is opened, because that content must stay out of the
        // structure tree.
        if (ctx.contexts.empty() || !ctx.contexts.back().artifact) {
            pdfw::SpanProps props;
            if (image.alt) props.alt = std::string(image.alt->view());
            const uint32_t mcid = surface.start_span(props);
            const uint32_t page = walk.page ? static_cast<uint32_t>(walk.page->index) : 0;
            // Links the marked content to the tree: the current node gets the page index and the
            // id the surface has just given out.
            ctx.tags.group(tags::current_node(ctx.tags)).children.push_back(tags::GroupChild::of_content({page, mcid}));
            tagged = true;
        }
    }
    // Closes in the reverse order of opening, the span before the transform. `tagged` keeps it
    // from ending a span that was not started here.
    auto finish = [&] {
        if (tagged) surface.end_marked();
        surface.pop();
        surface.set_location(0);
    };

    const float w = static_cast<float>(size.width.to_pt());
    const float h = static_cast<float>(size.height.to_pt());
    switch (image.kind()) {
    case ImageKind::Raster: {
        // The cast is unchecked and relies on kind() matching the type of the data, as do those in
        // the other cases.
        RasterImage raster = RasterImage::share(static_cast<const RasterImageData*>(image.data.get()));
        const Orientation o = exif_orientation(is_jpeg(*raster) ? raster->orientation() : std::nullopt, w, h);
        surface.push_transform(o.transform);
        Result<pdfw::ImageHandle, Str> handle = convert_raster(raster, interpolate);
        if (!handle) {
            // Removes the orientation transform, which finish does not know about, before finish
            // pops the outer one.
            surface.pop();
            finish();
            return err(Diagnostics{SourceDiagnostic::error(
                span, Str("failed to process image (" + std::string(handle.error().view()) + ")"))});
        }
        ctx.image_to_span.emplace(handle.value()->hash(), span.raw());
        if (positive_finite(o.width, o.height)) surface.draw_image(handle.value(), o.width, o.height);
        surface.pop();
        break;
    }
    case ImageKind::Svg: {
        if (!positive_finite(w, h)) break;
        SvgImage svg = SvgImage::share(static_cast<const SvgImageData*>(image.data.get()));
        const auto sw = static_cast<float>(svg->width());
        const auto sh = static_cast<float>(svg->height());
        if (!positive_finite(sw, sh)) break;
        // Stretches the SVG's own size onto the box, each axis by itself: a width of 50 in a box
        // of 100 pt scales x by 2.
        surface.push_transform(pdfw::Transform::scale(w / sw, h / sh));
        draw_svg_tree(surface, svg, export_svg_host(ctx));
        surface.pop();
        break;
    }
    case ImageKind::Pdf: {
        if (!positive_finite(w, h)) break;
        const auto& pdf = static_cast<const PdfImageData&>(*image.data);
        PdfImportHandle import = convert_pdf_document(pdf.document());
        std::optional<pdfw::Ref> form = page_form(surface.doc(), *import, pdf.page_index(), span.raw());
        // The reason is already recorded on the document, so no error is returned here.
        if (!form) break;
        const PdfPageSize own = pdf.size();
        if (!positive_finite(own.width, own.height)) break;
        // The form is y-up from its lower-left corner; the box is y-down.
        surface.push_transform({w / own.width, 0, 0, -h / own.height, 0, h});
        surface.draw_xobject(*form);
        surface.pop();
        break;
    }
    }
    finish();
    return {};
}

} // namespace glyve
