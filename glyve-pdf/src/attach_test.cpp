// Attached files: the element's construction without a file, the
// file-type detector on one sample of each format it knows, the MIME check,
// and compiled documents exported and read back with qpdf and pdfdetach.
#include <gtest/gtest.h>

#include <string>

#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-pdf/src/attach.hpp"
#include "glyve-pdf/src/attach_elem.hpp"
#include "glyve-pdf/src/filetype.hpp"
#include "glyve-pdf/src/placeholders.hpp"
#include "glyve-pdf/src/testing/export_support.hpp"
#include "glyve/src/compile.hpp"
#include "glyve/src/span_byte_range.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve {
namespace {

using pdfw::pdfw_testing::read_file;
using pdfw::pdfw_testing::shell;

std::string sample(const std::string& name) { return read_file(GLYVE_PDF_TESTDATA "/filetypes/" + name); }

// Views the string's bytes without copying them, so `bytes` has to stay alive during the call.
std::optional<std::string_view> detect(const std::string& bytes) {
    return compressed_file_type({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

TEST(AttachElem, CodeWithoutAFileCannotReachTheFileSystem) {
    testing::TestEngine t;
    Args args;
    // With no file behind the span the constructor stops before it resolves the path, so no file
    // has to be set up for this test.
    args.span = Span::detached();
    args.items.push_back(arg_positional(Value(Str("data.csv"))));
    const SourceResult<Content> made = PdfAttachElem::kElement.construct(t.engine, args);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error()[0].message.view(), "cannot access file system from here");
}

// Debug shows the passed path beside the name it resolved to; the kinds and
// relationships by their debug names, none apart from an absent argument.
TEST(AttachElem, DebugAndHashTellTheStoredFormsApart) {
    // The source and the resolved name differ on purpose, so the debug text shows which is which.
    // The same `f` is changed and reused for the three contents below.
    PdfAttachElem::Fields f{.path = AttachPath{PathOrStr(Str("d.csv")), Str("sub/d.csv")},
                            .data = Bytes::from_str(Str("x")),
                            .relationship = AttachRelationshipSetting(AttachRelationship::Supplement)};
    const Content supplement = content_new<PdfAttachElem>(f);
    DebugFormatter d;
    supplement.elem().debug(supplement, d);
    EXPECT_EQ(d.take(), "AttachElem { path: Derived { source: \"d.csv\", derived: \"sub/d.csv\" }, data: Bytes(..), "
                        "relationship: Some(Some(Supplement)), mime_type: None, description: None }");
    // A present setting with nothing inside, as `relationship: none` gives. The `reset` below
    // empties the outer optional instead, as when the argument is left out.
    f.relationship = AttachRelationshipSetting();
    const Content none = content_new<PdfAttachElem>(f);
    f.relationship.reset();
    const Content absent = content_new<PdfAttachElem>(f);
    // If these two hashed alike, an explicit none could be taken for an omitted argument wherever
    // contents are told apart by hash.
    EXPECT_NE(content_data_hash(none), content_data_hash(absent));
    EXPECT_NE(content_data_hash(none), content_data_hash(supplement));
    EXPECT_FALSE(content_eq(none, absent));

    const Content artifact = content_new<ArtifactElem>({.kind = ArtifactKind::PaginationOther, .body = content_empty_static()});
    DebugFormatter a;
    artifact.elem().debug(artifact, a);
    EXPECT_TRUE(a.take().starts_with("ArtifactElem { kind: Some(PaginationOther), body: ")) << a.take();
}

TEST(FileType, EachSampleIsRecognisedAndImagesDocumentsAndTextAreNot) {
    const struct {
        const char* file;
        const char* mime;
    } rows[] = {
        {"zip.zip", "application/zip"},
        {"gzip.gz", "application/gzip"},
        {"xz.xz", "application/x-xz"},
        {"zstd.zst", "application/zstd"},
        {"rpm.rpm", "application/x-rpm"},
        {"lz4.lz4", "application/x-lz4"},
        {"lzip.lz", "application/x-lzip"},
        {"rar.rar", "application/vnd.rar"},
        {"bzip2.bz2", "application/x-bzip2"},
        {"bzip3.bz3", "application/vnd.bzip3"},
        {"compress.Z", "application/x-compress"},
        {"ole.doc", "application/x-ole-storage"},
        {"7z.7z", "application/x-7z-compressed"},
        {"cab.cab", "application/vnd.ms-cab-compressed"},
        {"deb.deb", "application/vnd.debian.binary-package"},
        {"mpeg-id3.mp3", "audio/mpeg"},
        {"mpeg-frame.mp3", "audio/mpeg"},
        {"opus.opus", "audio/opus"},
        {"ogg.ogg", "audio/ogg"},
        {"m4a.m4a", "audio/m4a"},
        {"amr.amr", "audio/amr"},
        {"adts.aac", "audio/aac"},
        {"ape.ape", "audio/x-ape"},
        {"flac.flac", "audio/x-flac"},
        {"mp4.mp4", "video/mp4"},
        {"webm.webm", "video/webm"},
        {"m4v.m4v", "video/x-m4v"},
        {"flv.flv", "video/x-flv"},
        {"quicktime.mov", "video/quicktime"},
        {"matroska.mkv", "video/x-matroska"},
    };
    for (const auto& row : rows) {
        const std::string bytes = sample(row.file);
        // A fixture that is missing or empty is reported by name here and not as a failed
        // detection.
        ASSERT_FALSE(bytes.empty()) << row.file;
        EXPECT_EQ(detect(bytes), std::optional<std::string_view>(row.mime)) << row.file;
    }
    // No result means `embed_attached_files` leaves the choice of compression to the writer.
    for (const char* file : {"not-image.png", "not-doc.pdf", "not-text.txt"}) EXPECT_EQ(detect(sample(file)), std::nullopt) << file;
    EXPECT_EQ(detect(""), std::nullopt);
    // Only the head is read: a signature past 64 bytes is not looked for.
    EXPECT_EQ(detect(std::string(100, 'a') + "fLaC"), std::nullopt);
}

TEST(MimeType, TwoPartsOfTheAllowedCharacters) {
    // Together these use every class of character the check accepts: both letter cases, a digit,
    // "+", "-" and ".".
    for (const char* ok : {"text/csv", "application/vnd.ms-excel", "application/ld+json", "A-1.b/c+D"})
        EXPECT_TRUE(valid_mime_type(ok)) << ok;
    // The first two have no slash and the next two an empty part. The rest fail on a character: a
    // second slash, a space, the ";" of a parameter and the bytes of a non-ASCII letter.
    for (const char* bad : {"", "text", "text/", "/csv", "text/csv/x", "text/c sv", "text/csv;x=1", "tëxt/csv"})
        EXPECT_FALSE(valid_mime_type(bad)) << bad;
}

// A document compiled from `main` (files beside it given to the world) and
// exported untagged.
struct Exported {
    testing::MemoryWorld world;
    // Starts as a success holding an empty string. A compile error is reported by `run` itself and
    // leaves this unchanged, so `error` speaks of export errors only.
    SourceResult<std::string> bytes = std::string();

    explicit Exported(const std::string& main) : world(main) {}
    // Files have to be given before `run`, which compiles and exports at once. The parameter
    // `bytes` hides the member of that name, which is not touched here.
    Exported& file(std::string_view path, std::string_view bytes) {
        world.set_file(path, bytes);
        return *this;
    }
    Exported& run() {
        const Warned compiled = compile(world);
        if (!compiled.ok()) {
            ADD_FAILURE() << compiled.errors()[0].message.view();
            return *this;
        }
        // A failed export is kept and not reported, because the tests of refused attachments read
        // it through `error`.
        bytes = pdf_from_document(compiled.document(), pdf_testing::untagged());
        return *this;
    }
    // Writes the exported PDF to a file and returns its path for the command-line tools. A failed
    // export fails the test and gives an empty path.
    std::string saved() {
        if (!bytes) {
            ADD_FAILURE() << bytes.error()[0].message.view();
            return {};
        }
        return pdfw::pdfw_testing::save(bytes.value(), false);
    }
    // The one error's message and the source text its span covers.
    std::pair<std::string, std::string> error() const {
        // Two empty strings for an export that worked, so a test that expects an error sees a
        // mismatch.
        if (bytes) return {};
        const SourceDiagnostic& d = bytes.error()[0];
        const std::optional<ByteRange> range = span_byte_range(world, d.span, SpanDetail::none());
        const Result<Source, FileError> source = world.source(world.main());
        // The covered text is cut out of the main file, so the failing element has to be written
        // there and not in an included one.
        std::string covered;
        if (range && source.is_ok()) covered = std::string(source.value().text().substr(range->start, range->end - range->start));
        return {std::string(d.message.view()), covered};
    }
};

// The body of the object whose dictionary holds `marker`.
std::string object_with(const std::string& bytes, const std::string& marker) {
    // A plain text search: from the first place the marker occurs, back to the nearest object
    // header and on to the next "endobj". The marker has to be one that first occurs in the wanted
    // object. A marker that is not found gives an empty string.
    const std::size_t at = bytes.find(marker);
    if (at == std::string::npos) return {};
    const std::size_t start = bytes.rfind(" 0 obj", at);
    return bytes.substr(start, bytes.find("endobj", at) - start);
}

constexpr std::string_view kCsv = "a,b\n1,2\n";

TEST(AttachExport, TheFileIsEmbeddedWithItsRecordAndDatedAsTheDocument) {
    Exported e("#set document(date: datetime(year: 2024, month: 5, day: 6))\n"
               "#pdf.attach(\"data.csv\", relationship: \"supplement\", mime-type: \"text/csv\", description: \"Data\")");
    const std::string path = e.file("/data.csv", kCsv).run().saved();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(shell("pdfdetach -list '" + path + "'"), "1 embedded files\n1: data.csv\n");
    EXPECT_EQ(shell("cd '" + ::testing::TempDir() + "' && pdfdetach -save 1 -o attach-out.csv '" + path +
                    "' && cat attach-out.csv"),
              kCsv);
    EXPECT_EQ(shell("qpdf --show-attachment=data.csv '" + path + "'"), kCsv);
    const std::string& bytes = e.bytes.value();
    // A slash inside a PDF name is written as #2F, its hexadecimal code. The JSON from qpdf
    // further down shows the same name decoded, as /text/csv.
    EXPECT_NE(bytes.find("/Subtype /text#2Fcsv"), std::string::npos);
    const std::string json = shell("qpdf --json --json-stream-data=none '" + path + "'");
    // The document date has no time of day, so /ModDate stops after the day: 2024, 5 and 6 give
    // D:20240506.
    for (const char* want : {"\"/AFRelationship\": \"/Supplement\"", "\"/Desc\": \"u:Data\"", "\"/AF\": [",
                             "\"/ModDate\": \"u:D:20240506\"", "\"/Subtype\": \"/text/csv\""})
        EXPECT_NE(json.find(want), std::string::npos) << want;
}

TEST(AttachExport, WithoutADocumentDateTheFileHasNone) {
    Exported e("#set document(date: none)\n#pdf.attach(\"data.csv\")");
    e.file("/data.csv", kCsv).run().saved();
    ASSERT_TRUE(e.bytes);
    // Shows that the file was embedded at all; otherwise the missing /ModDate below would prove
    // nothing.
    EXPECT_NE(e.bytes.value().find("/EmbeddedFile"), std::string::npos);
    EXPECT_EQ(e.bytes.value().find("/ModDate"), std::string::npos);
    EXPECT_NE(e.bytes.value().find("/AFRelationship /Unspecified"), std::string::npos);
}

TEST(AttachExport, SetRulesGiveWhatTheElementLeavesOpen) {
    // The call gives its own bytes, so no file is put in the world. It leaves the MIME type and
    // the relationship to the set rule, but its `description: none` has to beat the rule's "set".
    Exported e("#set pdf.attach(mime-type: \"text/x\", description: \"set\", relationship: \"data\")\n"
               "#pdf.attach(\"data.csv\", bytes((1,)), description: none)");
    // `run` returns the object itself, so this reference stays valid as long as `e` does.
    const std::string& bytes = e.run().bytes.value();
    EXPECT_NE(bytes.find("/Subtype /text#2Fx"), std::string::npos);
    EXPECT_NE(bytes.find("/AFRelationship /Data"), std::string::npos);
    EXPECT_EQ(bytes.find("/Desc"), std::string::npos);
}

TEST(AttachExport, AFileInAFolderKeepsTheFolderInItsName) {
    Exported e("#include \"fix/part.glv\"");
    // The path is written in /fix/part.glv and resolves against that file's folder, to
    // /fix/sub/data.csv. The embedded name is that path without its leading slash.
    e.file("/fix/part.glv", "#pdf.attach(\"sub/data.csv\")").file("/fix/sub/data.csv", kCsv);
    const std::string path = e.run().saved();
    EXPECT_EQ(shell("pdfdetach -list '" + path + "'"), "1 embedded files\n1: fix/sub/data.csv\n");
}

TEST(AttachExport, MimeTypesAreCheckedAtTheElement) {
    for (const char* ok : {"text/csv", "application/vnd.ms-excel", "application/ld+json"}) {
        Exported e("#pdf.attach(\"data.csv\", bytes((1,)), mime-type: \"" + std::string(ok) + "\")");
        EXPECT_TRUE(e.run().bytes) << ok;
    }
    for (const char* bad : {"text", "text/", "/csv", "text/csv/x", "text/c sv"}) {
        // Kept without the "#", because the element's span starts after it. The line of text
        // before the call in the source makes sure the span is not simply the start of the file.
        const std::string call = "pdf.attach(\"data.csv\", bytes((1,)), mime-type: \"" + std::string(bad) + "\")";
        Exported e("Before\n#" + call);
        EXPECT_EQ(e.run().error(), (std::pair<std::string, std::string>{"invalid mime type", call})) << bad;
    }
}

TEST(AttachExport, ASecondFileOfOneNameFailsAtTheSecondElement) {
    // The second call carries other bytes than the first, which shows that the name alone decides
    // what counts as a duplicate.
    Exported e("#pdf.attach(\"data.csv\")\n#pdf.attach(\"data.csv\", bytes((1,)))");
    e.file("/data.csv", kCsv).run();
    EXPECT_EQ(e.error(),
              (std::pair<std::string, std::string>{"attempted to attach file data.csv twice",
                                                   "pdf.attach(\"data.csv\", bytes((1,)))"}));
}

TEST(AttachExport, ArchivesAreStoredAsTheyAreAndEverythingElseDeflated) {
    const std::string zip = sample("zip.zip");
    const std::string png = sample("not-image.png");
    // The archive is declared as text/plain, so storing it unchanged can only come from looking at
    // its bytes and not at the declared type.
    Exported e("#pdf.attach(\"a.zip\", mime-type: \"text/plain\")\n#pdf.attach(\"b.png\")\n#pdf.attach(\"c.txt\")");
    e.file("/a.zip", zip).file("/b.png", png).file("/c.txt", std::string(300, 't'));
    const std::string path = e.run().saved();
    ASSERT_TRUE(e.bytes);
    const std::string& bytes = e.bytes.value();
    // /Size holds the length before compression, so each file's record can be found by the length
    // of its input. This works only while the three lengths differ.
    const std::string zip_stream = object_with(bytes, "/Size " + std::to_string(zip.size()));
    // This also guards the next check: if no object were found the string would be empty, and the
    // absence of /Filter would hold for the wrong reason.
    EXPECT_NE(zip_stream.find("/Subtype /text#2Fplain"), std::string::npos) << zip_stream;
    EXPECT_EQ(zip_stream.find("/Filter"), std::string::npos);
    // A PNG is deflated again although its pixel data is already compressed, because the detector
    // does not report images.
    EXPECT_NE(object_with(bytes, "/Size " + std::to_string(png.size())).find("/FlateDecode"), std::string::npos);
    EXPECT_NE(object_with(bytes, "/Size 300").find("/FlateDecode"), std::string::npos);
    // Reading the files back shows that neither the stored nor the deflated form changes their
    // bytes.
    EXPECT_EQ(shell("qpdf --show-attachment=a.zip '" + path + "'"), zip);
    EXPECT_EQ(shell("qpdf --show-attachment=b.png '" + path + "'"), png);
}

} // namespace
} // namespace glyve
