/*
 * Builds the paragraph-break element and the methods that markup calls on content. Each method
 * wrapper takes `self` first, then its other arguments, and calls args_finish before it computes
 * anything, so a stray argument is an error and is not ignored. `has` and `at` share one lookup,
 * read_field, whose outcome keeps a field the element lacks apart from one that this content does
 * not hold. `fields` walks the element's table on its own and has to agree with that lookup.
 * content_type_scope binds the wrappers to the names in their descriptors.
 */
#include "glyve-library/src/foundations/content_methods.hpp"

#include <mutex>
#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/parbreak.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"

namespace glyve {

GLYVE_ELEMENT_IMPL(ParbreakElem, GLYVE_PARBREAK_FIELDS)

namespace {

// The shared instance; the call refuses any argument.
SourceResult<Content> parbreak_construct(Engine&, Args&) { return parbreak_shared(); }

void parbreak_debug(const Content& c, DebugFormatter& f) { content_debug_type_fields(c, f); }

// A label written after a paragraph break passes over it.
const void* parbreak_capability(CapabilityId id) {
    // Any other id gets null, so a further capability of paragraph breaks needs a branch of its
    // own here.
    if (id == capability_id<LabelTransparent>()) return &kCapabilityMarker;
    return nullptr;
}

} // namespace

// With constinit the descriptor is filled at compile time, so initialisers of other statics can
// already use it; a value that needs run-time work would not compile.
constinit const Element ParbreakElem::kElement = element_descriptor<ParbreakElem>({
    .name = "parbreak",
    .title = "Paragraph Break",
    .docs = "A paragraph break.",
    .definition_path = __FILE__,
    .type_name = "ParbreakElem",
    .construct = &parbreak_construct,
    .capability = &parbreak_capability,
    .debug = &parbreak_debug,
});

// Gives out copies of one content that share its block. The first call builds it, and threads that
// arrive meanwhile wait in call_once until the pointer is set.
Content parbreak_shared() {
    static std::once_flag once;
    static Content* shared = nullptr;
    // Nothing deletes this object, so it stays usable while other statics are destroyed at exit.
    std::call_once(once, [] { shared = new Content(content_new<ParbreakElem>({})); });
    return *shared;
}

// Appends a paragraph break in place. A sequence gains one more child; any other content is
// wrapped in a new sequence with the old content first and the break second.
void content_append_static_elem(Content& content) {
    if (content_is<SequenceElem>(content)) {
        content_fields_mut<SequenceElem>(content).children.push_back(parbreak_shared());
        return;
    }
    ContentList children;
    // From here until the assignment at the end, `content` is moved from, so nothing in between
    // may read it.
    children.push_back(std::move(content));
    children.push_back(parbreak_shared());
    content = content_new<SequenceElem>({std::move(children)});
}

Str content_field_error(bool in_table, std::string_view elem, std::string_view field) {
    // Escapes the name as well as quoting it: the field a"b appears in the message as "a\"b".
    const Str quoted = repr_string_literal(field);
    if (in_table) return Str("field " + quoted.to_string() + " in " + std::string(elem) + " is not known at this point");
    return Str(std::string(elem) + " does not have field " + quoted.to_string());
}

// Extends content_field_error, so a change to that wording shows up in both messages.
Str content_field_default_error(bool in_table, std::string_view elem, std::string_view field) {
    return Str(content_field_error(in_table, elem, field).to_string() + " and no default was specified");
}

Str type_fields_error(const Type& type) { return Str("cannot access fields on type " + std::string(type.long_name)); }

// Puts the name in as it is, so unlike in content_field_error a quote inside it gets no backslash.
Str missing_field_error(const Type& type, std::string_view field) {
    return Str(std::string(type.long_name) + " does not contain field \"" + std::string(field) + "\"");
}

// Collects what the getters return. A getter that returns nothing leaves no entry, so an element
// with `body` set and an optional `note` unset gives a dictionary with `body` alone.
Dict content_fields_dict(const Content& content) {
    Dict out;
    const Element& elem = content.elem();
    for (const ElementField& field : elem.fields) {
        // A field without a getter cannot be turned into a value and is left out; read_field
        // reports the same field as Unset, so `has` and `fields` agree.
        if (!field.get) continue;
        if (std::optional<Value> v = field.get(content)) (void)out.make_mut().insert(Str(field.name), std::move(*v));
    }
    if (std::optional<Label> label = content.header().label_opt()) {
        (void)out.make_mut().insert(Str("label"), Value(*label));
    }
    return out;
}

namespace {

// NotInTable and Unset both mean that there is no value, but they lead to different messages in
// `at`. A label that is absent counts as NotInTable.
enum class FieldLookup : uint8_t { Found, NotInTable, Unset };

// `value` has meaning only when the outcome is Found; otherwise it is a default Value, so callers
// check the outcome first.
struct FieldRead {
    FieldLookup outcome;
    Value value;
};

FieldRead read_field(const Content& content, std::string_view name) {
    // Answered before the table is asked, since the label lives in the content's header and not
    // among the element's fields.
    if (name == "label") {
        if (std::optional<Label> label = content.header().label_opt()) return {FieldLookup::Found, Value(*label)};
        return {FieldLookup::NotInTable, Value()};
    }
    const Element& elem = content.elem();
    const std::optional<uint8_t> id = elem.field_id ? elem.field_id(name) : std::nullopt;
    // An id must also be a valid index into the table. With two fields, ids 0 and 1 pass, and an
    // id of 2 or more is treated like an unknown name.
    if (!id || *id >= elem.fields.size()) return {FieldLookup::NotInTable, Value()};
    const ElementField& field = elem.fields[*id];
    // A missing getter and a getter that returns nothing end the same way, as Unset.
    if (std::optional<Value> v = field.get ? field.get(content) : std::nullopt) return {FieldLookup::Found, std::move(*v)};
    return {FieldLookup::Unset, Value()};
}

// The result depends on the element alone, so two contents of one element give the same function
// whatever their fields hold.
SourceResult<Value> func_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Content self = TRY(args_expect<Content>(args, "self"));
    TRY(args_finish(args));
    return Value(Func::element(self.elem()));
}

// True only for a field that holds a value now: an optional field left unset gives false, just as
// an unknown name does.
SourceResult<Value> has_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Content self = TRY(args_expect<Content>(args, "self"));
    const Str field = TRY(args_expect_str(args, "field"));
    TRY(args_finish(args));
    return Value::boolean(read_field(self, field.view()).outcome == FieldLookup::Found);
}

