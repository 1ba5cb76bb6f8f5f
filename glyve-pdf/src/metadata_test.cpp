// Document metadata read back with pdfinfo and from the catalog of pretty
// files.
#include <gtest/gtest.h>

#include <regex>

#include "glyve-pdf/src/convert.hpp"
#include "glyve-pdf/src/metadata.hpp"
#include "glyve-pdf/src/testing/export_support.hpp"
#include "glyve-pdf/src/testing/paged_builder.hpp"
#include "glyve-pdf/src/writer/test_support.hpp"
#include "glyve-utils/src/version.hpp"

namespace glyve {
namespace {

using namespace pdf_testing;
using pdfw::pdfw_testing::collapse_spaces;
using pdfw::pdfw_testing::save;
using pdfw::pdfw_testing::shell;

// One finished export in two forms: the bytes for searching the file's text, and the path of the
// saved copy for pdfinfo.
struct ExportedMeta {
    std::string bytes;
    std::string path;
};

// Builds a one-page document around the metadata, exports it and saves the result. A failed export
// is recorded as a non-fatal test failure and gives empty bytes and an empty path, so the calling
// test runs on and its own checks may fail as well.
ExportedMeta export_meta(DocumentMeta meta, PdfOptions options = untagged()) {
    PagedBuilder b;
    b.pages(1).meta(std::move(meta));
    SourceResult<std::string> bytes = pdf_from_document(*b.build(), options);
    if (!bytes) {
        ADD_FAILURE() << bytes.error()[0].message.view();
        return {};
    }
    const std::string path = save(bytes.value(), options.pretty);
    return {bytes.value(), path};
}

// The instant is fixed at 2024-05-01 10:00:00 and only the offset varies, so every expected string
// built from it starts with D:20240501100000.
PdfTimestamp at(std::optional<UtcOffset> offset) {
    return PdfTimestamp{*Datetime::datetime(2024, 5, 1, 10, 0, 0), offset};
}

TEST(PdfMetadataTest, EntriesOfTheDocumentInformation) {
    DocumentMeta meta;
    meta.title = Str("A b");
    meta.author = CowVec<Str>{Str("X"), Str("Y")};
    meta.keywords = CowVec<Str>{Str("k1"), Str("k2")};
    meta.description = Str("D");
    const std::string out = pdfinfo(export_meta(meta).path);
    // Each expected line ends in a newline, so a value with extra text after it does not match.
    // The description shows up as Subject, and several authors are joined with a comma.
    for (const std::string& line : std::vector<std::string>{"Title: A b\n", "Author: X, Y\n", "Keywords: k1, k2\n", "Subject: D\n",
                                   "Creator: Glyve " + std::string(compiler_version().text) + "\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
    // Auto date and no timestamp, the application's case.
    EXPECT_EQ(out.find("CreationDate"), std::string::npos) << out;

    // Two ways to have no entry: an empty title, which counts as missing, and a creator explicitly
    // set to none, which differs from the auto default that writes the Glyve version.
    DocumentMeta empty;
    empty.title = Str("");
    PdfOptions no_creator = untagged();
    no_creator.creator = Smart<std::optional<Str>>::custom(std::nullopt);
    const std::string bare = pdfinfo(export_meta(empty, no_creator).path);
    EXPECT_EQ(bare.find("Title:"), std::string::npos) << bare;
    EXPECT_EQ(bare.find("Creator:"), std::string::npos) << bare;
}

TEST(PdfMetadataTest, XmpAndIdentifier) {
    DocumentMeta meta;
    meta.title = Str("A b");
    meta.author = CowVec<Str>{Str("X")};
    const std::string xmp = shell("pdfinfo -meta '" + export_meta(meta).path + "'");
    EXPECT_NE(xmp.find("A b"), std::string::npos) << xmp;
    EXPECT_NE(xmp.find("Glyve " + std::string(compiler_version().text)), std::string::npos) << xmp;

    // A string identifier gives the file's first identifier whatever else
    // changes; without one it follows the content.
    auto first_id = [&](const char* title, std::optional<Str> ident) {
        DocumentMeta m;
        m.title = Str(title);
        PdfOptions options = untagged();
        // Pretty output is uncompressed ASCII, which lets the regex below find the identifier in
        // the raw bytes.
        options.pretty = true;
        options.ident = std::move(ident);
        // The match refers into this string, so it has to be a named variable that outlives the
        // search.
        const std::string bytes = export_meta(m, options).bytes;
        std::smatch match;
        // Captures the first hex string of the /ID array. The expectation is not fatal, so the
        // return below checks the match size before reading the group; a miss yields an empty
        // string with the failure already recorded.
        EXPECT_TRUE(std::regex_search(bytes, match, std::regex("/ID \\[\\s*<([0-9A-Fa-f]+)>")));
        return match.size() > 1 ? match[1].str() : std::string();
    };
    EXPECT_EQ(first_id("one", Str("doc-1")), first_id("two", Str("doc-1")));
    EXPECT_NE(first_id("one", Str("doc-1")), first_id("one", Str("doc-2")));
    EXPECT_NE(first_id("one", std::nullopt), first_id("two", std::nullopt));
}

TEST(PdfMetadataTest, CreationDates) {
    struct Case {
        const char* what;
        DocumentDate date;
        std::optional<PdfTimestamp> timestamp;
        const char* raw;  // pdfinfo -rawdates; null: no date
    };
    // An explicit date is written without an offset even when the timestamp has one, as the
    // D:20240102 case shows. The clamped case has both parts out of range: 30 hours become 23 and
    // 75 minutes become 59.
    const Case cases[] = {
        {"utc timestamp", DocumentDate::auto_(), at(UtcOffset{0, 0}), "D:20240501100000+00'00'"},
        {"offset timestamp", DocumentDate::auto_(), at(UtcOffset{5, 30}), "D:20240501100000+05'30'"},
        {"negative offset", DocumentDate::auto_(), at(UtcOffset{-3, -15}), "D:20240501100000-03'15'"},
        {"hours clamped", DocumentDate::auto_(), at(UtcOffset{30, 75}), "D:20240501100000+23'59'"},
        {"timestamp without offset", DocumentDate::auto_(), at(std::nullopt), "D:20240501100000"},
        {"explicit date", DocumentDate::custom(Datetime::date(2024, 1, 2)), at(UtcOffset{5, 0}), "D:20240102"},
        {"explicit datetime", DocumentDate::custom(Datetime::datetime(9999, 1, 2, 3, 4, 5)), std::nullopt,
         "D:99990102030405"},
        {"time only", DocumentDate::custom(Datetime::time(10, 0, 0)), std::nullopt, nullptr},
        {"none", DocumentDate::custom(std::nullopt), at(UtcOffset{0, 0}), nullptr},
        {"auto without timestamp", DocumentDate::auto_(), std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        DocumentMeta meta;
        meta.date = c.date;
        PdfOptions options = untagged();
        options.timestamp = c.timestamp;
        const std::string out = pdfinfo(export_meta(meta, options).path, "-rawdates");
        if (c.raw) {
            // The trailing newline makes the match exact: without it, D:20240501100000 would also
            // be found in a date that goes on with +05'30'.
            EXPECT_NE(out.find(std::string("CreationDate: ") + c.raw + "\n"), std::string::npos) << c.what << out;
        } else {
            EXPECT_EQ(out.find("CreationDate"), std::string::npos) << c.what << out;
        }
    }
    // A negative year has no date (not reachable from markup).
    DocumentMeta ancient;
    // Asks creation_date directly, with no export in between.
    ancient.date = DocumentDate::custom(Datetime::date(-5, 1, 1));
    EXPECT_FALSE(creation_date(ancient.date, std::nullopt));
}

TEST(PdfMetadataTest, LanguageAndDirection) {
    struct Case {
        std::optional<Locale> locale;
        const char* tag;
        bool rtl;
    };
    // Copies the letters without a terminator and stores their count in len, so the code passed in
    // must fit the array of Lang.
    auto locale = [](const char* lang, std::optional<Region> region = std::nullopt) {
        Lang l;
        l.len = static_cast<uint8_t>(std::strlen(lang));
        std::memcpy(l.code, lang, l.len);
        return Locale{l, region};
    };
    // The arc case begins with the letters of ar but is left to right, which shows that the whole
    // code is compared and not a prefix. Without a locale the tag is en.
    const Case cases[] = {
        {std::nullopt, "en", false},
        {locale("ar", Region{{'E', 'G'}}), "ar-EG", true},
        {locale("arc"), "arc", false},
        {locale("he"), "he", true},
        {locale("en", Region{{'G', 'B'}}), "en-GB", false},
    };
    for (const Case& c : cases) {
        DocumentMeta meta;
        meta.locale = c.locale;
        PdfOptions options = untagged();
        options.pretty = true;
        const std::string bytes = export_meta(meta, options).bytes;
        // The closing parenthesis pins the end of the tag, so ar would not pass for ar-EG.
        EXPECT_NE(bytes.find(std::string("/Lang (") + c.tag + ")"), std::string::npos) << c.tag;
        // Comparing presence with the flag checks both sides: right-to-left cases must have the
        // entry and the others must not.
        EXPECT_EQ(bytes.find("/Direction /R2L") != std::string::npos, c.rtl) << c.tag;
    }
}

} // namespace
} // namespace glyve
