// PDF pages as images, over documents written here with qpdf: page lookup
// and its messages, encryption, optional content, page sizes from the
// boxes and the rotation, one parse per document, and pages asked from
// several threads at once.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/visualize/image/image_elem.hpp"
#include "glyve-library/src/visualize/image/pdf.hpp"

namespace glyve::pdf_test {
namespace {

using Buf = std::vector<uint8_t>;

struct PageSpec {
    std::string media = "[0 0 200 100]";
    std::string extra;
};

Buf pdf_bytes(const std::vector<PageSpec>& pages, const std::function<void(QPDF&, QPDFWriter&)>& tweak = {}) {
    QPDF pdf;
    pdf.emptyPDF();
    for (const PageSpec& p : pages) {
        QPDFObjectHandle page =
            pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox " + p.media + " " + p.extra + " >>"));
        pdf.addPage(page, false);
    }
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setStaticID(true);
    if (tweak) tweak(pdf, writer);
    writer.write();
    std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return Buf(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
}

Buf one_page() { return pdf_bytes({PageSpec{}}); }

Content image_of(const Buf& data, std::optional<std::string_view> path = std::nullopt, std::size_t page = 1) {
    LoadedSource loaded{Span::detached(), std::nullopt, Bytes::from_vector(data)};
    if (path) loaded.file = file_id_new(std::nullopt, *virtual_path_new(*path)).value();
    ImageElem::Fields f{.source = ImageSource{DataSource(loaded.data), loaded}};
    f.page = PositiveUsize{page};
    return content_new<ImageElem>(std::move(f));
}

struct Loaded {
    SourceResult<PdfImage> result;
    Diagnostics warnings;
};

Loaded load(const Buf& data, std::size_t page = 1, std::optional<std::string_view> path = std::nullopt) {
    testing::TestEngine t;
    Loaded out{pdf_load_image(image_of(data, path, page), Span::detached(), t.engine, StyleChain()), {}};
    out.warnings = t.sink.warnings;
    return out;
}

// The one error's message, then its hints, joined by " | ".
std::string error_text(const SourceResult<PdfImage>& r) {
    if (r) return "loaded";
    EXPECT_EQ(r.error().size(), 1u);
    std::string out = r.error()[0].message.to_string();
    for (const Hint& h : r.error()[0].hints) out += " | " + h.text.to_string();
    return out;
}

TEST(PdfImage, MissingPagesNameTheCount) {
    EXPECT_EQ(error_text(load(one_page(), 2).result),
              "failed to load PDF (page 2 does not exist) | the document only has 1 page");
    EXPECT_EQ(error_text(load(pdf_bytes({{}, {}, {}}), 5).result),
              "failed to load PDF (page 5 does not exist) | the document only has 3 pages");
    const Loaded second = load(pdf_bytes({{}, {"[0 0 300 400]"}}), 2);
    ASSERT_TRUE(second.result);
    EXPECT_EQ(second.result.value()->page_index(), 1u);
    EXPECT_FLOAT_EQ(second.result.value()->size().width, 300.0f);
}

TEST(PdfImage, MalformedAndEncryptedFiles) {
    const Buf junk = {'%', 'P', 'D', 'F', '-', '1', '.', '7', '\n', 'x', 'y'};
    EXPECT_EQ(error_text(load(junk, 1, "/doc.pdf").result),
              "failed to load PDF (the PDF could not be loaded in doc.pdf) | perhaps the PDF file is malformed");
    const std::string encrypted =
        "failed to load PDF (the PDF is encrypted or password-protected) | such PDFs are currently not supported"
        " | preprocess the PDF to remove the encryption";
    const auto encrypt = [](const char* user) {
        return [user](QPDF&, QPDFWriter& w) {
            w.setR6EncryptionParameters(user, "owner", true, true, true, true, true, true, qpdf_r3p_full, true);
        };
    };
    EXPECT_EQ(error_text(load(pdf_bytes({PageSpec{}}, encrypt("user"))).result), encrypted);
    // qpdf would open an owner-password-only file: it is refused all the same.
    EXPECT_EQ(error_text(load(pdf_bytes({PageSpec{}}, encrypt(""))).result), encrypted);
}

TEST(PdfImage, OptionalContentWarnsAndGoesOn) {
    const auto with_oc = [](QPDF& pdf, QPDFWriter&) {
        pdf.getRoot().replaceKey("/OCProperties", QPDFObjectHandle::parse("<< /OCGs [] /D << >> >>"));
    };
    const Buf file = pdf_bytes({PageSpec{}}, with_oc);
    const Loaded ok = load(file, 1);
    EXPECT_TRUE(ok.result);
    ASSERT_EQ(ok.warnings.size(), 1u);
    EXPECT_EQ(ok.warnings[0].message.view(), "PDF contains optional content groups");
    ASSERT_EQ(ok.warnings[0].hints.size(), 2u);
    EXPECT_EQ(ok.warnings[0].hints[0].text.view(), "the image might display incorrectly in PDF export");
    EXPECT_EQ(ok.warnings[0].hints[1].text.view(), "preprocess the PDF to flatten or remove optional content groups");
    const Loaded missing = load(file, 3);
    EXPECT_FALSE(missing.result);
    EXPECT_EQ(missing.warnings.size(), 1u);
}

TEST(PdfImage, SizesFromBoxesAndRotation) {
    struct Case {
        PageSpec page;
        float width;
        float height;
    } cases[] = {
        {{"[0 0 842 595]", "/Rotate 90"}, 595, 842},
        {{"[0 0 842 595]", "/Rotate 270"}, 595, 842},
        {{"[0 0 842 595]", "/Rotate -90"}, 595, 842},
        {{"[0 0 842 595]", "/Rotate 450"}, 595, 842},
        {{"[0 0 842 595]", "/Rotate 180"}, 842, 595},
        {{"[0 0 842 595]", "/Rotate 45"}, 842, 595},
        {{"[0 0 0.5 100]", ""}, 1, 100},
        {{"[0 0 200 100]", "/CropBox [10 10 110 60]"}, 100, 50},
        {{"[0 0 200 100]", "/CropBox [300 300 400 400]"}, 595.2756f, 841.8898f},
        {{"[0 0 0 100]", ""}, 595.2756f, 841.8898f},
    };
    for (const Case& c : cases) {
        const Loaded got = load(pdf_bytes({c.page}));
        ASSERT_TRUE(got.result) << c.page.media << c.page.extra;
        EXPECT_FLOAT_EQ(got.result.value()->size().width, c.width) << c.page.media << c.page.extra;
        EXPECT_FLOAT_EQ(got.result.value()->size().height, c.height) << c.page.media << c.page.extra;
    }
    // A rotation inherited from the page tree counts too.
    const Buf inherited = pdf_bytes({PageSpec{"[0 0 842 595]"}}, [](QPDF& pdf, QPDFWriter&) {
        pdf.getRoot().getKey("/Pages").replaceKey("/Rotate", QPDFObjectHandle::newInteger(90));
    });
    const Loaded turned = load(inherited);
    ASSERT_TRUE(turned.result);
    EXPECT_FLOAT_EQ(turned.result.value()->size().width, 595);
}

TEST(PdfImage, OneParsePerDocument) {
    const Buf file = pdf_bytes({{"[0 0 111 222]"}, {"[0 0 333 444]"}});
    const std::size_t before = pdf_parse_count_for_testing();
    const Loaded first = load(file, 1);
    const Loaded second = load(file, 2);
    ASSERT_TRUE(first.result && second.result);
    EXPECT_EQ(pdf_parse_count_for_testing() - before, 1u);
    EXPECT_EQ(first.result.value()->document().get(), second.result.value()->document().get());
    EXPECT_NE(first.result.value()->hash128(), second.result.value()->hash128());
}

TEST(PdfImage, PagesFromManyThreads) {
    std::vector<PageSpec> pages;
    for (int i = 0; i < 16; ++i) pages.push_back({"[0 0 " + std::to_string(100 + i) + " 50]"});
    const Bytes file = Bytes::from_vector(pdf_bytes(pages));
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                Result<PdfDocument, PdfLoadError> doc = load_pdf_document(file);
                if (!doc) {
                    ++wrong[t];
                    continue;
                }
                const std::size_t index = static_cast<std::size_t>((t + round) % 16);
                std::optional<PdfImage> page = pdf_page_image(doc.value(), index);
                if (!page || (*page)->size().width != static_cast<float>(100 + index)) ++wrong[t];
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[t], 0) << t;
}

} // namespace
} // namespace glyve::pdf_test