// Tries the field, then the default, then fails. The default covers both kinds of miss, an unknown
// name and an unset field.
SourceResult<Value> content_methods_at_wrapper(Engine&, Tracked<Context>, Args& args) {
    // Kept for the error at the end, which is reported on this span and not on the `field`
    // argument.
    const Span call_span = args.span;
    const Content self = TRY(args_expect<Content>(args, "self"));
    const Str field = TRY(args_expect_str(args, "field"));
    // Has to be taken before args_finish, which would otherwise find it left over.
    std::optional<Value> fallback = TRY(args_named_value(args, "default"));
    TRY(args_finish(args));
    FieldRead read = read_field(self, field.view());
    // A held field wins over the default: with `body` set to "b", asking for it with default 1
    // still gives "b".
    if (read.outcome == FieldLookup::Found) return std::move(read.value);
    if (fallback) return std::move(*fallback);
    // Found has returned above, so the outcome here is Unset or NotInTable, and this flag picks
    // the wording.
    const bool in_table = read.outcome == FieldLookup::Unset;
    return err(hinted_error_at(call_span, hinted_from_message(
                                              content_field_default_error(in_table, self.elem().name, field.view()))));
}

SourceResult<Value> fields_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Content self = TRY(args_expect<Content>(args, "self"));
    TRY(args_finish(args));
    return Value(content_fields_dict(self));
}

SourceResult<Value> location_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Content self = TRY(args_expect<Content>(args, "self"));
    TRY(args_finish(args));
    const BlockHeader& header = self.header();
    // The flag decides whether `header.location` means anything, so it is tested before the
    // location is read.
    if (!header.location_present) return Value::none();
    return location_value(header.location);
}

CastInfo content_info() { return CastInfo::of_kind(ValueKind::Content); }

// The parameter lists repeat by hand the names that the wrappers ask for, so a renamed argument
// has to change in both places.
std::vector<ParamInfo> content_methods_self_params() { return {param_positional("self", "", content_info())}; }
std::vector<ParamInfo> has_params() {
    return {param_positional("self", "", content_info()),
            param_positional("field", "The field to look for.", str_info())};
}
std::vector<ParamInfo> content_methods_at_params() {
    return {param_positional("self", "", content_info()),
            param_positional("field", "The field to access.", str_info()),
            param_named("default", "A default value to return if the field does not exist.", CastInfo::any())};
}
CastInfo content_methods_func_returns() { return CastInfo::of_kind(ValueKind::Func); }
CastInfo content_methods_bool_returns() { return CastInfo::of_kind(ValueKind::Bool); }
CastInfo content_methods_dict_returns() { return CastInfo::of_kind(ValueKind::Dict); }
// A union, because location_wrapper returns none for content without a location.
CastInfo location_returns() {
    return cast_info_union({CastInfo::of_type(kLocationType), CastInfo::of_kind(ValueKind::None)});
}

constinit const NativeFunc kFunc{.name = "func",
                                 .title = "Func",
                                 .docs = "The content's element function.",
                                 .qualified_name = "content::func",
                                 .wrapper = &func_wrapper,
                                 .build_params = &content_methods_self_params,
                                 .build_returns = &content_methods_func_returns};
constinit const NativeFunc kHas{.name = "has",
                                .title = "Has",
                                .docs = "Whether the content has the specified field.",
                                .qualified_name = "content::has",
                                .wrapper = &has_wrapper,
                                .build_params = &has_params,
                                .build_returns = &content_methods_bool_returns};
// The one descriptor here without a return description: the result is whatever value the field or
// the default holds.
constinit const NativeFunc kContentMethodsAt{.name = "at",
                               .title = "At",
                               .docs = "Access the specified field on the content.",
                               .qualified_name = "content::at",
                               .wrapper = &content_methods_at_wrapper,
                               .build_params = &content_methods_at_params,
                               .build_returns = nullptr};
constinit const NativeFunc kFields{.name = "fields",
                                   .title = "Fields",
                                   .docs = "Returns the fields of this content.",
                                   .qualified_name = "content::fields",
                                   .wrapper = &fields_wrapper,
                                   .build_params = &content_methods_self_params,
                                   .build_returns = &content_methods_dict_returns};
constinit const NativeFunc kLocation{.name = "location",
                                     .title = "Location",
                                     .docs = "The location of the content.",
                                     .qualified_name = "content::location",
                                     .wrapper = &location_wrapper,
                                     .build_params = &content_methods_self_params,
                                     .build_returns = &location_returns};

} // namespace

// The list order is the order in which the scope is walked. Each key comes from the descriptor's
// own name, so the two cannot drift apart.
void content_type_scope(Scope& scope) {
    for (const NativeFunc* f : {&kFunc, &kHas, &kContentMethodsAt, &kFields, &kLocation}) {
        scope_define(scope, f->name, Value(Func::native(*f)));
    }
}

} // namespace glyve
