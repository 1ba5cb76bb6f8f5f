/*
 * Names the MIME type of compressed data by comparing its first bytes, 64 at the most, with known
 * patterns. Fixed signatures at offset 0 are tried first, then the Ogg and ISO media containers,
 * whose codec or brand sits at a later offset, then EBML. The MPEG and AAC frame sync comes last
 * because it tests little more than eleven set bits and is the loosest match. The tables are
 * constant and the checks keep no state; data that matches nothing yields no type.
 */
#include "glyve-pdf/src/filetype.hpp"

#include <algorithm>
#include <array>

namespace glyve {

namespace {

// A format whose data starts with `magic`.
struct Signature {
    std::string_view mime;
    std::string_view magic;
};

using namespace std::string_view_literals;

// Checked in order: the first match wins.
constexpr std::array kSignatures{
    Signature{"application/zip", "PK\x03\x04"sv},
    Signature{"application/zip", "PK\x05\x06"sv},
    Signature{"application/zip", "PK\x07\x08"sv},
    Signature{"application/gzip", "\x1f\x8b"sv},
    Signature{"application/x-xz", "\xfd" "7zXZ\x00"sv},
    Signature{"application/zstd", "\x28\xb5\x2f\xfd"sv},
    Signature{"application/x-rpm", "\xed\xab\xee\xdb"sv},
    Signature{"application/x-lz4", "\x04\x22\x4d\x18"sv},
    Signature{"application/x-lzip", "LZIP"sv},
    Signature{"application/vnd.rar", "Rar!\x1a\x07"sv},
    Signature{"application/vnd.bzip3", "BZ3v1"sv},
    Signature{"application/x-bzip2", "BZh"sv},
    Signature{"application/x-compress", "\x1f\x9d"sv},
    Signature{"application/x-compress", "\x1f\xa0"sv},
    Signature{"application/x-ole-storage", "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"sv},
    Signature{"application/x-7z-compressed", "7z\xbc\xaf\x27\x1c"sv},
    Signature{"application/vnd.ms-cab-compressed", "MSCF\x00\x00\x00\x00"sv},
    Signature{"application/vnd.debian.binary-package", "!<arch>\ndebian-binary"sv},
    Signature{"audio/mpeg", "ID3"sv},
    Signature{"audio/amr", "#!AMR"sv},
    Signature{"audio/x-ape", "MAC "sv},
    Signature{"audio/x-flac", "fLaC"sv},
    Signature{"video/x-flv", "FLV\x01"sv},
};

// The `ftyp` brands of ISO media files that are video or audio; image
// brands (HEIF, AVIF) are left out on purpose.
struct Brand {
    std::string_view brand;
    std::string_view mime;
};
// Brands are four bytes long, so shorter names are padded with spaces that belong to the
// comparison.
constexpr std::array kBrands{
    Brand{"M4A ", "audio/m4a"},       Brand{"M4B ", "audio/m4a"},       Brand{"M4V ", "video/x-m4v"},
    Brand{"M4VH", "video/x-m4v"},     Brand{"M4VP", "video/x-m4v"},     Brand{"qt  ", "video/quicktime"},
    Brand{"isom", "video/mp4"},       Brand{"iso2", "video/mp4"},       Brand{"iso4", "video/mp4"},
    Brand{"iso5", "video/mp4"},       Brand{"iso6", "video/mp4"},       Brand{"mp41", "video/mp4"},
    Brand{"mp42", "video/mp4"},       Brand{"avc1", "video/mp4"},       Brand{"dash", "video/mp4"},
    Brand{"mmp4", "video/mp4"},       Brand{"MSNV", "video/mp4"},       Brand{"F4V ", "video/mp4"},
};

bool has_at(std::string_view head, std::size_t offset, std::string_view magic) {
    // The length test has to come first: substr throws when the offset lies past the end, and the
    // noexcept caller would then terminate. Short or empty data simply does not match.
    return head.size() >= offset + magic.size() && head.substr(offset, magic.size()) == magic;
}

// MPEG audio frame sync (layers I to III) and ADTS AAC (layer bits zero).
std::optional<std::string_view> frame_sync(std::string_view head) {
    if (head.size() < 2 || static_cast<uint8_t>(head[0]) != 0xff) return std::nullopt;
    const uint8_t b = static_cast<uint8_t>(head[1]);
    // The mask ignores the version bit 0x08 and the protection bit 0x01, so 0xf1 and 0xf9 both
    // count as AAC.
    if ((b & 0xf6) == 0xf0) return "audio/aac";
    // Layer bits of zero and the reserved version 0x08 are turned down. 0xfb passes, with layer
    // bits 0x02 and version bits 0x18; 0xea fails on its version.
    if ((b & 0xe0) == 0xe0 && (b & 0x06) != 0 && (b & 0x18) != 0x08) return "audio/mpeg";
    return std::nullopt;
}

// EBML: Matroska or WebM by the doctype written in the header.
std::optional<std::string_view> ebml(std::string_view head) {
    if (!has_at(head, 0, "\x1a\x45\xdf\xa3"sv)) return std::nullopt;
    // The search covers the clipped head, so a doctype beyond byte 64 leaves the file
    // unrecognised.
    if (head.find("webm") != std::string_view::npos) return "video/webm";
    if (head.find("matroska") != std::string_view::npos) return "video/x-matroska";
    return std::nullopt;
}

} // namespace

std::optional<std::string_view> compressed_file_type(std::span<const uint8_t> data) noexcept {
    const std::string_view head(reinterpret_cast<const char*>(data.data()), std::min<std::size_t>(data.size(), 64));
    for (const Signature& s : kSignatures) {
        if (has_at(head, 0, s.magic)) return s.mime;
    }
    // An Ogg stream's first page carries the codec's head packet.
    if (has_at(head, 0, "OggS")) return has_at(head, 28, "OpusHead") ? "audio/opus" : "audio/ogg";
    // An ISO media file opens with a four-byte box size, then "ftyp", then the major brand at
    // offset 8. An unlisted brand falls through to the checks below.
    if (has_at(head, 4, "ftyp")) {
        for (const Brand& b : kBrands) {
            if (has_at(head, 8, b.brand)) return b.mime;
        }
    }
    if (std::optional<std::string_view> mime = ebml(head)) return mime;
    return frame_sync(head);
}

} // namespace glyve
