#pragma once
// The document's metadata: the `/Info` dictionary and the XMP packet.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glyve::pdfw {

struct Date {
    int32_t year = 2000;
    std::optional<uint8_t> month;
    std::optional<uint8_t> day;
    std::optional<uint8_t> hour;
    std::optional<uint8_t> minute;
    std::optional<uint8_t> second;
    struct Offset {
        int8_t hours = 0;     // -23 … 23
        uint8_t minutes = 0;  // 0 … 59
    };
    std::optional<Offset> offset;
};

enum class Direction : uint8_t { LeftToRight, RightToLeft };

struct Metadata {
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::vector<std::string> authors;
    std::vector<std::string> keywords;
    std::optional<std::string> language;  // a language tag, e.g. en-GB
    Direction direction = Direction::LeftToRight;
    std::optional<std::string> creator;
    std::optional<std::string> ident;  // derived from the content when none
    std::optional<Date> date;
};


// "D:YYYYMMDDHHmmSS+HH'mm'", shortened as the date is.
std::string pdf_date(const Date& date);
// The XMP packet, ASCII (other characters as XML references);
// `identification` is a description of its own (conformance.hpp) added as
// it stands.
std::string xmp_packet(const Metadata& meta, std::string_view producer, std::string_view document_id,
                       std::string_view instance_id, std::string_view identification = {});

} // namespace glyve::pdfw
