/*
 * Reads a document's settings from arguments, turns them into styles and reads them back from a
 * style chain to fill in the metadata. Construct and set share one argument reader: set makes
 * style entries at once, while construct stores the optional results in the element, and its
 * show-set makes the same entries from them later. The getters supply a default for a setting the
 * chain lacks. The metadata step first asks whether the chain holds a setting at all, so defaults
 * don't overwrite what is already there.
 */
#include "glyve-library/src/model/document.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/plain_text.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/field_traits.hpp"

namespace glyve {

// The count goes in first, so lists hashed one after another can't trade items across their
// boundary: {a, b} followed by {} differs from {a} followed by {b}.
void field_hash(Sip13Hasher128& h, const OneOrMultiple<Str>& v) {
    h.write_len(v.items.size());
    for (const Str& s : v.items) h.write_str(s.view());
}
bool field_eq(const OneOrMultiple<Str>& a, const OneOrMultiple<Str>& b) { return a == b; }
Value field_into_value(const OneOrMultiple<Str>& v) { return one_or_multiple_into_value(v); }

static void document_date_hash(Sip13Hasher128& h, const DocumentDate& v) {
    // The tag separates the three states: 0 for auto, 1 for none, 2 for a date, whose own hash
    // follows. Auto has to be tested before `get()`, which is only meaningful for a custom value.
    h.write_u8(v.is_auto() ? 0 : v.get() ? 2 : 1);
    if (v.is_custom() && v.get()) hash_value(Value(*v.get()), h);
}
void field_hash(Sip13Hasher128& h, const DocumentDate& v) { document_date_hash(h, v); }
bool field_eq(const DocumentDate& a, const DocumentDate& b) {
    // Past this line both sides are custom, so `get()` can be used on each. Auto equals only auto,
    // never none.
    if (a.is_auto() || b.is_auto()) return a.is_auto() == b.is_auto();
    // At least one side is none here, so they are equal only if both are.
    if (!a.get() || !b.get()) return !a.get() == !b.get();
    return value_eq(Value(*a.get()), Value(*b.get()));
}
Value field_into_value(const DocumentDate& v) {
    if (v.is_auto()) return Value::auto_();
    if (!v.get()) return Value::none();
    return Value(*v.get());
}

template <>
struct FieldInput<DocumentFormatSetting> {
    static CastInfo input() { return document_format_info(); }
};
template <>
struct FieldInput<OneOrMultiple<Str>> {
    static CastInfo input() { return cast_info_add(CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::Array)); }
};
template <>
struct FieldInput<DocumentDate> {
    // These are the kinds `document_date_cast` accepts, and its error message is made from this
    // list. Keep the two in step.
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::Datetime), CastInfo::of_kind(ValueKind::None),
                                CastInfo::of_kind(ValueKind::Auto)});
    }
};

namespace {

// The default of `author` and `keywords`, built once and shared.
const OneOrMultiple<Str>& document_empty_list() {
    // A static object, because `document_author_get` and `document_keywords_get` return references
    // to it when the chain has no entry.
    static const OneOrMultiple<Str> empty;
    return empty;
}

} // namespace

// This and the five specializations after it tie a settable field to its style id and its default.
// The defaults must agree with the fallbacks in the `document_*_get` functions. Keep them ahead of
// `GLYVE_ELEMENT_IMPL`, since C++ wants a specialization declared before any use that would
// instantiate the primary template.
template <>
struct FieldStyle<&DocumentElem::Fields::format> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kDocumentFormatField;
    static constexpr bool kFolded = false;
    static DocumentFormatSetting default_value() { return DocumentFormatSetting::auto_(); }
};
template <>
struct FieldStyle<&DocumentElem::Fields::title> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kDocumentTitleField;
    static constexpr bool kFolded = false;
    static OptionalContent default_value() { return std::nullopt; }
};
template <>
struct FieldStyle<&DocumentElem::Fields::author> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kDocumentAuthorField;
    static constexpr bool kFolded = false;
    static const OneOrMultiple<Str>& default_value() { return document_empty_list(); }
};
template <>
struct FieldStyle<&DocumentElem::Fields::description> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kDocumentDescriptionField;
    static constexpr bool kFolded = false;
    static OptionalContent default_value() { return std::nullopt; }
};
template <>
struct FieldStyle<&DocumentElem::Fields::keywords> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kDocumentKeywordsField;
    static constexpr bool kFolded = false;
    static const OneOrMultiple<Str>& default_value() { return document_empty_list(); }
};
template <>
struct FieldStyle<&DocumentElem::Fields::date> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kDocumentDateField;
    static constexpr bool kFolded = false;
    static DocumentDate default_value() { return DocumentDate::auto_(); }
};

