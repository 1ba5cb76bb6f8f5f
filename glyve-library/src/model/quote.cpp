/*
 * Wraps a quote's body in the marks of the current language, choosing the pair from the depth in
 * the incoming chain and then attaching a depth entry for whatever is nested inside.
 */
#include "glyve-library/src/model/quote.hpp"

#include <string>

#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/text/smartquote.hpp"

namespace glyve {

void property_debug(DebugFormatter& f, const QuoteDepth& v) { f.write("Depth(" + std::to_string(v.value) + ")"); }
void property_hash(Sip13Hasher128& h, const QuoteDepth& v) { h.write_u64(v.value); }

uint64_t quote_depth_in(const StyleChain& styles) {
    return style_get_folded<QuoteDepth>(styles, QuoteElem::kElement, kQuoteDepthProperty, QuoteDepth{}).value;
}

Content smartquote_select(const Content& body, StyleChain styles) {
    // Views into the static table or the chain's dictionary; the strings are
    // copied once, into the two text elements.
    const QuoteStrings quotes = smartquote_quotes_in(styles);
    // An outermost quote reads depth 0 and takes quotes[2] and quotes[3]; one inside it reads 1, 1
    // % 2 is 1, and it takes quotes[0] and quotes[1].
    const bool single = quote_depth_in(styles) % 2 == 1;
    const std::string_view open = single ? quotes[0] : quotes[2];
    const std::string_view close = single ? quotes[1] : quotes[3];
    ContentList children;
    children.reserve(3);
    children.push_back(text_content_new(Str(open)));
    children.push_back(body);
    children.push_back(text_content_new(Str(close)));
    Content sequence = content_new<SequenceElem>({std::move(children)});
    // The entry comes after the marks are chosen, so it counts for nested quotes and not for this
    // one.
    return content_styled(std::move(sequence), Property{&QuoteElem::kElement, kQuoteDepthProperty,
                                                        PropertyValue::of(QuoteDepth{1}), Span::detached()});
}

} // namespace glyve
