// The goldens of testdata/*.txt: a markup line, then the dump that
// `glyve-driver --math` prints for it; cases apart by a blank line.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "glyve-library/src/math/ir/testing/math_markup.hpp"

namespace glyve {
namespace {

struct Case {
    std::string file;
    std::string markup;
    std::string expected;
};

std::vector<Case> load_cases() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(GLYVE_MATH_IR_TESTDATA)) {
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<Case> cases;
    for (const auto& path : files) {
        std::ifstream in(path);
        std::string line;
        std::optional<Case> current;
        auto flush = [&] {
            if (current) cases.push_back(std::move(*current));
            current.reset();
        };
        while (std::getline(in, line)) {
            if (line.empty()) {
                flush();
            } else if (!current) {
                current = Case{path.filename().string(), line, ""};
            } else {
                current->expected += line + "\n";
            }
        }
        flush();
    }
    return cases;
}

TEST(MathIrGolden, EveryCaseDumpsAsExpected) {
    const std::vector<Case> cases = load_cases();
    ASSERT_FALSE(cases.empty());
    for (const Case& c : cases) {
        const MathMarkupDump got = math_markup_dump(c.markup);
        EXPECT_EQ(got.text, c.expected) << c.file << ": " << c.markup << "\n--- expected\n"
                                        << c.expected << "--- actual\n"
                                        << got.text;
    }
}

} // namespace
} // namespace glyve
