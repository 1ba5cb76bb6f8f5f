#include "glyve-pdf/src/writer/deflate.hpp"

#include <libdeflate.h>

#include <memory>
#include <new>

#include "glyve-utils/src/fault.hpp"

namespace glyve::pdfw {

namespace {
struct DeflateFree {
    void operator()(libdeflate_compressor* c) const noexcept { libdeflate_free_compressor(c); }
};
} // namespace

std::string zlib_compress(std::string_view data) {
    // Streams are complete in memory, so the one-shot call fits; a worker
    // keeps its compressor (about 300 KiB of tables) for every later stream.
    thread_local std::unique_ptr<libdeflate_compressor, DeflateFree> compressor;
    if (!compressor) {
        compressor.reset(libdeflate_alloc_compressor(6));
        if (!compressor) throw std::bad_alloc();
    }
    std::string out;
    out.resize(libdeflate_zlib_compress_bound(compressor.get(), data.size()));
    const std::size_t n = libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), out.data(), out.size());
    GLV_ASSERT(n != 0, "the bound leaves room for any input");
    out.resize(n);
    return out;
}

} // namespace glyve::pdfw