GLYVE_ELEMENT_IMPL(DocumentElem, GLYVE_DOCUMENT_FIELDS)

void property_debug(DebugFormatter& f, const OneOrMultiple<Str>& v) {
    // Two items a and b come out as `OneOrMultiple(["a", "b"])`, and an empty list as
    // `OneOrMultiple([])`.
    f.write("OneOrMultiple([");
    for (std::size_t i = 0; i < v.items.size(); ++i) {
        if (i) f.write(", ");
        f.write_quoted(v.items[i].view());
    }
    f.write("])");
}
void property_hash(Sip13Hasher128& h, const OneOrMultiple<Str>& v) { field_hash(h, v); }

void property_debug(DebugFormatter& f, const DocumentDate& v) {
    // The callback only writes the custom state, where the inner optional still separates none
    // from a date.
    debug_smart(v, f, [&](const std::optional<Datetime>& date) {
        if (!date) {
            f.write("None");
            return;
        }
        f.write("Some(");
        debug_value(Value(*date), f);
        f.write(")");
    });
}
void property_hash(Sip13Hasher128& h, const DocumentDate& v) { document_date_hash(h, v); }

// The result is an array whatever the length, so an author given as a single string reads back as
// an array of one.
Value one_or_multiple_into_value(const OneOrMultiple<Str>& v) {
    Array items;
    items.reserve(v.items.size());
    for (const Str& s : v.items) items.push_back(Value(s));
    return Value::from_array(std::move(items));
}

namespace {

HintedResult<OneOrMultiple<Str>> one_or_multiple_cast(Value value) {
    OneOrMultiple<Str> out;
    // A lone string becomes a list of one. The test comes before the move, so a value that fails
    // it is intact for the checks and the message below.
    if (Cast<Str>::castable(value)) {
        out.items.push_back(TRY(str_from_value(std::move(value))));
        return out;
    }
    if (!value.is(ValueKind::Array)) {
        return err(cast_info_error(cast_info_add(CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::Array)),
                                   value));
    }
    const Array& items = value.array();
    out.items.reserve(items.size());
    for (const Value& item : items) {
        // The first item that isn't a string fails the whole cast, and the error describes that
        // item instead of the array. An empty array passes and gives an empty list.
        if (!Cast<Str>::castable(item)) return err(cast_failure<Str>(item));
        out.items.push_back(TRY(str_from_value(item)));
    }
    return out;
}

HintedResult<DocumentDate> document_date_cast(Value value) {
    if (value.is(ValueKind::Auto)) return DocumentDate::auto_();
    // None is kept as a custom value with nothing in it, so "no date" stays distinct from auto.
    if (value.is(ValueKind::None)) return DocumentDate::custom(std::nullopt);
    if (value.is(ValueKind::Datetime)) return DocumentDate::custom(value.datetime());
    return err(cast_info_error(FieldInput<DocumentDate>::input(), value));
}

// The outer optional of the result says whether the argument was given, the inner one whether it
// holds content. Leaving out `title` yields an empty outer optional and later no style entry,
// while `title: none` yields an entry that holds none. An explicit auto is treated like none.
std::optional<OptionalContent> document_option_content(OptionContentArg arg) {
    switch (arg.given) {
    case ArgGiven::Absent: return std::nullopt;
    case ArgGiven::None:
    case ArgGiven::Auto: return OptionalContent();
    case ArgGiven::Value: return OptionalContent(std::move(arg.content));
    }
    return std::nullopt;
}

