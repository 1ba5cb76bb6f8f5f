// Embedded files read back with qpdf and poppler's pdfdetach.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "glyve-pdf/src/writer/document.hpp"
#include "glyve-pdf/src/writer/test_support.hpp"

namespace glyve::pdfw {
namespace {

using namespace pdfw_testing;

// Owns its bytes, so a test can hand over a temporary string and the data lives as long as the
// embedded file refers to it.
class StringData final : public FileData {
public:
    explicit StringData(std::string bytes) : bytes_(std::move(bytes)) {}
    std::span<const uint8_t> bytes() const noexcept override {
        return {reinterpret_cast<const uint8_t*>(bytes_.data()), bytes_.size()};
    }

private:
    std::string bytes_;
};

// Sets only name and data. The rest keeps its defaults: no MIME type, description or date, an
// unspecified relationship, and compression left to the writer.
EmbeddedFile file_of(std::string name, std::string bytes) {
    EmbeddedFile f;
    f.name = std::move(name);
    f.data = Rc<FileData>::adopt(new StringData(std::move(bytes)));
    return f;
}

// The body of the object whose dictionary holds `marker`.
std::string object_with(const std::string& bytes, const std::string& marker) {
    const std::size_t at = bytes.find(marker);
    if (at == std::string::npos) return {};
    const std::size_t start = bytes.rfind(" 0 obj", at);
    return bytes.substr(start, bytes.find("endobj", at) - start);
}

TEST(EmbeddedFilesTest, FilesAreListedAssociatedAndReadBackUnchanged) {
    Document doc;
    doc.start_page({100, 100});
    // 2000 letters and the 5 bytes of the last line make 2005, the `/Size` looked up at the end of
    // this test.
    EmbeddedFile csv = file_of("data.csv", std::string(2000, 'a') + "\n1,2\n");
    csv.mime_type = "text/csv";
    csv.description = "Data";
    csv.relationship = FileRelationship::Supplement;
    // Without a UTC offset the written date ends at the seconds.
    csv.modification_date = Date{2024, 5, 6, 7, 8, 9, std::nullopt};
    ASSERT_TRUE(doc.add_embedded_file(std::move(csv)));
    // 4 signature bytes and 500 letters give the `/Size 504` that identifies this stream below.
    EmbeddedFile zip = file_of("archive.zip", std::string("PK\x03\x04", 4) + std::string(500, 'z'));
    zip.compression = FileCompression::DoNotCompress;
    ASSERT_TRUE(doc.add_embedded_file(std::move(zip)));
    // The second data.csv is refused whatever its content, so the listing below still counts two
    // files.
    EXPECT_FALSE(doc.add_embedded_file(file_of("data.csv", "other")));
    const std::string bytes = finish_ok(doc);
    const std::string path = save(bytes, false);

    // Listed in the name tree's order, sorted; the associated files keep the
    // order given.
    EXPECT_EQ(shell("pdfdetach -list '" + path + "'"), "2 embedded files\n1: archive.zip\n2: data.csv\n");
    EXPECT_EQ(shell("qpdf --show-attachment=data.csv '" + path + "'"), std::string(2000, 'a') + "\n1,2\n");
    EXPECT_EQ(shell("qpdf --show-attachment=archive.zip '" + path + "'"),
              std::string("PK\x03\x04", 4) + std::string(500, 'z'));

    const std::string json = shell("qpdf --json --json-stream-data=none '" + path + "'");
    EXPECT_NE(json.find("\"/Subtype\": \"/text/csv\""), std::string::npos) << json;
    // A slash would end a PDF name, so the raw file spells it as #2F, while qpdf's JSON shows the
    // name decoded.
    EXPECT_NE(bytes.find("/Subtype /text#2Fcsv"), std::string::npos);
    EXPECT_NE(json.find("\"/AFRelationship\": \"/Supplement\""), std::string::npos);
    // Comes from the archive, whose relationship was never set.
    EXPECT_NE(json.find("\"/AFRelationship\": \"/Unspecified\""), std::string::npos);
    EXPECT_NE(json.find("\"/Desc\": \"u:Data\""), std::string::npos);
    EXPECT_NE(json.find("\"/ModDate\": \"u:D:20240506070809\""), std::string::npos);
    // The catalog's associated files, in the order given.
    std::smatch af;
    // Captures the two object numbers, so the order can be checked through the objects they refer
    // to.
    ASSERT_TRUE(std::regex_search(bytes, af, std::regex(R"(/AF\s*\[(\d+) 0 R\s*(\d+) 0 R\])")));
    auto object = [&](const std::string& num) {
        // The leading newline keeps a search for object 5 from stopping at 15.
        const std::size_t at = bytes.find("\n" + num + " 0 obj");
        return bytes.substr(at, bytes.find("endobj", at) - at);
    };
    EXPECT_NE(object(af[1]).find("(data.csv)"), std::string::npos);
    EXPECT_NE(object(af[2]).find("(archive.zip)"), std::string::npos);
    // The text is deflated, the archive stored as it is.
    EXPECT_NE(object_with(bytes, "/Size 2005").find("/FlateDecode"), std::string::npos);
    // The lack of any filter shows that `DoNotCompress` reached the stream.
    EXPECT_EQ(object_with(bytes, "/Size 504").find("/Filter"), std::string::npos);
}

// 131 entries exercise the name tree with far more keys than the first test, and one key that is
// not ASCII.
TEST(EmbeddedFilesTest, ManyFilesSpreadOverTheNameTreeAndNonAsciiNamesKeepTheirText) {
    Document doc;
    doc.start_page({100, 100});
    for (int i = 0; i < 130; ++i) ASSERT_TRUE(doc.add_embedded_file(file_of("f" + std::to_string(i) + ".txt", "x")));
    ASSERT_TRUE(doc.add_embedded_file(file_of("données.csv", "é")));
    const std::string path = save(finish_ok(doc), false);
    const std::string list = shell("pdfdetach -list '" + path + "'");
    EXPECT_EQ(list.rfind("131 embedded files\n", 0), 0u) << list;
    // By its letters this name would come before every "f" name. It is last because the keys sort
    // by their encoded bytes, and a Unicode PDF text string opens with a byte order mark whose
    // first byte is above "f".
    EXPECT_NE(list.find("131: données.csv\n"), std::string::npos) << list;
    const std::string names = shell("qpdf --list-attachments '" + path + "'");
    EXPECT_NE(names.find("f129.txt ->"), std::string::npos);
    // pdfdetach counts from 1, so 131 is the last file listed. The `cd` makes the relative output
    // name land in the test's temporary directory.
    EXPECT_EQ(shell("cd '" + ::testing::TempDir() + "' && pdfdetach -save 131 -o det.csv '" + path + "' && cat det.csv"), "é");
}

// Pretty output skips deflating, so this covers the path where each compressed entry is empty.
TEST(EmbeddedFilesTest, PrettyOutputStoresFilesAsHexAndWithoutADate) {
    Document doc(Settings{Version::Pdf17, true, false});
    doc.start_page({100, 100});
    // The explicit length matters: the first byte is zero, and a plain C string would end there
    // and leave the file empty.
    ASSERT_TRUE(doc.add_embedded_file(file_of("a.bin", std::string("\x00\xff", 2))));
    const std::string bytes = finish_ok(doc);
    const std::string path = save(bytes, true);
    EXPECT_EQ(shell("qpdf --show-attachment=a.bin '" + path + "'"), std::string("\x00\xff", 2));
    // `file_of` sets no modification date, and the key must then be absent rather than written
    // with a made-up value.
    EXPECT_EQ(bytes.find("/ModDate"), std::string::npos);
}

} // namespace
} // namespace glyve::pdfw
