/*
 * Checks when the two records warn and what the warnings say, with six fake introspectors standing
 * in for the runs. A test fills in the answers, may give the last fake an element, and hands the
 * record and the runs to `diagnose`, whose message and hints are then compared exactly. Runs are
 * reused within a test, so an answer or element set earlier stays until it is replaced or reset.
 * The equality and hashing test needs no runs.
 */
#include "glyve-library/src/introspection/records.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/testing/empty_backed.hpp"

namespace glyve {
namespace {

// Answers the anchor and the document path it is given; knows at most one
// element; everything else as the empty document.
class FakeIntrospector final : public testing::EmptyBackedIntrospector {
public:
    std::optional<Str> answer;
    std::optional<Content> element;

    // Ignores the selector, so a set element is found whatever is asked for.
    std::optional<Content> query_first(const Selector&) const override { return element; }
    // The anchor and the document path come from the same field, so one `Runs` helper can serve
    // both kinds of record.
    std::optional<Str> anchor(Location) const override { return answer; }
    std::optional<Str> document_path(Location) const override { return answer; }
};

// The fakes ignore the location they are asked about, so these numbers have no effect on the
// answers.
constexpr Location kLoc{7, 9};
const Span kLink = Span::from_raw(0x0001'0000'0000'0042);

struct Runs {
    std::array<FakeIntrospector, 6> fakes;
    RunIntrospectors handles() const {
        RunIntrospectors out;
        // The handles refer to the fakes held here, so they must not outlive this `Runs`.
        for (std::size_t i = 0; i < 6; ++i) out[i] = Tracked<Introspector>(fakes[i]);
        return out;
    }
    // Fills the fakes from run 1 onwards. A shorter list leaves the remaining answers as they
    // were; more than six would index past the array.
    void answer(std::initializer_list<std::optional<std::string_view>> answers) {
        std::size_t i = 0;
        for (const auto& a : answers) fakes[i++].answer = a ? std::optional<Str>(Str(*a)) : std::nullopt;
    }
};

// An empty world handle is enough because neither record's `diagnose` uses that argument.
std::optional<SourceDiagnostic> diagnose(const Introspect& record, const Runs& runs) {
    return record.diagnose(Tracked<World>(), runs.handles());
}

TEST(LinkAnchorIntrospection, WarnsOnlyWhenTheLastTwoRunsDiffer) {
    const LinkAnchorIntrospection record({kLoc, kLink});
    Runs runs;
    // Runs 1 to 3 all differ, yet run 5 and the final answer are both "sec-1", so no warning is
    // due.
    runs.answer({std::nullopt, "a", "sec-1", "sec-1", "sec-1", "sec-1"});
    EXPECT_FALSE(diagnose(record, runs).has_value());

    // Only the final answer changes: "sec-1" in run 5 against none at the end is enough to warn.
    runs.answer({std::nullopt, "a", "sec-1", "sec-1", "sec-1", std::nullopt});
    runs.fakes[5].element = content_empty_static(); // an element named "sequence"
    std::optional<SourceDiagnostic> w = diagnose(record, runs);
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->severity, Severity::Warning);
    EXPECT_EQ(w->span, kLink);
    EXPECT_EQ(w->message.view(), "link anchor assigned to the destination sequence did not stabilize");
    ASSERT_EQ(w->hints.size(), 1u);
    EXPECT_TRUE(w->hints[0].span.is_detached());
    EXPECT_EQ(w->hints[0].text.view(),
              "the following anchors were observed:\n- run 1: (no anchor)\n- run 2: a\n- run 3: sec-1\n"
              "- run 4: sec-1\n- run 5: sec-1\n- final: (no anchor)");

    // With no element at the location, the message falls back to the word "element".
    runs.fakes[5].element.reset();
    EXPECT_EQ(diagnose(record, runs)->message.view(), "link anchor assigned to the destination element did not stabilize");
    // The paged document answers nothing every time.
    Runs paged;
    EXPECT_FALSE(diagnose(record, paged).has_value());
}

TEST(PathIntrospection, NamesTheElementAndShowsAnswersAsReprs) {
    const PathIntrospection record({kLoc, kLink});
    Runs runs;
    // Run 5 says "a.html" and the final one "b.html", so the record warns; the four absent answers
    // before them still appear in the list.
    runs.answer({std::nullopt, std::nullopt, std::nullopt, std::nullopt, "a.html", "b.html"});
    const Span made = Span::from_raw(0x0001'0000'0000'0077);
    // The element has a span of its own, different from the record's, so the test can tell which
    // of the two the first hint carries.
    runs.fakes[5].element = text_elem_packed(Str("x")).spanned(made);
    std::optional<SourceDiagnostic> w = diagnose(record, runs);
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->message.view(), "path of the document in which the text is located did not stabilize");
    ASSERT_EQ(w->hints.size(), 2u);
    EXPECT_EQ(w->hints[0].text.view(), "text was created here");
    EXPECT_EQ(w->hints[0].span, made);
    EXPECT_EQ(w->hints[1].text.view(),
              "the following path were observed:\n- run 1: `none`\n- run 2: `none`\n- run 3: `none`\n"
              "- run 4: `none`\n- run 5: `\"a.html\"`\n- final: `\"b.html\"`");

    runs.fakes[5].element = text_elem_packed(Str("x")); // detached: no "created here"
    EXPECT_EQ(diagnose(record, runs)->hints.size(), 1u);
}

TEST(IntrospectionRecords, EqualityAndHashing) {
    auto hash = [](const Introspect& r) {
        Sip13Hasher128 h;
        introspect_hash(r, h);
        return h.finish128();
    };
    const LinkAnchorIntrospection a({kLoc, kLink});
    const LinkAnchorIntrospection b({kLoc, kLink});
    // Same location but another span: equality covers both fields of the site.
    const LinkAnchorIntrospection moved({kLoc, Span::detached()});
    const PathIntrospection path({kLoc, kLink});
    EXPECT_TRUE(a.eq(b));
    EXPECT_EQ(hash(a), hash(b));
    EXPECT_FALSE(a.eq(moved));
    // The sites are equal here, so only the kind can tell the records apart. Asking in both
    // directions shows that neither side skips that test.
    EXPECT_FALSE(a.eq(path));
    EXPECT_FALSE(path.eq(a));
    EXPECT_NE(hash(a), hash(path));
    EXPECT_NE(optional_answer_hash(std::nullopt), optional_answer_hash(Str("")));
}

} // namespace
} // namespace glyve
