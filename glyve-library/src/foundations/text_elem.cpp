#include "glyve-library/src/foundations/text_elem.hpp"

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/text/lang/lang.hpp"

namespace glyve {

namespace {

void text_plain_text(const Content& c, Str& out) { out.append(content_fields<TextElem>(c).text.view()); }
constexpr PlainTextSource kTextElemPlainText{&text_plain_text};

const void* text_capability(CapabilityId id) {
    if (id == capability_id<PlainTextSource>()) return &kTextElemPlainText;
    return nullptr;
}

} // namespace

GLYVE_ELEMENT_IMPL(TextElem, GLYVE_TEXT_FIELDS)

constinit const Element TextElem::kElement = element_descriptor<TextElem>({
    .name = "text",
    .title = "Text",
    .docs = "A run of text.",
    .definition_path = __FILE__,
    .type_name = "TextElem",
    .capability = &text_capability,
});

void property_debug(DebugFormatter& f, const TextSize& v) {
    f.write("TextSize(");
    debug_length(v.length, f);
    f.write(")");
}

void property_hash(Sip13Hasher128& h, const TextSize& v) { v.length.hash(h); }

Dir style_get_text_dir(const StyleChain& styles) {
    const TextDir* dir = style_chain_read<TextDir>(styles, TextElem::kElement, kTextDirField);
    if (dir && dir->dir) return *dir->dir;
    const Lang* lang = style_chain_read<Lang>(styles, TextElem::kElement, kTextLangField);
    return lang ? lang_text_direction(*lang) : Dir::Ltr;
}

Abs style_get_text_size(const StyleChain& styles) {
    return style_get_folded<TextSize>(styles, TextElem::kElement, kTextSizeField, kDefaultTextSize).length.abs;
}

} // namespace glyve
