#include "glyve-library/src/foundations/raw_elem.hpp"

#include <mutex>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"

namespace glyve {

// ---------------------------------------------------------------------------
// The `syntaxes` pair

void RawSyntaxes::append(const RawSyntaxes& later) {
    if (later.sources.empty() && later.syntaxes.empty()) return;
    if (sources.empty() && syntaxes.empty()) {
        *this = later;
        return;
    }
    sources.reserve(sources.size() + later.sources.size());
    for (const DataSource& s : later.sources) sources.push_back(s);
    syntaxes.reserve(syntaxes.size() + later.syntaxes.size());
    for (const RawSyntaxPtr& s : later.syntaxes) syntaxes.push_back(s);
}

namespace {

// A source's kind, then its bytes' hash or its path.
void source_hash(Sip13Hasher128& h, const DataSource& source) {
    h.write_u64(source.index());
    if (const auto* path = std::get_if<RootedPath>(&source)) path->hash(h);
    else if (const auto* text = std::get_if<Str>(&source)) h.write_str(text->view());
    else h.write_hash128(std::get<Bytes>(source).hash128());
}

bool source_eq(const DataSource& a, const DataSource& b) {
    if (a.index() != b.index()) return false;
    if (const auto* path = std::get_if<RootedPath>(&a)) return *path == std::get<RootedPath>(b);
    if (const auto* text = std::get_if<Str>(&a)) return *text == std::get<Str>(b);
    const Bytes& x = std::get<Bytes>(a);
    const Bytes& y = std::get<Bytes>(b);
    return x.same_body(y) || x.hash128() == y.hash128();
}

} // namespace

void property_hash(Sip13Hasher128& h, const RawSyntaxes& v) {
    h.write_len(v.sources.size());
    for (const DataSource& s : v.sources) source_hash(h, s);
    h.write_len(v.syntaxes.size());
    for (const RawSyntaxPtr& s : v.syntaxes) h.write_hash128(s->hash128());
}

void property_debug(DebugFormatter& f, const RawSyntaxes& v) {
    f.write("Derived { source: [");
    for (std::size_t i = 0; i < v.sources.size(); ++i) {
        if (i) f.write(", ");
        const DataSource& s = v.sources[i];
        if (const auto* path = std::get_if<RootedPath>(&s)) f.write_quoted(path->path.text());
        else if (const auto* text = std::get_if<Str>(&s)) f.write_quoted(text->view());
        else f.write("Bytes(..)");
    }
    f.write("], derived: [");
    for (std::size_t i = 0; i < v.syntaxes.size(); ++i) f.write(i ? ", RawSyntax(..)" : "RawSyntax(..)");
    f.write("] }");
}

const RawSyntaxes& raw_syntaxes_default() {
    static const RawSyntaxes* empty = new RawSyntaxes();
    return *empty;
}

Value raw_sources_into_value(const RawSyntaxes& v) {
    Array items;
    items.reserve(v.sources.size());
    for (const DataSource& s : v.sources) {
        if (const auto* path = std::get_if<RootedPath>(&s)) items.push_back(Value(Str(path->path.text())));
        else if (const auto* text = std::get_if<Str>(&s)) items.push_back(Value(*text));
        else items.push_back(Value(std::get<Bytes>(s)));
    }
    return Value::from_array(std::move(items));
}

// ---------------------------------------------------------------------------
// Field traits of the fields defined here

inline void field_hash(Sip13Hasher128& h, HAlignment v) { h.write_u8(static_cast<uint8_t>(v)); }
inline bool field_eq(HAlignment a, HAlignment b) { return a == b; }
inline Value field_into_value(HAlignment v) { return alignment_into_value(Alignment::h(v)); }
template <>
struct FieldInput<HAlignment> {
    static CastInfo input() { return CastInfo::of_type(kAlignmentType); }
};

inline void field_hash(Sip13Hasher128& h, const RawSyntaxes& v) { property_hash(h, v); }
inline bool field_eq(const RawSyntaxes& a, const RawSyntaxes& b) {
    if (a.sources.size() != b.sources.size() || a.syntaxes.size() != b.syntaxes.size()) return false;
    for (std::size_t i = 0; i < a.sources.size(); ++i) {
        if (!source_eq(a.sources[i], b.sources[i])) return false;
    }
    for (std::size_t i = 0; i < a.syntaxes.size(); ++i) {
        const RawSyntaxPtr& x = a.syntaxes[i];
        const RawSyntaxPtr& y = b.syntaxes[i];
        if (x.get() != y.get() && x->hash128() != y->hash128()) return false;
    }
    return true;
}
inline Value field_into_value(const RawSyntaxes& v) { return raw_sources_into_value(v); }
template <>
struct FieldInput<RawSyntaxes> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_type(kPathType), CastInfo::of_kind(ValueKind::Str),
                                CastInfo::of_kind(ValueKind::Bytes), CastInfo::of_kind(ValueKind::Array)});
    }
};

