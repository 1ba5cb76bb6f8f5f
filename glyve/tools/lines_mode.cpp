/*
 * Turns realized top-level pairs into printable text by laying out each paragraph separately at a
 * given width. Every paragraph's body is realized into children, those children go through inline
 * layout, and each resulting frame becomes one string with its size, baseline and text. The only
 * state carried between paragraphs is a running number and a position, which tells layout what
 * came before.
 */
#include "glyve/tools/lines_mode.hpp"

#include <cstdio>
#include <limits>
#include <optional>

#include "glyve-layout/src/flow/testing/test_lines.hpp"
#include "glyve-layout/src/inline/layout_inline.hpp"
#include "glyve-library/src/introspection/tag_elem.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-realize/src/realize.hpp"

namespace glyve::tools {

namespace {

// The texts of a line's text items in frame order, U+FFFC for a nested frame.
void line_text_into(const Frame& frame, std::string& out) {
    for (const PositionedItem& item : frame_items(frame)) {
        // Other kinds of item add nothing to the text.
        if (const auto* text = std::get_if<TextItem>(&item.second)) out += text->text.view();
        else if (std::holds_alternative<GroupItem>(item.second)) out += "\uFFFC";
    }
}

std::string points(Abs v) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.2f", v.to_pt());
    return buffer;
}

} // namespace

void install_test_lines() { set_inline_layout_for_testing(testing::test_lines()); }

SourceResult<std::vector<std::string>> paragraph_lines(Engine& engine, std::span<const Pair> realized,
                                                       double width_pt) {
    // The height is infinite, so only the width constrains the lines.
    const Size region{Abs::pt(width_pt), Abs::from_raw(std::numeric_limits<double>::infinity())};
    std::vector<std::string> lines;
    std::optional<ParPosition> position = ParPosition::FirstInContainer;
    std::size_t par = 0;
    for (const Pair& pair : realized) {
        // Tags leave the position alone, so a tag between two paragraphs doesn't hide that they
        // are adjacent.
        if (content_is<TagElem>(*pair.content)) continue;
        if (!content_is<ParElem>(*pair.content)) {
            position = ParPosition::AfterOther;
            continue;
        }
        ++par;
        const ParElem::Fields& own = content_fields<ParElem>(*pair.content);
        const StyleChain& chain = pair.styles;
        ParConfigBase config;
        config.first_line_indent = par_first_line_indent_of(*pair.content, chain);
        // A value set on the paragraph itself wins over the style chain, as it does for justify
        // and linebreaks below.
        config.hanging_indent = resolve_length(chain, own.hanging_indent ? *own.hanging_indent : par_hanging_indent_in(chain));
        config.justify = own.justify ? *own.justify : par_justify_in(chain);
        config.linebreaks = own.linebreaks ? *own.linebreaks : par_linebreaks_in(chain);

        // Arenas and locator are new for each paragraph and must outlive layout_inline, which
        // takes the children realized with them. Only strings leave the loop body.
        Arenas arenas;
        RealizeKind kind = RealizeKind::paragraph();
        SplitLocator locator(Locator{});
        // A failure here or in layout returns at once, dropping the lines gathered so far.
        const std::vector<Pair> children = TRY(realize(kind, engine, locator, arenas, own.body, chain));
        const Fragment frames = TRY(layout_inline(engine, children, locator, chain, region, false, position, config));
        for (std::size_t l = 0; l < frames.size(); ++l) {
            const Frame& f = frames[l];
            std::string line = "par " + std::to_string(par) + " line " + std::to_string(l + 1) + ": " +
                               points(f.size.width) + "\u00D7" + points(f.size.height) + "^" +
                               points(f.baseline.value_or(f.size.height)) + " |";
            line_text_into(f, line);
            line += '|';
            lines.push_back(std::move(line));
        }
        position = ParPosition::AfterParagraph;
    }
    return lines;
}

} // namespace glyve::tools
