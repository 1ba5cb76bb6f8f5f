// Host calls through tracked handles, and the decimal constructor's
// float-literal warning, which reads the source through one.
#include "glyve/src/tracked_world.hpp"
#include "glyve/src/library_build.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/decimal_scope.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/resolve.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-syntax/src/linked_node.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve {
namespace {

using testing::MemoryWorld;

// Reads are compared by index, so the order of the calls below matters. Each answer hash is
// computed again from the returned value and must equal the recorded one.
TEST(TrackedWorld, EachCallRecordsOnceWithItsAnswerHash) {
    MemoryWorld world("#let x = 1");
    const FileId data = world.set_file("/data.bin", "abc");
    const FileId missing = testing::test_file_id("/missing.glv");
    world.set_today(Datetime::date(2024, 5, 6));
    memo::Recording recording;
    const Tracked<World> tracked(world, &recording);

    // The main id is asked of the host directly, not through the handle, so that call adds no read
    // and the total stays at four.
    const FileResult source = world_source(tracked, world.main());
    // A failed lookup is an answer too. It is recorded with a hash made from the error, so a file
    // that appears later can be told from one that was absent.
    const FileResult absent = world_source(tracked, missing);
    const BytesResult bytes = world_file(tracked, data);
    const std::optional<Datetime> today = world_today(tracked, std::nullopt);
    ASSERT_TRUE(source && bytes && today);
    ASSERT_FALSE(absent);

    const auto reads = recording.reads();
    ASSERT_EQ(reads.size(), 4u);
    EXPECT_EQ(reads[0].op, kWorldSource);
    EXPECT_EQ(reads[0].answer, world_source_answer_hash(source));
    EXPECT_EQ(reads[1].answer, world_source_answer_hash(absent));
    EXPECT_EQ(reads[2].op, kWorldFile);
    EXPECT_EQ(reads[2].answer, world_file_answer_hash(bytes));
    EXPECT_EQ(reads[3].op, kWorldToday);
    EXPECT_EQ(reads[3].answer, world_today_answer_hash(today));

    // Without a recording the calls are made and nothing is kept.
    const Tracked<World> plain(world);
    (void)world_source(plain, world.main());
    // The count is still that of the first handle: the second handle carries no recording, so its
    // call has nowhere to be written.
    EXPECT_EQ(recording.reads().size(), 4u);
}

// An engine over a host whose main file is `text`.
struct Host {
    explicit Host(std::string_view text) : world(text) {}
    MemoryWorld world;
    Sink sink;
    Traced traced;
    Context context;
    // Must stay declared after the world, sink, traced and context members: members are
    // initialised in declaration order, and the engine's handles are built from those before it.
    Engine engine{Tracked<World>(world), library(),
                  Tracked<Introspector>(empty_introspector()), Tracked<Traced>(traced), TrackedSink(sink), Route()};

    // The span of the node that covers exactly `piece` of the main file.
    Span span_of(std::string_view piece, bool last = false) {
        // The piece must occur in the main file, since the search result is used as an offset
        // without a test for a miss.
        const FileResult source = world.source(world.main());
        const std::size_t at = last ? source->text().rfind(piece) : source->text().find(piece);
        const LinkedNode root = linked_node_new(source->root());
        std::optional<LinkedNode> node = linked_node_find_range(root, at, at + piece.size());
        EXPECT_TRUE(node) << piece;
        // The expectation above does not stop the test, so a detached span is returned to let the
        // caller run on after the failure is reported.
        return node ? node->node().span() : Span::detached();
    }

    // Calls the decimal constructor with one positional argument. Value and span are chosen
    // separately, so a test can pair a float with any place in the source, and only the span tells
    // the constructor where the argument was written.
    SourceResult<Value> decimal(Value v, Span span) {
        Args args;
        args.items.push_back(arg_positional(std::move(v), span));
        return func_call(Func::native(decimal_constructor()), engine, Tracked<Context>(context), std::move(args));
    }
};

TEST(DecimalFloatLiteral, WarnsOnlyForALiteralWrittenInTheCall) {
    Host host("#let x = 3.0\n#decimal(3.14) #decimal(-3.14) #decimal(x) #decimal(1.0 + 2.0)");
    // The first "3.14" in the text is the argument of the first call, at bytes 22 to 26, and its
    // node is a bare float literal.
    ASSERT_TRUE(host.decimal(Value::float64(3.14), host.span_of("3.14")));
    ASSERT_EQ(host.sink.warnings.size(), 1u);
    const SourceDiagnostic& warning = host.sink.warnings[0];
    EXPECT_EQ(warning.message.view(), "creating a decimal using imprecise float literal");
    ASSERT_EQ(warning.hints.size(), 1u);
    EXPECT_EQ(warning.hints[0].text.view(),
              "use a string in the decimal constructor to avoid loss of precision: `decimal(\"3.14\")`");

    // None of these spans is a float literal by itself: a negation, a variable, a sum, and a span
    // with no file to read. The last "x" is wanted because the first one, at byte 5, is the name
    // in the let binding.
    const Span quiet[] = {host.span_of("-3.14"), host.span_of("x", true) /* a variable */, host.span_of("1.0 + 2.0"),
                          Span::detached()};
    // Each call passes a float and succeeds, so the value cannot be what keeps it quiet. Warnings
    // add up in the one sink, so a count still at 1 means that none of the four calls warned.
    for (Span span : quiet) ASSERT_TRUE(host.decimal(Value::float64(3.0), span));
    EXPECT_EQ(host.sink.warnings.size(), 1u);
}

// A range span has no node number, so the literal has to be found from its offsets, here 9 to 12.
TEST(DecimalFloatLiteral, ARangeSpanFindsItsLeaf) {
    Host host("#decimal(2.5)");
    const std::size_t at = host.world.source(host.world.main())->text().find("2.5");
    ASSERT_TRUE(host.decimal(Value::float64(2.5), span_from_range(host.world.main(), at, at + 3)));
    EXPECT_EQ(host.sink.warnings.size(), 1u);
}

TEST(TrackedContext, LocationAndUniqueResolution) {
    const Context unknown;
    memo::Recording recording;
    // The default context knows no location, so this fails with a message followed by two hints.
    // The question is recorded even though its answer is an error.
    HintedResult<Location> none = tracked_context_location(Tracked<Context>(unknown, &recording));
    ASSERT_FALSE(none);
    ASSERT_EQ(none.error().size(), 3u);
    EXPECT_EQ(none.error()[0].view(), "can only be used when context is known");
    EXPECT_EQ(none.error()[1].view(), "try wrapping this in a `context` expression");
    EXPECT_EQ(none.error()[2].view(), "the `context` expression should wrap everything that depends on this function");
    EXPECT_EQ(recording.reads().size(), 1u);

    Host host("");
    const Location loc = Location{7, 9};
    // A location selector already names its target, so it resolves to that same location although
    // the context is unknown.
    SourceResult<Location> direct = locatable_selector_resolve_unique(LocatableSelector{Selector::location(loc)},
                                                                      host.engine, Tracked<Context>(unknown), Span());
    ASSERT_TRUE(direct);
    EXPECT_EQ(*direct, loc);
    // A label has to be looked up in the document, which needs a known context. The introspector
    // is empty as well, but the error reported is the one about the context.
    SourceResult<Location> needs_context = locatable_selector_resolve_unique(
        LocatableSelector{Selector::label(Label::intern("a"))}, host.engine, Tracked<Context>(unknown), Span());
    ASSERT_FALSE(needs_context);
    EXPECT_EQ(needs_context.error()[0].message.view(), "can only be used when context is known");
}

} // namespace
} // namespace glyve
