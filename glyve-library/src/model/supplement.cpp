/*
 * Converts the supplement setting between markup values and its nested form, and writes it for
 * debugging, hashing and display. The form has three layers: auto or custom, then an optional,
 * then content or a function. Readers must therefore rule out auto, then none, before they look at
 * the variant.
 */
#include "glyve-library/src/model/supplement.hpp"

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"

namespace glyve {

CastInfo supplement_setting_input() {
    return cast_info_union({CastInfo::of_kind(ValueKind::Content), CastInfo::of_kind(ValueKind::Func),
                            CastInfo::of_kind(ValueKind::None), CastInfo::of_kind(ValueKind::Auto)});
}

HintedResult<SupplementSetting> supplement_setting_from_value(Value value) {
    // None is a custom setting with nothing in it, which keeps "no word" apart from auto's
    // localised word.
    if (value.is(ValueKind::None)) return SupplementSetting::custom(std::nullopt);
    if (value.is(ValueKind::Auto)) return SupplementSetting::auto_();
    if (value.is(ValueKind::Content) || value.is(ValueKind::Str) || value.is(ValueKind::Symbol)) {
        return SupplementSetting::custom(Supplement(TRY(content_from_value(std::move(value)))));
    }
    if (value.is(ValueKind::Func) || value.is(ValueKind::Type)) {
        return SupplementSetting::custom(Supplement(TRY(func_from_value(std::move(value)))));
    }
    // The value is still intact for the error, since each branch that moves from it also returns.
    return err(cast_info_error(supplement_setting_input(), value));
}

SourceResult<std::optional<SupplementSetting>> named_supplement_arg(Args& args) {
    return args_named_with<SupplementSetting>(args, "supplement", &supplement_setting_from_value);
}

Content supplement_setting_content(const std::optional<SupplementSetting>& stored) {
    // An unset field, auto and none each fail one of these tests in turn; a function passes them
    // but is not content, so it too ends at the empty content.
    if (stored && stored->is_custom() && stored->get()) {
        if (const Content* c = std::get_if<Content>(&*stored->get())) return *c;
    }
    return content_empty_static();
}

Value supplement_setting_into_value(const SupplementSetting& v) {
    if (v.is_auto()) return Value::auto_();
    if (!v.get()) return Value::none();
    if (const Content* c = std::get_if<Content>(&*v.get())) return Value(*c);
    return Value(std::get<Func>(*v.get()));
}

void property_debug(DebugFormatter& f, const SupplementSetting& v) {
    debug_smart(v, f, [&](const std::optional<Supplement>& s) {
        debug_option(s, f, [&](const Supplement& sup) {
            if (const Content* c = std::get_if<Content>(&sup)) f.tuple("Content").entry([&] { debug_content(*c, f); }).finish();
            else f.tuple("Func").entry([&] { debug_func(std::get<Func>(sup), f); }).finish();
        });
    });
}

void property_hash(Sip13Hasher128& h, const SupplementSetting& v) {
    // Auto writes 0, none writes 1 0, and a held supplement writes 1 1, then the variant index and
    // its hash. The index keeps a content and a function apart even if their own hashes were
    // equal.
    h.write_u8(v.is_auto() ? 0 : 1);
    if (v.is_auto()) return;
    h.write_u8(v.get() ? 1 : 0);
    if (!v.get()) return;
    h.write_u64(v.get()->index());
    if (const Content* c = std::get_if<Content>(&*v.get())) content_hash(*c, h);
    else func_hash(std::get<Func>(*v.get()), h);
}

Content supplement_number_prefix(Content supplement, Content number) {
    // The descriptor test must come first, as the fields may be read as a sequence only once the
    // type is known. Content of another type gets the space even if it shows nothing.
    if (&supplement.elem() == &SequenceElem::kElement && content_fields<SequenceElem>(supplement).children.empty()) {
        return number;
    }
    ContentList parts;
    parts.push_back(std::move(supplement));
    // The no-break space keeps a line from ending between the word and its number.
    parts.push_back(text_content_new(Str("\u00A0")));
    parts.push_back(std::move(number));
    return content_new<SequenceElem>({.children = std::move(parts)});
}

} // namespace glyve