// The settable fields, read in field order; shared by construct and set.
struct DocumentSettings {
    // In each member an empty outer optional means "not given". A setting given as auto or none is
    // still present here and becomes a style entry.
    std::optional<DocumentFormatSetting> format;
    std::optional<OptionalContent> title;
    std::optional<OneOrMultiple<Str>> author;
    std::optional<OptionalContent> description;
    std::optional<OneOrMultiple<Str>> keywords;
    std::optional<DocumentDate> date;
};

SourceResult<DocumentSettings> document_read_settings(Args& args) {
    DocumentSettings s;
    // Each TRY returns at the first failure, so with several bad settings the one earliest in
    // field order is reported.
    s.format = TRY(args_named_document_format(args));
    s.title = document_option_content(TRY(args_named_option_content(args, "title")));
    s.author = TRY(args_named_one_or_multiple(args, "author"));
    s.description = document_option_content(TRY(args_named_option_content(args, "description")));
    s.keywords = TRY(args_named_one_or_multiple(args, "keywords"));
    s.date = TRY(args_named_with<DocumentDate>(args, "date", &document_date_cast));
    return s;
}

// One entry per given setting, in field order.
Styles document_settings_styles(const DocumentSettings& s) {
    Styles out;
    styles_reserve(out, 6);
    if (s.format) style_push(out, DocumentElem::kElement, kDocumentFormatField, *s.format);
    if (s.title) style_push(out, DocumentElem::kElement, kDocumentTitleField, *s.title);
    if (s.author) style_push(out, DocumentElem::kElement, kDocumentAuthorField, *s.author);
    if (s.description) style_push(out, DocumentElem::kElement, kDocumentDescriptionField, *s.description);
    if (s.keywords) style_push(out, DocumentElem::kElement, kDocumentKeywordsField, *s.keywords);
    if (s.date) style_push(out, DocumentElem::kElement, kDocumentDateField, *s.date);
    return out;
}

// Tells a setting that was explicitly given its default from one that was never given, which the
// getters can't do.
bool document_chain_holds(StyleChain styles, uint8_t field) {
    return style_chain_find_property(styles, DocumentElem::kElement, field) != nullptr;
}

// None stays none, while content gives a string even if it has no text to add.
std::optional<Str> document_plain_text(const std::optional<Content>& content) {
    if (!content) return std::nullopt;
    Str text;
    content_plain_text_into(*content, text);
    return text;
}

Styles document_show_set_op(const Content& elem, StyleChain styles) { return document_show_set(elem, styles); }
constinit const ShowSet kDocumentShowSet{&document_show_set_op};

// `Locatable` is answered with a bare marker, as its presence is all that is reported, while
// `ShowSet` gets the table holding the function to call.
const void* document_capability(CapabilityId id) {
    if (id == capability_id<Locatable>()) return &kCapabilityMarker;
    if (id == capability_id<ShowSet>()) return &kDocumentShowSet;
    return nullptr;
}

SourceResult<Content> document_construct_op(Engine& engine, Args& args) { return document_construct(engine, args); }
SourceResult<Styles> document_set_op(Engine& engine, Args& args) { return document_set(engine, args); }

} // namespace

SourceResult<std::optional<OneOrMultiple<Str>>> args_named_one_or_multiple(Args& args, std::string_view name) {
    return args_named_with<OneOrMultiple<Str>>(args, name, &one_or_multiple_cast);
}

SourceResult<Content> document_construct(Engine&, Args& args) {
    // Reading consumes `args`, so the path is taken ahead of the body.
    BundlePath path = TRY(args_expect_bundle_path(args));
    DocumentSettings s = TRY(document_read_settings(args));
    Content body = TRY(args_expect_content(args, "body"));
    // The settings are stored still marked as given or not, which `document_show_set` depends on.
    // The initializers follow the order of the element's fields.
    return content_new<DocumentElem>({std::move(path), std::move(s.format), std::move(s.title), std::move(s.author),
                                      std::move(s.description), std::move(s.keywords), std::move(s.date),
                                      std::move(body)});
}

SourceResult<Styles> document_set(Engine&, Args& args) {
    const DocumentSettings s = TRY(document_read_settings(args));
    return document_settings_styles(s);
}

