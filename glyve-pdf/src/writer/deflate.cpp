#include "glyve-pdf/src/writer/deflate.hpp"

#include <libdeflate.h>

#include <memory>
#include <new>

#include "glyve-utils/src/fault.hpp"

namespace glyve::pdfw {

namespace {
// Larger streams (big images) get a buffer of their own, not kept.
constexpr std::size_t kDeflateKeptScratch = std::size_t{32} << 20;

struct DeflateFree {
    void operator()(libdeflate_compressor* c) const noexcept { libdeflate_free_compressor(c); }
};
} // namespace

std::string zlib_compress(std::string_view data, Deflate level) {
    // Streams are complete in memory, so the one-shot call fits; a worker
    // keeps its compressors (about 300 KiB of tables each) for every later
    // stream.
    thread_local std::unique_ptr<libdeflate_compressor, DeflateFree> compressors[2];
    auto& compressor = compressors[level == Deflate::Fast ? 0 : 1];
    if (!compressor) {
        compressor.reset(libdeflate_alloc_compressor(level == Deflate::Fast ? 2 : 6));
        if (!compressor) throw std::bad_alloc();
    }
    // The scratch buffer is kept too, so the bound is never cleared first.
    thread_local std::unique_ptr<char[]> scratch;
    thread_local std::size_t scratch_size = 0;
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), data.size());
    if (bound > kDeflateKeptScratch) {
        std::string out(bound, '\0');
        out.resize(libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), out.data(), bound));
        return out;
    }
    if (bound > scratch_size) {
        scratch.reset(new char[bound]);
        scratch_size = bound;
    }
    const std::size_t n = libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), scratch.get(), bound);
    GLV_ASSERT(n != 0, "the bound leaves room for any input");
    return std::string(scratch.get(), n);
}

std::optional<std::string> zlib_decompress(std::string_view data, std::size_t size) {
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> d(
        libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    if (!d) throw std::bad_alloc();
    std::string out(size, '\0');
    std::size_t got = 0;
    if (libdeflate_zlib_decompress(d.get(), data.data(), data.size(), out.data(), size, &got) != LIBDEFLATE_SUCCESS ||
        got != size)
        return std::nullopt;
    return out;
}

} // namespace glyve::pdfw
