/*
 * Takes a test from a finished document to a pixel check: finish_ok yields the bytes, save writes
 * and validates them, render runs an external program on the saved path, and expect_near compares
 * colours read through Pixels::at. Problems are recorded as non-fatal gtest failures or come back
 * as empty values, so a test runs on after them. File names derive from the running test and lie
 * in one folder per process.
 */
#pragma once
// Helpers of the writer's tests: temporary files, shell commands, qpdf
// checks and renderings through poppler, MuPDF and Ghostscript.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "glyve-pdf/src/writer/document.hpp"
#include "glyve-pdf/src/writer/image.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve::pdfw::pdfw_testing {

// 8-bit pixels held in memory, counting how often the writer asks for them.
class TestRaster final : public RasterSource {
public:
    TestRaster(uint32_t w, uint32_t h, RasterColor color, std::vector<uint8_t> pixels,
               std::optional<std::vector<uint8_t>> alpha, std::optional<IccProfile> icc = std::nullopt)
        : w_(w), h_(h), color_(color), pixels_(std::move(pixels)), alpha_(std::move(alpha)), icc_(std::move(icc)) {}

    uint32_t width() const override { return w_; }
    uint32_t height() const override { return h_; }
    RasterColor color() const override { return color_; }
    std::span<const uint8_t> color_channel() override {
        ++color_requests;
        return pixels_;
    }
    // Counts the request even when there is no alpha to return.
    std::optional<std::span<const uint8_t>> alpha_channel() override {
        ++alpha_requests;
        if (!alpha_) return std::nullopt;
        // A view into this object, valid only while the raster lives.
        return std::span<const uint8_t>(*alpha_);
    }
    std::optional<IccProfile> icc() const override { return icc_; }
    Hash128 hash() const override {
        Sip13Hasher128 h;
        h.write(pixels_.data(), pixels_.size());
        h.write_bool(alpha_.has_value());
        return h.finish128();
    }

    int color_requests = 0;
    int alpha_requests = 0;

private:
    uint32_t w_, h_;
    RasterColor color_;
    std::vector<uint8_t> pixels_;
    std::optional<std::vector<uint8_t>> alpha_;
    std::optional<IccProfile> icc_;
};

// One folder per test process, removed when the process ends, so that runs
// leave no files behind; the process id keeps concurrent runs (the sanitizer
// pass beside the main one) apart.
inline const std::string& temp_folder() {
    struct Folder {
        // The trailing slash matters: temp_path appends the file name directly.
        std::string path = ::testing::TempDir() + "pdfw-" + std::to_string(getpid()) + "/";
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() {
            // The overload taking an error code does not throw on a file system error, which in a
            // destructor would end the process.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

// Call it only while a test is running, since gtest has no current test info otherwise. In a test
// named "Draws/0", "out.pdf" becomes "Draws_0-out.pdf"; asking again for the same name in that
// test gives the same path.
inline std::string temp_path(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Parameterised names hold slashes.
    std::string test = info->name();
    for (char& c : test)
        if (c == '/') c = '_';
    return temp_folder() + test + "-" + name;
}

// Returns standard output and standard error merged and drops the exit status, so callers judge a
// command by its text or by the file it leaves.
inline std::string shell(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // Waits for the command to end, so the files it writes are complete when the caller reads
    // them.
    pclose(p);
    return out;
}

// pdfinfo's lines with their padding collapsed: "Title: Ein Titel".
inline std::string collapse_spaces(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out.push_back(c);
    }
    return out;
}

inline std::string read_file(const std::string& path) {
    // A file that does not open reads as an empty string, which parse_ppm turns into empty Pixels.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes the file and checks it with qpdf; a pretty file must be ASCII and
// hold no compressed stream.
inline std::string save(const std::string& bytes, bool pretty, const std::string& name = "out.pdf") {
    const std::string path = temp_path(name);
    // The temporary stream is closed at the end of this statement, so qpdf sees the whole file.
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_NE(shell("qpdf --check '" + path + "'").find("No syntax or stream encoding errors found"),
              std::string::npos)
        << shell("qpdf --check '" + path + "'");
    if (pretty) {
        for (char c : bytes) {
            // char may be signed, which would make a byte such as 0xE2 negative and let it pass.
            if (static_cast<unsigned char>(c) > 0x7e) {
                ADD_FAILURE() << "byte above 0x7E in a pretty file";
                break;
            }
        }
        EXPECT_EQ(bytes.find("/FlateDecode"), std::string::npos);
    }
    return path;
}

inline std::string finish_ok(Document& doc) {
    auto result = doc.finish();
    if (!result) {
        ADD_FAILURE() << describe_writer_error(result.error());
        return {};
    }
    return std::move(result).value();
}

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    std::array<int, 3> at(int x, int y) const {
        // Outside the image every channel is -1, a value no real pixel has; an empty image answers
        // this everywhere.
        if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
        // Rows are stored one after another, three bytes a pixel: at width 10, pixel (2, 1) starts
        // at (10 + 2) * 3 = 36.
        const std::size_t i = (std::size_t(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

inline Pixels parse_ppm(const std::string& data) {
    Pixels px;
    std::istringstream in(data);
    std::string magic;
    int maxval = 0;
    in >> magic;
    auto skip = [&] {
        while (in >> std::ws && in.peek() == '#') {
            std::string line;
            std::getline(in, line);
        }
    };
    skip();
    in >> px.width;
    skip();
    in >> px.height;
    skip();
    in >> maxval;
    // Exactly one whitespace byte separates the header from the pixels. Skipping more would eat
    // pixel bytes that happen to equal a space or a newline.
    in.get();
    if (magic != "P6" || maxval != 255) return {};
    px.rgb.resize(std::size_t(px.width) * px.height * 3);
    in.read(reinterpret_cast<char*>(px.rgb.data()), static_cast<std::streamsize>(px.rgb.size()));
    return px;
}

enum class Renderer { Poppler, MuPdf, Ghostscript };
inline constexpr Renderer kRenderers[] = {Renderer::Poppler, Renderer::MuPdf, Renderer::Ghostscript};
inline const char* renderer_name(Renderer r) {
    return r == Renderer::Poppler ? "pdftoppm" : r == Renderer::MuPdf ? "mutool" : "gs";
}

// Ghostscript draws without anti-aliasing unless `antialias` asks for it.
inline Pixels render(const std::string& pdf, Renderer r, bool antialias = false) {
    // pdftoppm appends ".ppm" to the prefix it is given, so its prefix below must be this name
    // without that ending. At 72 dpi one pixel is one point of the page.
    const std::string out = pdf + "." + renderer_name(r) + ".ppm";
    switch (r) {
    case Renderer::Poppler: shell("pdftoppm -r 72 -f 1 -l 1 -singlefile '" + pdf + "' '" + pdf + ".pdftoppm'"); break;
    case Renderer::MuPdf: shell("mutool draw -q -r 72 -o '" + out + "' '" + pdf + "' 1"); break;
    case Renderer::Ghostscript:
        shell(std::string("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -dFirstPage=1 -dLastPage=1 ") +
              (antialias ? "-dTextAlphaBits=4 -dGraphicsAlphaBits=4 " : "") + "-o '" + out + "' '" + pdf + "'");
        break;
    }
    return parse_ppm(read_file(out));
}

inline void expect_near(std::array<int, 3> got, std::array<int, 3> want, int tolerance, const std::string& what) {
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(got[k], want[k], tolerance)
            << what << ": got (" << got[0] << ", " << got[1] << ", " << got[2] << ")";
    }
}


} // namespace glyve::pdfw::pdfw_testing
