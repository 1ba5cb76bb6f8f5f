/*
 * Builds the attach element from a call's arguments and gives the element machinery what it needs
 * to hash, compare, convert, style and print its fields. A call goes through `attach_construct`,
 * which settles the path and the bytes before it reads the named arguments; a set rule goes
 * through `attach_set`, which reads only the named ones. Both share `attach_read_named`, so they
 * accept the same values. The descriptor at the end binds these functions to the element.
 */
#include "glyve-pdf/src/attach_elem.hpp"

#include <array>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/model/alt_field.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/src/tracked_world.hpp"

namespace glyve {

namespace {

// Indexed by the enumerator's byte, like the two tables below. The cast turns a position into an
// enumerator and `field_into_value` goes the other way, so "alternative" at index 2 is
// `Alternative` = 2. An entry moved in one table alone would give a wrong relationship, debug name
// or description with no compile error.
constexpr std::array<std::string_view, 4> kRelationshipNames = {"source", "data", "alternative", "supplement"};
constexpr std::array<std::string_view, 4> kRelationshipDebug = {"Source", "Data", "Alternative", "Supplement"};
constexpr std::array<std::string_view, 4> kRelationshipDocs = {
    "The PDF document was created from the source file.",
    "The file was used to derive a visual presentation in the PDF.",
    "An alternative representation of the document.",
    "Additional resources for the document.",
};

CastInfo attach_relationship_info() {
    // The first name seeds the description and the loop adds the rest from index 1; none goes in
    // last.
    CastInfo info = CastInfo::of_value(Value(kRelationshipNames[0]), kRelationshipDocs[0]);
    for (std::size_t i = 1; i < kRelationshipNames.size(); ++i)
        info = cast_info_add(std::move(info), CastInfo::of_value(Value(kRelationshipNames[i]), kRelationshipDocs[i]));
    return cast_info_add(std::move(info), CastInfo::of_kind(ValueKind::None));
}

HintedResult<AttachRelationshipSetting> cast_attach_relationship(Value v) {
    // None becomes a setting with an empty inner optional. That is a value in its own right,
    // distinct from an argument that was not given.
    if (v.is(ValueKind::None)) return AttachRelationshipSetting();
    if (v.is(ValueKind::Str)) {
        for (std::size_t i = 0; i < kRelationshipNames.size(); ++i) {
            if (v.str().view() == kRelationshipNames[i]) return AttachRelationshipSetting(static_cast<AttachRelationship>(i));
        }
    }
    // Reached by an unknown string as well as by a value of another kind, so both get the same
    // list of what is accepted.
    return err(cast_info_error(attach_relationship_info(), v));
}

DataSource attach_source(const PathOrStr& p) {
    // Each alternative of the variant is wrapped as a `DataSource`, so the path field can reuse
    // that type's hash, equality, conversion and debug text.
    return std::visit([](const auto& v) { return DataSource(v); }, p);
}

} // namespace

void property_debug(DebugFormatter& f, const AttachRelationshipSetting& v) {
    if (!v) {
        f.write("None");
        return;
    }
    // This writes the inner optional only. The outer one comes from `debug_option_field`, which is
    // why a given relationship prints as Some(Some(Supplement)).
    f.tuple("Some").entry([&] { f.write(kRelationshipDebug[static_cast<uint8_t>(*v)]); }).finish();
}
void property_hash(Sip13Hasher128& h, const AttachRelationshipSetting& v) {
    // The flag goes in before the value, so none and `Source`, whose byte is 0, do not feed the
    // hasher the same input.
    h.write_bool(v.has_value());
    if (v) {
        h.write_hash128(type_id_of<AttachRelationship>());
        h.write_u8(static_cast<uint8_t>(*v));
    }
}

// Both halves count: "data.csv" written in two folders is the same source but resolves to two
// names, and the name is what the export uses. `field_eq` below compares the same two halves, so
// equal paths hash alike.
static void field_hash(Sip13Hasher128& h, const AttachPath& v) {
    data_source_hash(h, attach_source(v.source));
    h.write_str(v.derived.view());
}
static bool field_eq(const AttachPath& a, const AttachPath& b) {
    return data_source_eq(attach_source(a.source), attach_source(b.source)) && a.derived == b.derived;
}
static Value field_into_value(const AttachPath& v) { return data_source_into_value(attach_source(v.source)); }
template <>
struct FieldInput<AttachPath> {
    // Describes what a call may pass, which is the source alone; the derived name is computed and
    // cannot be given.
    static CastInfo input() { return Cast<PathOrStr>::info(); }
};

static void field_hash(Sip13Hasher128& h, const Bytes& v) { v.hash(h); }
static bool field_eq(const Bytes& a, const Bytes& b) { return a == b; }
static Value field_into_value(const Bytes& v) { return Value(v); }
template <>
struct FieldInput<Bytes> {
    static CastInfo input() { return CastInfo::of_kind(ValueKind::Bytes); }
};

static void field_hash(Sip13Hasher128& h, const AttachRelationshipSetting& v) { property_hash(h, v); }
static bool field_eq(const AttachRelationshipSetting& a, const AttachRelationshipSetting& b) { return a == b; }
static Value field_into_value(const AttachRelationshipSetting& v) {
    return v ? Value(kRelationshipNames[static_cast<uint8_t>(*v)]) : Value::none();
}
template <>
struct FieldInput<AttachRelationshipSetting> {
    static CastInfo input() { return attach_relationship_info(); }
};

// Specialises `FieldStyle` for one settable field, keyed by its member pointer. The default `T()`
// is an empty inner optional, so a field that nobody sets reads as none. `path` and `data` are not
// settable and get no specialisation.
#define GLYVE_ATTACH_FIELD_STYLE(member, id, T)                                                    \
    template <>                                                                                    \
    struct FieldStyle<&PdfAttachElem::Fields::member> {                                            \
        static constexpr bool kEnabled = true;                                                     \
        static constexpr uint8_t kId = id;                                                         \
        static constexpr bool kFolded = false;                                                     \
        static T default_value() { return T(); }                                                   \
    };
// The ids are the fields' positions in the field list, counted from 0 with `path` first.
// `attach_set` stores its styles under the same constants, so a change to the field order has to
// change them too.
GLYVE_ATTACH_FIELD_STYLE(relationship, kAttachRelationshipField, AttachRelationshipSetting)
GLYVE_ATTACH_FIELD_STYLE(mime_type, kAttachMimeTypeField, AttachText)
GLYVE_ATTACH_FIELD_STYLE(description, kAttachDescriptionField, AttachText)
#undef GLYVE_ATTACH_FIELD_STYLE

GLYVE_ELEMENT_IMPL(PdfAttachElem, GLYVE_PDF_ATTACH_FIELDS)

SourceResult<std::optional<AttachRelationshipSetting>> args_named_attach_relationship(Args& args) {
    return args_named_with<AttachRelationshipSetting>(args, "relationship", &cast_attach_relationship);
}

namespace {

std::optional<AttachText> attach_option_text(const OptionStrArg& arg) {
    // Three outcomes: none gives a present but empty text, a string gives that text, and an
    // argument not given gives no value at all. The last leaves the field open for set rules,
    // while `description: none` overrides them.
    if (arg.given == ArgGiven::None) return AttachText();
    if (arg.given == ArgGiven::Value) return AttachText(arg.text);
    return std::nullopt;
}

// The settable fields, in field order; the first error ends it.
SourceResult<PdfAttachElem::Fields> attach_read_named(Args& args, PdfAttachElem::Fields f) {
    // Only the three settable fields are assigned. The path and data of a constructor call pass
    // through untouched, and a set rule can start from empty fields.
    f.relationship = TRY(args_named_attach_relationship(args));
    f.mime_type = attach_option_text(TRY(args_named_option_str(args, "mime-type")));
    f.description = attach_option_text(TRY(args_named_option_str(args, "description")));
    return f;
}

Diagnostics attach_error_at(Span span, std::string message) {
    Diagnostics out;
    out.push_back(SourceDiagnostic::error(span, Str(message)));
    return out;
}

SourceResult<Content> attach_construct(Engine& engine, Args& args) {
    const Span span = args.span;
    Spanned<PathOrStr> path = TRY(args_expect_path(args));
    // Resolution needs the file the path is written in; code made without
    // one has no root to resolve against.
    const std::optional<FileId> current = path.span.file();
    if (!current) return err(hinted_error_at(path.span, file_system_unavailable()));
    // Done even when the call passes bytes, since the embedded name comes from the resolved path.
    // Such a call therefore still fails when its path does not resolve.
    HintedResult<RootedPath> resolved = rooted_path_resolve(path.value, *current);
    if (!resolved) return err(hinted_error_at(path.span, std::move(resolved).error()));
    Str name(resolved.value().path.rootless());

    // Bytes in the arguments win over the file: the world is asked only when there are none.
    // Failures to find or read the file are reported at the path, not at the whole call.
    std::optional<Bytes> data = TRY(args_eat_bytes(args));
    if (!data) {
        Result<FileId, FileError> id = resolved.value().file_id();
        if (!id) return err(attach_error_at(path.span, file_error_display(id.error())));
        BytesResult file = world_file(engine.world, id.value());
        if (!file) return err(attach_error_at(path.span, file_error_display(file.error())));
        data = std::move(file).value();
    }
    PdfAttachElem::Fields f{.path = AttachPath{std::move(path.value), std::move(name)}, .data = std::move(*data)};
    // The named arguments are read last, so a bad path is reported before a bad relationship or
    // text.
    return content_new<PdfAttachElem>(TRY(attach_read_named(args, std::move(f))), span);
}

SourceResult<Styles> attach_set(Engine&, Args& args) {
    PdfAttachElem::Fields f = TRY(attach_read_named(args, PdfAttachElem::Fields{}));
    Styles out;
    // The outer optional tells whether the rule named the field. An explicit none passes this test
    // and is pushed, whereas an omitted field adds no style.
    if (f.relationship) style_push(out, PdfAttachElem::kElement, kAttachRelationshipField, *f.relationship);
    if (f.mime_type) style_push(out, PdfAttachElem::kElement, kAttachMimeTypeField, std::move(*f.mime_type));
    if (f.description) style_push(out, PdfAttachElem::kElement, kAttachDescriptionField, std::move(*f.description));
    return out;
}

void attach_debug(const Content& c, DebugFormatter& f) {
    const PdfAttachElem::Fields& x = content_fields<PdfAttachElem>(c);
    auto s = f.struct_("AttachElem");
    s.field("path", [&] {
        auto d = f.struct_("Derived");
        d.field("source", [&] { data_source_debug(f, attach_source(x.path.source)); });
        d.field("derived", [&] { f.write(repr_string_literal(x.path.derived.view()).view()); });
        d.finish();
    });
    // The content is left out, so the text does not grow with the attached file.
    s.field("data", [&] { f.write("Bytes(..)"); });
    // One lambda serves the relationship and both texts, since `property_debug` is overloaded on
    // the setting's type.
    const auto prop = [&](const auto& v) { property_debug(f, v); };
    debug_option_field(s, f, "relationship", x.relationship, prop);
    debug_option_field(s, f, "mime_type", x.mime_type, prop);
    debug_option_field(s, f, "description", x.description, prop);
    s.finish();
}

constexpr std::string_view kAttachKeywords[] = {"embed"};

const void* attach_capability(CapabilityId id) {
    // The marker's address only means yes; any other capability gets null.
    return id == capability_id<Locatable>() ? &kCapabilityMarker : nullptr;
}

} // namespace

// `constinit` requires the descriptor to be initialised at compile time, so code that runs during
// static initialisation can already use it.
constinit const Element PdfAttachElem::kElement = element_descriptor<PdfAttachElem>({
    .name = "attach",
    .title = "Attach",
    .docs = "A file that will be attached to the output PDF.\n\n"
            "This can be used to distribute additional files associated with the PDF within it. PDF "
            "readers will display the files in a file listing.\n\n"
            "Some international standards use this mechanism to attach machine-readable data (e.g., "
            "ZUGFeRD/Factur-X for invoices) that mirrors the visual content of the PDF.\n\n"
            "# Example\n"
            "```\n"
            "#pdf.attach(\n"
            "  \"experiment.csv\",\n"
            "  relationship: \"supplement\",\n"
            "  mime-type: \"text/csv\",\n"
            "  description: \"Raw Oxygen readings from the Arctic experiment\",\n"
            ")\n"
            "```\n\n"
            "# Notes\n"
            "- This element is ignored if exporting to a format other than PDF.\n"
            "- File attachments are not currently supported for PDF/A-2, even if the attached file "
            "conforms to PDF/A-1 or PDF/A-2.",
    .definition_path = __FILE__,
    .type_name = "AttachElem",
    .keywords = kAttachKeywords,
    .construct = &attach_construct,
    .set = &attach_set,
    .capability = &attach_capability,
    .debug = &attach_debug,
});

} // namespace glyve
