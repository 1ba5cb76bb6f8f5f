#pragma once
// The tag tree while it is built: an arena of groups addressed by 32-bit
// ids, the marked-content sections and groups they hold, and the bounding
// boxes that figures, tables, captions, images and equations record.
//
// Only what page drawing touches lives here so far; the tree builder grows
// these records in place.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "glyve-library/src/foundations/length.hpp"
#include "glyve-syntax/src/span.hpp"

namespace glyve::tags {

struct GroupId {
    uint32_t index = 0;
    friend bool operator==(GroupId, GroupId) = default;
};

// One marked-content section as the writer numbered it: the page it is on
// and its id there.
struct ContentId {
    uint32_t page = 0;
    uint32_t mcid = 0;
    friend bool operator==(const ContentId&, const ContentId&) = default;
};

struct GroupChild {
    enum class Kind : uint8_t { Group, Content };
    Kind kind = Kind::Content;
    GroupId group;
    ContentId content;

    static GroupChild of_group(GroupId id) { return {Kind::Group, id, {}}; }
    static GroupChild of_content(ContentId id) { return {Kind::Content, {}, id}; }
    friend bool operator==(const GroupChild&, const GroupChild&) = default;
};

struct Group {
    std::vector<GroupChild> children;
};

// A box in page coordinates that belongs to one page: the first drawing
// into an empty record takes its page; a drawing on another page empties
// the record for good and marks it as spanning pages.
struct BBoxRecord {
    struct Box {
        std::size_t page = 0;
        Abs x0, y0, x1, y1;
    };
    std::optional<Box> box;
    bool multi_page = false;

    void extend(std::size_t page, Abs x0, Abs y0, Abs x1, Abs y1);
};

struct TagBuilder {
    std::vector<Group> groups{Group{}};     // 0 is the root
    std::vector<GroupId> parents{GroupId{}};
    std::vector<BBoxRecord> bboxes;

    GroupId current() const { return parents.back(); }
    Group& group(GroupId id) { return groups[id.index]; }
};

} // namespace glyve::tags
