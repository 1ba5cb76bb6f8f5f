/*
 * Defines what a text element does as content (plain text, debug form, repr, hash and field
 * lookup) and how the text properties kept in styles are printed, hashed and read. The element's
 * operations work on its stored string alone, while its settable fields are read from the style
 * chain. The field table, the constructor and the set rule come from the text subsystem and are
 * only wired into the descriptor here.
 */
#include "glyve-library/src/foundations/text_elem.hpp"

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/text/lang/lang.hpp"
#include "glyve-library/src/text/text_args.hpp"
#include "glyve-library/src/text/text_style.hpp"

namespace glyve {

namespace {

// Appends, so that the text of several elements can be gathered in one string.
void text_plain_text(const Content& c, Str& out) { out.append(content_fields<TextElem>(c).text.view()); }
constexpr PlainTextSource kTextElemPlainText{&text_plain_text};

// The result is untyped, and the id tells the caller which type it points to; null means the
// element lacks the capability. The pointer stays valid because it refers to a constant of static
// storage.
const void* text_capability(CapabilityId id) {
    if (id == capability_id<PlainTextSource>()) return &kTextElemPlainText;
    return nullptr;
}

// The string as it stands: no quotes, no escapes.
void text_debug(const Content& c, DebugFormatter& f) {
    f.write("Text(");
    f.write(content_fields<TextElem>(c).text.view());
    f.write(")");
}

Str text_repr(const Content& c) { return text_bracket_repr(content_fields<TextElem>(c).text.view()); }

} // namespace

// The table is text_style.cpp's: ids 0-32 are the settable fields, 33 the
// constructor's body, 34 the stored string; "body" has no id.
template <>
struct ElementImpl<TextElem> {
    static constexpr std::span<const ElementField> fields() { return {kTextElemFields, kTextFieldCount}; }
    static std::optional<uint8_t> field_id(std::string_view name) {
        // Must come before the search, since the table has an entry for the body and the loop
        // would return its id.
        if (name == "body") return std::nullopt;
        for (uint8_t i = 0; i < kTextFieldCount; ++i) {
            if (kTextElemFields[i].name == name) return i;
        }
        return std::nullopt;
    }
    // Uses the same function that is open to callers holding just a string, so both get the same
    // hash for the same text.
    static Hash128 hash(const Content& c) { return text_data_hash(content_fields<TextElem>(c).text.view()); }
};

namespace {

// The setter and constructor are the text subsystem's, set after the
// defaults (their addresses are not compared at compile time).
constexpr Element text_descriptor() {
    Element e = element_descriptor<TextElem>({
        .name = "text",
        .title = "Text",
        .docs = "Customizes the look and layout of text in a variety of ways.\n\n"
                "This function is used frequently, both with set rules and directly. While the set rule is often "
                "the simpler choice, calling the `text` function directly can be useful when passing text as an "
                "argument to another function.",
        .definition_path = __FILE__,
        .type_name = "TextElem",
        .capability = &text_capability,
        .debug = &text_debug,
        .repr = &text_repr,
    });
    e.construct = &text_constructor;
    e.set = &text_setter;
    return e;
}

} // namespace

// Built at compile time, so other files' static initialisers can use it whatever order they run
// in.
constinit const Element TextElem::kElement = text_descriptor();

Hash128 text_data_hash(std::string_view text) {
    Sip13Hasher128 h;
    h.write_str(text);
    return h.finish128();
}

// Nothing is escaped: Hi becomes [Hi], and a bracket inside the text is copied as it is.
Str text_bracket_repr(std::string_view text) {
    Str out("[");
    out.append(text);
    out.append("]");
    return out;
}

void property_debug(DebugFormatter& f, const TextSize& v) {
    f.write("TextSize(");
    debug_length(v.length, f);
    f.write(")");
}

void property_hash(Sip13Hasher128& h, const TextSize& v) { v.length.hash(h); }

namespace {
void debug_smart_em(DebugFormatter& f, const Smart<Em>& v) {
    if (v.is_auto()) {
        f.write("Auto");
        return;
    }
    f.write("Custom(");
    f.write(std::to_string(v.get().get()));
    f.write("em)");
}
void hash_smart_em(Sip13Hasher128& h, const Smart<Em>& v) {
    // The flag goes first and the number only follows when there is one, so Auto and a custom size
    // of zero feed different input to the hasher.
    h.write_bool(v.is_custom());
    if (v.is_custom()) h.write_f64(v.get().get());
}
} // namespace

// Settings that are present print in full, for example ShiftSettings(typographic: true, shift:
// Auto, size: Auto, kind: Sub).
void property_debug(DebugFormatter& f, const std::optional<ShiftSettings>& v) {
    if (!v) {
        f.write("None");
        return;
    }
    f.write("ShiftSettings(typographic: ");
    f.write(v->typographic ? "true" : "false");
    f.write(", shift: ");
    debug_smart_em(f, v->shift);
    f.write(", size: ");
    debug_smart_em(f, v->size);
    f.write(v->kind == ScriptKind::Sub ? ", kind: Sub)" : ", kind: Super)");
}

// Absent settings write only the false flag. The hash covers the same four members as the debug
// form, so a new member belongs in both.
void property_hash(Sip13Hasher128& h, const std::optional<ShiftSettings>& v) {
    h.write_bool(v.has_value());
    if (!v) return;
    h.write_bool(v->typographic);
    hash_smart_em(h, v->shift);
    hash_smart_em(h, v->size);
    h.write_u8(static_cast<uint8_t>(v->kind));
}

std::optional<ShiftSettings> style_get_shift_settings(const StyleChain& styles) {
    const auto* found = style_chain_read<std::optional<ShiftSettings>>(styles, TextElem::kElement, kTextShiftField);
    // No entry in the chain and an entry that holds no settings both come back as nullopt; callers
    // cannot tell them apart.
    return found ? *found : std::nullopt;
}

void property_debug(DebugFormatter& f, TextSpanOffset v) {
    f.write("SpanOffset(");
    f.write(std::to_string(v.offset));
    f.write(")");
}
void property_hash(Sip13Hasher128& h, TextSpanOffset v) { h.write_u64(v.offset); }
void property_debug(DebugFormatter& f, WeightDelta v) {
    f.write("WeightDelta(");
    f.write(std::to_string(v.delta));
    f.write(")");
}
// A negative delta wraps to a large unsigned number, -100 to 2^64 - 100, so opposite deltas still
// write different values.
void property_hash(Sip13Hasher128& h, WeightDelta v) { h.write_u64(static_cast<uint64_t>(v.delta)); }
void property_debug(DebugFormatter& f, ItalicToggle v) {
    f.write("ItalicToggle(");
    f.write(v.on ? "true" : "false");
    f.write(")");
}
void property_hash(Sip13Hasher128& h, ItalicToggle v) { h.write_bool(v.on); }

// Reads with folding, unlike the plain lookup for the shift settings, so entries along the chain
// are combined and not just the innermost taken. Only the absolute part of the resulting length is
// returned; an em part would be dropped.
Abs style_get_text_size(const StyleChain& styles) {
    return style_get_folded<TextSize>(styles, TextElem::kElement, kTextSizeField, kDefaultTextSize).length.abs;
}

} // namespace glyve
