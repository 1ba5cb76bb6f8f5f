/*
 * Checks how a Sink de-duplicates warnings, caps traced values, merges with another sink and
 * finally gives up its warnings. The helpers build warnings whose spans follow from a start
 * offset, records told apart by a number, and sinks filled with counted values, so that the tests
 * can tell from the contents which items survived and in what order.
 */
#include "glyve-library/src/introspection/sink.hpp"

#include <gtest/gtest.h>

namespace glyve {
namespace {

const FileId kFile = *FileId::from_raw(3);

// The start offset alone decides the span, so two calls with the same offset and message give the
// same de-duplication key whatever the hint. An empty hint adds none.
SourceDiagnostic warning(uint32_t at, std::string_view message, std::string_view hint = {}) {
    SourceDiagnostic d = SourceDiagnostic::warning(span_from_range(kFile, at, at + 3), Str(message));
    if (!hint.empty()) diag_add_hint(d, Str(hint));
    return d;
}

// A record kind of the tests, told apart by a number.
class NumberedRecord final : public Introspect {
public:
    explicit NumberedRecord(int n) : n(n) {}
    void debug(DebugFormatter&) const override {}
    Hash128 kind_id() const noexcept override { return Hash128{0x7e57, 1}; }
    std::optional<SourceDiagnostic> diagnose(Tracked<World>, const RunIntrospectors&) const override {
        return std::nullopt;
    }
    bool eq(const Introspect& other) const override {
        // The kind is compared first because the cast is valid only for another NumberedRecord.
        return other.kind_id() == kind_id() && static_cast<const NumberedRecord&>(other).n == n;
    }
    void hash_fields(Sip13Hasher128& h) const override { h.write_i64(n); }
    int n;
};

IntrospectPtr record(int n) { return IntrospectPtr(make_counted<NumberedRecord>(n)); }
int number_of(const IntrospectPtr& r) { return static_cast<const NumberedRecord&>(*r).n; }

// The values are 0 to n - 1 in order, which lets a test see which ones a merge took. They go
// through sink_trace_value, so the cap applies here too.
Sink holding_values(std::size_t n) {
    Sink s;
    for (std::size_t i = 0; i < n; ++i) sink_trace_value(s, Value::integer(static_cast<int64_t>(i)), std::nullopt);
    return s;
}

TEST(Sink, WarningsAreKeptOncePerSpanAndMessage) {
    Sink sink;
    sink_warn(sink, warning(0, "unused", "first's hint"));
    // Differs from the first warning in hint, trace and detail but not in span or message, so it
    // must be dropped whole.
    SourceDiagnostic same = warning(0, "unused", "another hint");
    same.trace.push_back(Tracepoint{TracepointKind::NamedCall, Str("f"), same.span});
    same.detail = SpanDetail::from_sub_range(SubRange{0, 1});
    sink_warn(sink, std::move(same));
    // The next two each change one half of the key, first the span and then the message, and both
    // must be kept.
    sink_warn(sink, warning(5, "unused"));
    sink_warn(sink, warning(0, "unused!"));

    ASSERT_EQ(sink.warnings.size(), 3u);
    ASSERT_EQ(sink.warnings[0].hints.size(), 1u);
    EXPECT_EQ(sink.warnings[0].hints[0].text.view(), "first's hint");
    EXPECT_TRUE(sink.warnings[0].trace.empty());
    EXPECT_EQ(sink.warnings[2].message.view(), "unused!");
    EXPECT_EQ(sink.warning_hashes.size(), 3u);
}

TEST(Sink, WarningKeyIsSipHashOfSpanAndMessage) {
    SourceDiagnostic w = SourceDiagnostic::warning(Span::from_raw(0x0003c00000a00014ULL), Str("msg"));
    // The detail is set to show that it leaves the key alone, since the bytes below do not include
    // it.
    w.detail = SpanDetail::from_raw(7);
    Sip13Hasher128 h;
    // The first eight bytes are the raw span with its lowest byte first, 0x14 up to 0x00; then
    // come the message text and its closing 0xff.
    const unsigned char bytes[] = {0x14, 0x00, 0xa0, 0x00, 0x00, 0xc0, 0x03, 0x00, 'm', 's', 'g', 0xff};
    h.write(bytes, sizeof bytes);
    EXPECT_EQ(warning_key(w), h.finish128());
}

TEST(Sink, TracedValuesStopAtTen) {
    struct Case {
        std::size_t held, direct, merged, expect;
    } cases[] = {
        {0, 11, 0, 10}, // the eleventh is dropped
        {8, 0, 5, 10},  // a sink holding 8 takes 2 of 5
        {8, 0, 2, 10},
        {3, 0, 4, 7},
        {10, 0, 3, 10}, // full: takes nothing
    };
    for (const Case& c : cases) {
        Sink sink = holding_values(c.held);
        for (std::size_t i = 0; i < c.direct; ++i) sink_trace_value(sink, Value::integer(100), std::nullopt);
        Sink other = holding_values(c.merged);
        sink_extend(sink, std::move(other));
        EXPECT_EQ(sink.values.size(), c.expect) << c.held << " + " << c.direct << " + " << c.merged;
        if (c.held == 8 && c.merged == 5) {
            // The sink held 0 to 7 and the other 0 to 4, so the two free slots must take 0 and 1,
            // the front of the incoming list.
            EXPECT_EQ(sink.values[8].value.as_int(), 0);
            EXPECT_EQ(sink.values[9].value.as_int(), 1);
        }
    }
}

TEST(Sink, ExtendAppendsInOrderAndDeduplicatesWarnings) {
    Sink sink;
    sink_delay_error(sink, SourceDiagnostic::error(Span::detached(), Str("a")));
    sink_warn(sink, warning(0, "w1", "kept"));
    introspection_log_push(sink, record(1));

    Sink other;
    introspection_log_push(other, record(2));
    introspection_log_push(other, record(3));
    Diagnostics two;
    two.push_back(SourceDiagnostic::error(Span::detached(), Str("b")));
    two.push_back(SourceDiagnostic::error(Span::detached(), Str("c")));
    sink_delay(other, two);
    sink_warn(other, warning(0, "w1", "dropped"));
    sink_warn(other, warning(9, "w2"));
    // This second holder also has to keep both its errors after the merge. As the target already
    // holds "a", the list cannot simply be taken over and its items are copied one by one.
    const Diagnostics shared_delayed = other.delayed; // shared: merged by copying
    sink_extend(sink, std::move(other));

    ASSERT_EQ(sink.introspections.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(number_of(sink.introspections[i]), i + 1);
    ASSERT_EQ(sink.delayed.size(), 3u);
    EXPECT_EQ(sink.delayed[0].message.view(), "a");
    EXPECT_EQ(sink.delayed[1].message.view(), "b");
    EXPECT_EQ(sink.delayed[2].message.view(), "c");
    EXPECT_EQ(shared_delayed.size(), 2u);
    ASSERT_EQ(sink.warnings.size(), 2u);
    EXPECT_EQ(sink.warnings[0].hints[0].text.view(), "kept");
    EXPECT_EQ(sink.warnings[1].message.view(), "w2");
}

TEST(Sink, IntoWarningsKeepsOnlyTheWarningsInOrder) {
    Sink sink;
    // The later span is recorded first, so sorting by position would show up as a wrong order.
    sink_warn(sink, warning(9, "later span, first"));
    introspection_log_push(sink, record(1));
    // The severity does not matter here: sink_delay_error files whatever it is given under the
    // delayed errors, so this one must be missing from the result.
    sink_delay_error(sink, warning(1, "an error"));
    sink_trace_value(sink, Value::integer(1), std::nullopt);
    sink_warn(sink, warning(0, "second"));
    const Diagnostics warnings = sink_into_warnings(std::move(sink));
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].message.view(), "later span, first");
    EXPECT_EQ(warnings[1].message.view(), "second");
}

} // namespace
} // namespace glyve
