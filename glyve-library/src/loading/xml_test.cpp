#include "glyve-library/src/loading/xml.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/dict.hpp"

namespace glyve::xml_test {

namespace fs = std::filesystem;

// A file with a marker text that no decoding may ever read.
class SecretFile {
public:
    SecretFile() : path_(fs::temp_directory_path() / ("glyve-xml-secret-" + std::to_string(::getpid()) + ".txt")) {
        std::ofstream(path_) << kSecret;
    }
    ~SecretFile() {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    std::string path() const { return path_.string(); }

    static constexpr std::string_view kSecret = "MARKER-NEVER-READ";

private:
    fs::path path_;
};

TEST(XmlDecode, NothingOutsideTheDocumentIsRead) {
    const SecretFile secret;
    const std::string path = secret.path();
    const struct {
        std::string document;
        std::string expected;
    } cases[] = {
        {"<!DOCTYPE a [<!ENTITY x SYSTEM \"" + path + "\">]><a>&x;</a>",
         "failed to parse XML (unknown entity 'x')"},
        {"<!DOCTYPE a [<!ENTITY x SYSTEM \"file://" + path + "\">]><a>&x;</a>",
         "failed to parse XML (unknown entity 'x')"},
        {"<!DOCTYPE a [<!ENTITY x SYSTEM \"" + path + "\"><!ENTITY y \"(&x;)\">]>\n<a>&y;</a>",
         "failed to parse XML (unknown entity 'x')"},
        // An external subset and an external parameter entity stay unloaded,
        // so what they would declare is unknown.
        {"<!DOCTYPE a SYSTEM \"" + path + "\"><a>&x;</a>", "failed to parse XML (unknown entity 'x')"},
        {"<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + path + "\"> %p;]><a>&x;</a>",
         "failed to parse XML (unknown entity 'x')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        const Result<Value, LoadError> out = xml_decode(c.document);
        ASSERT_FALSE(out);
        EXPECT_EQ(out.error().message, c.expected);
    }
    // Inside an attribute an external entity is refused by the parser itself.
    const Result<Value, LoadError> attr =
        xml_decode("<!DOCTYPE a [<!ENTITY x SYSTEM \"" + path + "\">]><a v=\"&x;\"/>");
    ASSERT_FALSE(attr);
    EXPECT_EQ(attr.error().message.find(SecretFile::kSecret), std::string::npos);
}

// A small document that uses a big entity often stops at the expansion
// budget, in content and in attribute values alike.
TEST(XmlDecode, EntityExpansionIsBounded) {
    const std::string entity = "<!DOCTYPE a [<!ENTITY e \"" + std::string(100'000, 'x') + "\">]>\n";
    std::string refs;
    for (int i = 0; i < 200; ++i) refs += "&e;";
    for (const std::string& body : {"<a>" + refs + "</a>", "<a v=\"" + refs + "\"/>"}) {
        const Result<Value, LoadError> out = xml_decode(entity + body);
        ASSERT_FALSE(out);
        EXPECT_EQ(out.error().message, "failed to parse XML (entity expansion is too large)");
        EXPECT_EQ(std::get<DataLineCol>(out.error().position).line, 2u);
    }
    // Within the budget the text is whole.
    const Result<Value, LoadError> fits = xml_decode(entity + "<a>&e;&e;</a>");
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits.value().array()[0].dict().get("children")->array()[0].str().view().size(), 200'000u);
}

// The parser's own size limit on one text node reads as such.
TEST(XmlDecode, HugeTextIsTooLarge) {
    const Result<Value, LoadError> out = xml_decode("<a>" + std::string(10'000'001, 'x') + "</a>");
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error().message, "failed to parse XML (text is too large)");
}

// Each call has its own parser context: threads decode side by side, on
// ordinary stacks, up to the parser's own nesting limit.
TEST(XmlDecode, ThreadsDecodeAtOnce) {
    const std::string deep = [] {
        std::string s;
        for (int i = 0; i < 200; ++i) s += "<a>";
        for (int i = 0; i < 200; ++i) s += "</a>";
        return s;
    }();
    std::vector<int> depths(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < depths.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                Result<Value, LoadError> out = xml_decode(deep);
                if (!out) return;
                int depth = 0;
                Value node = out.value().array()[0];
                for (;;) {
                    ++depth;
                    const Value* children = node.dict().get("children");
                    if (!children || children->array().empty()) break;
                    node = children->array()[0];
                }
                depths[t] = depth;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (int depth : depths) EXPECT_EQ(depth, 200);
}

} // namespace glyve::xml_test
