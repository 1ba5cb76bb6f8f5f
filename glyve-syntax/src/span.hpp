#pragma once
// `Span`: where an item came from, in one 64-bit word.
//
//   bits 63-48  file id (0: no file)
//   bits 47-0   location, by bits 47 and 46:
//     0 x   numbered  a syntax-node number, 2 to 2^47 - 1
//     1 0   position  bits 45-0: a byte offset, at most 2^46 - 1
//     1 1   range     bits 45-23 start, bits 22-0 end, each at most 2^23 - 1
//
// The detached span is the value 1: no file, number 1; fresh syntax nodes and
// generated items carry it, and numbering never hands out 0 or 1. Offsets
// beyond their fields are clamped silently, so such a span points at the
// clamped place.
//
// `SpanDetail` travels beside a span in diagnostics and hints: beside a
// numbered or range span, an optional `SubRange` of the spanned text (start
// in the high 32 bits, end in the low 32, absent when the end is 0); beside a
// position span, the end byte offset.
//
// Both are distinct types without implicit conversions, so one can never be
// passed for the other.

#include <cstdint>
#include <optional>

#include "glyve-syntax/src/file_id.hpp"

namespace glyve {

// A part of a node's text: byte offsets from the start of the text, with
// start < end <= the node's length. Offsets beyond 32 bits are stored as
// 4,294,967,295.
struct SubRange {
    uint32_t start = 0;
    uint32_t end = 0;

    static constexpr uint32_t saturate(uint64_t v) noexcept {
        return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
    }
    static constexpr SubRange saturating(uint64_t start, uint64_t end) noexcept {
        return SubRange{saturate(start), saturate(end)};
    }
    friend constexpr bool operator==(SubRange, SubRange) = default;
};

struct ByteRange {
    uint64_t start = 0;
    uint64_t end = 0;
    friend constexpr bool operator==(ByteRange, ByteRange) = default;
};

enum class SpanForm : uint8_t { Numbered, Position, Range };

class Span {
public:
    static constexpr uint64_t kMaxNumber = (uint64_t{1} << 47) - 1;
    static constexpr uint64_t kMaxRangeOffset = (uint64_t{1} << 23) - 1; // 8,388,607
    static constexpr uint64_t kMaxPosition = (uint64_t{1} << 46) - 1;    // 70,368,744,177,663

    constexpr Span() noexcept : raw_(1) {}
    static constexpr Span detached() noexcept { return Span(); }
    static constexpr Span from_raw(uint64_t raw) noexcept { return Span(raw); }
    constexpr uint64_t raw() const noexcept { return raw_; }

    constexpr bool is_detached() const noexcept { return raw_ == 1; }
    constexpr std::optional<FileId> file() const noexcept { return FileId::from_raw(static_cast<uint16_t>(raw_ >> 48)); }
    // The low 48 bits: what finding a node by span compares.
    constexpr uint64_t number() const noexcept { return raw_ & ((uint64_t{1} << 48) - 1); }
    constexpr SpanForm form() const noexcept {
        if ((raw_ & (uint64_t{1} << 47)) == 0) return SpanForm::Numbered;
        return (raw_ & (uint64_t{1} << 46)) ? SpanForm::Range : SpanForm::Position;
    }
    constexpr uint64_t range_start() const noexcept { return (raw_ >> 23) & kMaxRangeOffset; }
    constexpr uint64_t range_end() const noexcept { return raw_ & kMaxRangeOffset; }
    constexpr uint64_t position() const noexcept { return raw_ & kMaxPosition; }

    friend constexpr bool operator==(Span, Span) = default;
    void hash(Sip13Hasher128& h) const noexcept { h.write_u64(raw_); }

private:
    constexpr explicit Span(uint64_t raw) noexcept : raw_(raw) {}
    uint64_t raw_;
};

class SpanDetail {
public:
    constexpr SpanDetail() noexcept : raw_(0) {}
    static constexpr SpanDetail none() noexcept { return SpanDetail(); }
    static constexpr SpanDetail from_raw(uint64_t raw) noexcept { return SpanDetail(raw); }
    static constexpr SpanDetail from_sub_range(std::optional<SubRange> sub) noexcept {
        if (!sub || sub->end == 0) return SpanDetail();
        return SpanDetail((uint64_t{sub->start} << 32) | sub->end);
    }
    static constexpr SpanDetail end_offset(uint64_t end) noexcept { return SpanDetail(end); }
    constexpr uint64_t raw() const noexcept { return raw_; }

    constexpr std::optional<SubRange> sub_range() const noexcept {
        const auto end = static_cast<uint32_t>(raw_);
        if (end == 0) return std::nullopt;
        return SubRange{static_cast<uint32_t>(raw_ >> 32), end};
    }
    friend constexpr bool operator==(SpanDetail, SpanDetail) = default;

private:
    constexpr explicit SpanDetail(uint64_t raw) noexcept : raw_(raw) {}
    uint64_t raw_;
};

constexpr Span span_detached() noexcept { return Span::detached(); }

constexpr uint64_t span_file_bits(FileId file) noexcept { return uint64_t{file.raw()} << 48; }

// For numbers from 2 to 2^47 - 1, as numbering gives them out.
constexpr Span span_from_number(FileId file, uint64_t number) noexcept {
    return Span::from_raw(span_file_bits(file) | (number & Span::kMaxNumber));
}

constexpr Span span_from_range(FileId file, uint64_t start, uint64_t end) noexcept {
    const uint64_t s = start < Span::kMaxRangeOffset ? start : Span::kMaxRangeOffset;
    const uint64_t e = end < Span::kMaxRangeOffset ? end : Span::kMaxRangeOffset;
    return Span::from_raw(span_file_bits(file) | (uint64_t{3} << 46) | (s << 23) | e);
}

// The end offset goes into the `SpanDetail` beside it.
constexpr Span span_at_offset(FileId file, uint64_t offset) noexcept {
    const uint64_t o = offset < Span::kMaxPosition ? offset : Span::kMaxPosition;
    return Span::from_raw(span_file_bits(file) | (uint64_t{1} << 47) | o);
}

constexpr std::optional<FileId> span_file(Span span) noexcept { return span.file(); }
constexpr uint64_t span_number(Span span) noexcept { return span.number(); }
constexpr bool span_is_detached(Span span) noexcept { return span.is_detached(); }

// The byte range of a range or position span (with the sub-range or end
// offset of its detail); none for a span without a file. A numbered span
// needs the source of its file and answers none here: the overload taking a
// `World` (glyve/src/span_byte_range.hpp) resolves every form.
std::optional<ByteRange> span_byte_range(Span span, SpanDetail detail) noexcept;

} // namespace glyve
