#include "glyve/src/span_byte_range.hpp"

#include <gtest/gtest.h>

#include <map>

#include "glyve-syntax/src/linked_node.hpp"

namespace glyve {
namespace {

// A host that serves the sources it was given and nothing else.
class TestWorld final : public World {
public:
    void add(const Source& source) { sources_.insert_or_assign(source.id(), source); }
    Result<Source, FileError> source(FileId id) const override {
        const auto it = sources_.find(id);
        if (it == sources_.end()) return err(FileError::not_found(Str(file_id_display(id))));
        return it->second;
    }

private:
    std::map<FileId, Source> sources_;
};

FileId file(std::string_view path) { return file_id_new(std::nullopt, virtual_path_new(path).value()).value(); }

TEST(SpanByteRange, EveryFormThroughTheWorld) {
    const FileId main = file("/span-range/main.glv"), missing = file("/span-range/missing.glv");
    TestWorld world;
    const Source source = source_new(main, "Hello *world*");
    world.add(source);
    const std::optional<LinkedNode> strong = linked_node_find_range(LinkedNode(source.root()), 6, 13);
    ASSERT_TRUE(strong);
    const Span numbered = strong->span();

    EXPECT_EQ(span_byte_range(world, numbered, SpanDetail::none()), (ByteRange{6, 13}));
    EXPECT_EQ(span_byte_range(world, numbered, SpanDetail::from_sub_range(SubRange{1, 6})), (ByteRange{7, 12}));
    // The same number in a file the world does not have.
    EXPECT_EQ(span_byte_range(world, span_from_number(missing, numbered.number()), SpanDetail::none()), std::nullopt);
    EXPECT_EQ(span_byte_range(world, Span::detached(), SpanDetail::none()), std::nullopt);
    EXPECT_EQ(span_byte_range(world, span_from_range(main, 100, 110), SpanDetail::from_sub_range(SubRange{2, 5})),
              (ByteRange{102, 105}));
    EXPECT_EQ(span_byte_range(world, span_at_offset(main, 4), SpanDetail::end_offset(9)), (ByteRange{4, 9}));
}

} // namespace
} // namespace glyve