// Settings the element wasn't given add no entry, so values from styles further out on the chain
// stay in effect.
Styles document_show_set(const Content& elem, StyleChain) {
    const DocumentElem::Fields& f = content_fields<DocumentElem>(elem);
    // The order must match the members of `DocumentSettings`. Title and description share a type,
    // as do author and keywords, so swapping either pair would still compile.
    return document_settings_styles(DocumentSettings{f.format, f.title, f.author, f.description, f.keywords, f.date});
}

DocumentFormatSetting document_format_get(StyleChain styles) {
    return style_get<DocumentFormatSetting>(styles, DocumentElem::kElement, kDocumentFormatField,
                                            DocumentFormatSetting::auto_());
}
std::optional<Content> document_title_get(StyleChain styles) {
    const OptionalContent* found = style_chain_read<OptionalContent>(styles, DocumentElem::kElement, kDocumentTitleField);
    // A title set to none and one never set both come back as none; use `document_chain_holds`
    // where the difference matters.
    return found ? *found : std::nullopt;
}
// The reference leads either to the value found through the chain or to the shared empty list, so
// don't keep it longer than the styles it was read from.
const OneOrMultiple<Str>& document_author_get(StyleChain styles) {
    const auto* found = style_chain_read<OneOrMultiple<Str>>(styles, DocumentElem::kElement, kDocumentAuthorField);
    return found ? *found : document_empty_list();
}
std::optional<Content> document_description_get(StyleChain styles) {
    const OptionalContent* found =
        style_chain_read<OptionalContent>(styles, DocumentElem::kElement, kDocumentDescriptionField);
    return found ? *found : std::nullopt;
}
const OneOrMultiple<Str>& document_keywords_get(StyleChain styles) {
    const auto* found = style_chain_read<OneOrMultiple<Str>>(styles, DocumentElem::kElement, kDocumentKeywordsField);
    return found ? *found : document_empty_list();
}
DocumentDate document_date_get(StyleChain styles) {
    return style_get<DocumentDate>(styles, DocumentElem::kElement, kDocumentDateField, DocumentDate::auto_());
}

// Only settings present on the chain are written. With a title already in `meta`, a chain holding
// `title: none` clears it, while a chain without a title entry leaves it alone. A list is likewise
// replaced as a whole, not appended to.
void document_info_populate(DocumentMeta& meta, StyleChain styles) {
    if (document_chain_holds(styles, kDocumentTitleField)) meta.title = document_plain_text(document_title_get(styles));
    if (document_chain_holds(styles, kDocumentAuthorField)) meta.author = document_author_get(styles).items;
    if (document_chain_holds(styles, kDocumentDescriptionField))
        meta.description = document_plain_text(document_description_get(styles));
    if (document_chain_holds(styles, kDocumentKeywordsField)) meta.keywords = document_keywords_get(styles).items;
    if (document_chain_holds(styles, kDocumentDateField)) meta.date = document_date_get(styles);
}

void document_info_populate_locale(DocumentMeta& meta, StyleChain styles) {
    // The first locale found is kept, unlike the fields above, where a later call overwrites.
    if (meta.locale) return;
    const Lang* lang = style_chain_read<Lang>(styles, TextElem::kElement, kTextLangField);
    const auto* region = style_chain_read<std::optional<Region>>(styles, TextElem::kElement, kTextRegionField);
    // With neither property on the chain the locale stays unset, so a later call with another
    // chain can still fill it in.
    if (!lang && !region) return;
    Locale locale;
    // One property is enough: a chain with only a language gives a locale with that language and
    // the default region. A region explicitly set to none also counts as present.
    if (lang) locale.lang = *lang;
    if (region) locale.region = *region;
    meta.locale = locale;
}

// `constinit` guarantees initialization at compile time, so other static objects can refer to the
// descriptor whatever order they are initialized in.
constinit const Element DocumentElem::kElement = element_descriptor<DocumentElem>({
    .name = "document",
    .title = "Document",
    .docs = "The root element of a document and its metadata.",
    .definition_path = __FILE__,
    .type_name = "DocumentElem",
    .construct = &document_construct_op,
    .set = &document_set_op,
    .capability = &document_capability,
});

} // namespace glyve