// A tag reads as a string, none as none.
inline Value field_into_value(const RawLang& v) { return v ? Value(*v) : Value::none(); }

RawSyntaxes raw_syntaxes_from_styles(const StyleChain& styles) {
    return style_get_folded<RawSyntaxes>(styles, RawElem::kElement, kRawSyntaxesField, raw_syntaxes_default());
}

RawSyntaxes raw_syntaxes_in(const Content& raw, const StyleChain& styles) {
    RawSyntaxes out = raw_syntaxes_from_styles(styles);
    if (const std::optional<RawSyntaxes>& own = content_fields<RawElem>(raw).syntaxes) out.append(*own);
    return out;
}

// `syntaxes` reads through the fold, not the innermost setting, and
// filling it in stores the chain's fold only when the element gives none.
namespace detail {
template <>
struct FieldOps<RawElem, std::optional<RawSyntaxes>, &RawElem::Fields::syntaxes> {
    static const std::optional<RawSyntaxes>& of(const Content& c) { return content_fields<RawElem>(c).syntaxes; }
    static bool has(const Content& c) { return of(c).has_value(); }
    static std::optional<Value> get(const Content& c) {
        if (!of(c)) return std::nullopt;
        return raw_sources_into_value(*of(c));
    }
    static std::optional<Value> get_with_styles(const Content& c, const StyleChain& styles) {
        return raw_sources_into_value(raw_syntaxes_in(c, styles));
    }
    static std::optional<Value> get_from_styles(const StyleChain& styles) {
        return raw_sources_into_value(raw_syntaxes_from_styles(styles));
    }
    static void materialize(Content& c, const StyleChain& styles) {
        if (has(c)) return;
        content_fields_mut<RawElem>(c).syntaxes = raw_syntaxes_from_styles(styles);
    }
    static bool eq(const Content& a, const Content& b) { return field_eq(of(a), of(b)); }
    static CastInfo input() { return FieldInput<RawSyntaxes>::input(); }
};
} // namespace detail

GLYVE_ELEMENT_IMPL(RawElem, GLYVE_RAW_FIELDS)
GLYVE_ELEMENT_IMPL(RawLine, GLYVE_RAW_LINE_FIELDS)

namespace {

SourceResult<Content> raw_line_construct(Engine&, Args& args) {
    const int64_t number = TRY(args_expect<int64_t>(args, "number"));
    const int64_t count = TRY(args_expect<int64_t>(args, "count"));
    Str text = TRY(args_expect<Str>(args, "text"));
    Content body = TRY(args_expect_content(args, "body"));
    return content_new<RawLine>({number, count, std::move(text), std::move(body)});
}

void raw_line_plain_text(const Content& elem, Str& out) { out += content_fields<RawLine>(elem).text.view(); }
constexpr PlainTextSource kRawLinePlainText{&raw_line_plain_text};

const void* raw_line_capability(CapabilityId id) {
    if (id == capability_id<PlainTextSource>()) return &kRawLinePlainText;
    return nullptr;
}

Scope raw_scope() {
    Scope scope;
    scope_define(scope, "line", Value(Func::element(RawLine::kElement)));
    return scope;
}

} // namespace

constinit const Element RawLine::kElement = element_descriptor<RawLine>({
    .name = "line",
    .title = "Raw Text / Code Line",
    .docs = "A highlighted line of raw text.",
    .definition_path = __FILE__,
    .type_name = "RawLine",
    .construct = &raw_line_construct,
    .capability = &raw_line_capability,
});

Content raw_line_new(int64_t number, int64_t count, Str text, Content body, Span span) {
    Content c = content_new<RawLine>({number, count, std::move(text), std::move(body)});
    c.set_span(span);
    return c;
}

constinit const Element RawElem::kElement = element_descriptor<RawElem>({
    .name = "raw",
    .title = "Raw Text / Code",
    .docs = "Raw text with optional syntax highlighting.",
    .definition_path = __FILE__,
    .type_name = "RawElem",
    .scope = &raw_scope,
});

bool raw_block_in(const Content& raw, const StyleChain& styles) {
    if (const std::optional<bool>& own = content_fields<RawElem>(raw).block) return *own;
    return style_get<bool>(styles, RawElem::kElement, kRawBlockField, false);
}

const RawSyntax* RawSyntaxLookup::find(std::string_view tag) {
    if (!syntaxes_) syntaxes_ = raw_syntaxes_in(raw_, styles_);
    for (const RawSyntaxPtr& syntax : syntaxes_->syntaxes) {
        if (syntax->knows_language(tag)) return syntax.get();
    }
    return nullptr;
}

} // namespace glyve
