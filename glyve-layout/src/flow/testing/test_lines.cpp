/*
 * Gives flow tests an inline layout whose line sizes follow from byte counts, so that no real font
 * or line breaker decides a result. Both callbacks, the one for paragraphs and the one for loose
 * inline content, ignore their layout parameters and pass the pairs to test_lines_of, which walks
 * them once in order. TestLinesScope swaps the callbacks in and out and empties the memo on both
 * sides, since a result cached under one inline layout must not be served under another.
 */
#include "glyve-layout/src/flow/testing/test_lines.hpp"

#include <vector>

#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/tag_elem.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve/src/engine.hpp"

namespace glyve::testing {

namespace {

const Font& test_lines_font() {
    // Allocated once and not freed, so the reference stays good even while other statics are being
    // destroyed.
    static const Font* font = new Font(Hash128{});
    return *font;
}

void test_line_text(Frame& line, std::string_view word) {
    TextItem text{test_lines_font(), Abs::pt(10), Paint::black(), std::nullopt, Lang(), std::nullopt, Str(word), {}};
    frame_push(line, Point{Abs::zero(), Abs::pt(8)}, FrameItem(std::move(text)));
}

SourceResult<Fragment> test_lines_par(Engine& engine, std::span<const Pair> children, SplitLocator&, StyleChain,
                                      Size, bool, std::optional<ParPosition>, const ParConfigBase&) {
    return test_lines_of(engine, children);
}

SourceResult<Fragment> test_lines_entry(Engine& engine, std::span<const Pair> children, SplitLocator&, StyleChain,
                                        Size, bool) {
    return test_lines_of(engine, children);
}

} // namespace

SourceResult<Fragment> test_lines_of(Engine& engine, std::span<const Pair> children) {
    Fragment lines;
    // Tags go where real lines carry them, so that what they locate stays
    // introspectable: those before a word at the start of its line, those
    // after the last word at the end of the last line (an empty line when
    // there is no word).
    std::vector<Tag> pending;
    for (const Pair& pair : children) {
        if (content_is<TagElem>(*pair.content)) {
            pending.push_back(content_fields<TagElem>(*pair.content).tag);
            continue;
        }
        if (!content_is<TextElem>(*pair.content)) continue;
        const std::string_view text = content_fields<TextElem>(*pair.content).text.view();
        std::size_t at = 0;
        while (at < text.size()) {
            // Without a further space find gives npos, which min turns into the end of the text;
            // at then passes the end and stops the loop. Two spaces in a row give an empty word,
            // skipped below.
            const std::size_t end = std::min(text.find(' ', at), text.size());
            const std::string_view word = text.substr(at, end - at);
            at = end + 1;
            if (word.empty()) continue;
            if (word.starts_with("fail:"))
                return err(diagnostics_from_one(SourceDiagnostic::error(pair.content->span(), Str(word))));
            if (word.starts_with("warn:"))
                memo::tracked_sink_warn(engine.sink, SourceDiagnostic::warning(pair.content->span(), Str(word)));
            Frame line = frame_new(Size{Abs::pt(5.0 * static_cast<double>(word.size())), Abs::pt(10)});
            line.baseline = Abs::pt(8);
            // Pending tags go in before the word and are moved out, so the list must be emptied
            // before the next line.
            for (Tag& tag : pending) frame_push(line, Point{}, FrameItem(std::move(tag)));
            pending.clear();
            test_line_text(line, word);
            lines.push_back(std::move(line));
        }
    }
    if (!pending.empty()) {
        if (lines.empty()) {
            Frame empty = frame_new(Size{Abs::zero(), Abs::pt(10)});
            empty.baseline = Abs::pt(8);
            lines.push_back(std::move(empty));
        }
        Frame& last = lines.back();
        for (Tag& tag : pending) frame_push(last, Point{last.size.width, Abs::zero()}, FrameItem(std::move(tag)));
    }
    return lines;
}

InlineLayoutFns test_lines() { return InlineLayoutFns{&test_lines_par, &test_lines_entry}; }

TestLinesScope::TestLinesScope() {
    memo::clear();
    set_inline_layout_for_testing(test_lines());
}

TestLinesScope::~TestLinesScope() {
    // Uninstalls first and clears after, so nothing laid out with the test lines stays cached. It
    // resets to an empty pair, not to what was installed before, so scopes must not nest.
    set_inline_layout_for_testing({});
    memo::clear();
}

} // namespace glyve::testing
