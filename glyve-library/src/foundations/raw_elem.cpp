/*
 * Implements the raw element and its line element: how their field values hash, compare, print and
 * read back, and how unset fields resolve against the style chain. The field traits feed the
 * element macros, and the two descriptors tie those to construction, capabilities and scope.
 * Construction, set rules, synthesis and show-set styles go through one shared table, g_raw_hooks,
 * which starts null and is looked up on each call, so raw_hooks_install has to run before they do
 * real work. Settings take the element's own value first, except `syntaxes`, which adds up along
 * the chain.
 */
#include "glyve-library/src/foundations/raw_elem.hpp"

#include <atomic>
#include <mutex>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/layout/terms.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"

namespace glyve {

// ---------------------------------------------------------------------------
// The `syntaxes` pair

void RawSyntaxes::append(const RawSyntaxes& later) {
    // Appending nothing leaves this pair's lists untouched, and an empty pair simply takes over a
    // copy of `later`. The element-by-element path below runs only when both sides hold something.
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


// Each list is preceded by its length, so items cannot shift between lists or into what is hashed
// next without changing the input. Definitions enter by their own hash, not by address, which
// keeps the result the same when a definition is loaded twice.
void property_hash(Sip13Hasher128& h, const RawSyntaxes& v) {
    h.write_len(v.sources.size());
    for (const DataSource& s : v.sources) data_source_hash(h, s);
    h.write_len(v.syntaxes.size());
    for (const RawSyntaxPtr& s : v.syntaxes) h.write_hash128(s->hash128());
}

void property_debug(DebugFormatter& f, const RawSyntaxes& v) {
    f.write("Derived { source: [");
    for (std::size_t i = 0; i < v.sources.size(); ++i) {
        if (i) f.write(", ");
        data_source_debug(f, v.sources[i]);
    }
    f.write("], derived: [");
    // Definitions are opaque, so only their number shows: two of them print as "RawSyntax(..),
    // RawSyntax(..)".
    for (std::size_t i = 0; i < v.syntaxes.size(); ++i) f.write(i ? ", RawSyntax(..)" : "RawSyntax(..)");
    f.write("] }");
}

const RawSyntaxes& raw_syntaxes_default() {
    // Allocated once and never freed, so the returned reference stays valid even while static
    // objects are being destroyed at exit.
    static const RawSyntaxes* empty = new RawSyntaxes();
    return *empty;
}

Value raw_sources_into_value(const RawSyntaxes& v) {
    Array items;
    items.reserve(v.sources.size());
    for (const DataSource& s : v.sources) items.push_back(data_source_into_value(s));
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
// Compares item by item in order, since order decides which definition is found first: [a, b] and
// [b, a] differ. Sizes are checked first because the loops index both sides with one counter.
inline bool field_eq(const RawSyntaxes& a, const RawSyntaxes& b) {
    if (a.sources.size() != b.sources.size() || a.syntaxes.size() != b.syntaxes.size()) return false;
    for (std::size_t i = 0; i < a.sources.size(); ++i) {
        if (!data_source_eq(a.sources[i], b.sources[i])) return false;
    }
    for (std::size_t i = 0; i < a.syntaxes.size(); ++i) {
        const RawSyntaxPtr& x = a.syntaxes[i];
        const RawSyntaxPtr& y = b.syntaxes[i];
        // The same object is equal without asking for its hash; two separately loaded definitions
        // are equal when their hashes agree.
        if (x.get() != y.get() && x->hash128() != y->hash128()) return false;
    }
    return true;
}
inline Value field_into_value(const RawSyntaxes& v) { return raw_sources_into_value(v); }
template <>
struct FieldInput<RawSyntaxes> {
    // Input is wider than what reads back: a lone path, string or bytes is listed beside an array,
    // while field_into_value gives an array even for one source.
    static CastInfo input() {
        return cast_info_union({CastInfo::of_type(kPathType), CastInfo::of_kind(ValueKind::Str),
                                CastInfo::of_kind(ValueKind::Bytes), CastInfo::of_kind(ValueKind::Array)});
    }
};

// `text`: equal and hashed by its text alone, whatever its form.
Str raw_content_text(const RawContent& content) {
    // Line feeds go between lines only, so lines "a" and "b" give "a\nb" with no trailing feed,
    // and an empty list of lines gives the empty string. Equality, hashing, field access and plain
    // text all go through this function, so a change here reaches all of them.
    if (!content.is_lines()) return content.text_only();
    Str out;
    for (std::size_t i = 0; i < content.lines().size(); ++i) {
        if (i) out += "\n";
        out += content.lines()[i].text.view();
    }
    return out;
}
inline void field_hash(Sip13Hasher128& h, const RawContent& v) { h.write_str(raw_content_text(v).view()); }
inline bool field_eq(const RawContent& a, const RawContent& b) { return raw_content_text(a) == raw_content_text(b); }
inline Value field_into_value(const RawContent& v) { return Value(raw_content_text(v)); }
template <>
struct FieldInput<RawContent> {
    static CastInfo input() { return CastInfo::of_kind(ValueKind::Str); }
};

// `theme`, `tab-size` and `lines`.

void property_debug(DebugFormatter& f, const RawThemeSetting& v) {
    // Auto and None return from the switch; only Source reaches the code below, which dereferences
    // `source`. A setting of kind Source must therefore hold both a source and a theme, as hashing
    // and equality use the two without a check.
    switch (v.kind) {
    case RawThemeSetting::Kind::Auto: f.write("Auto"); return;
    case RawThemeSetting::Kind::None: f.write("Custom(None)"); return;
    case RawThemeSetting::Kind::Source: break;
    }
    f.write("Custom(Some(Derived { source: ");
    data_source_debug(f, *v.source);
    f.write(", derived: RawTheme(..) }))");
}
void property_hash(Sip13Hasher128& h, const RawThemeSetting& v) {
    // The kind goes in first so that Auto and None hash differently although neither has anything
    // more to add.
    h.write_u8(static_cast<uint8_t>(v.kind));
    if (v.kind != RawThemeSetting::Kind::Source) return;
    data_source_hash(h, *v.source);
    h.write_hash128(v.theme->hash128());
}
void property_debug(DebugFormatter& f, const RawTabSize& v) { f.write(std::to_string(v.value)); }
void property_hash(Sip13Hasher128& h, const RawTabSize& v) { h.write_len(v.value); }

inline void field_hash(Sip13Hasher128& h, const RawThemeSetting& v) { property_hash(h, v); }
inline bool field_eq(const RawThemeSetting& a, const RawThemeSetting& b) {
    if (a.kind != b.kind) return false;
    if (a.kind != RawThemeSetting::Kind::Source) return true;
    return data_source_eq(*a.source, *b.source) && (a.theme.get() == b.theme.get() || a.theme->hash128() == b.theme->hash128());
}
inline Value field_into_value(const RawThemeSetting& v) {
    switch (v.kind) {
    case RawThemeSetting::Kind::Auto: return Value::auto_();
    case RawThemeSetting::Kind::None: return Value::none();
    case RawThemeSetting::Kind::Source: break;
    }
    return data_source_into_value(*v.source);
}
template <>
struct FieldInput<RawThemeSetting> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_type(kPathType), CastInfo::of_kind(ValueKind::Str),
                                CastInfo::of_kind(ValueKind::Bytes), CastInfo::of_kind(ValueKind::None),
                                CastInfo::of_kind(ValueKind::Auto)});
    }
};

inline void field_hash(Sip13Hasher128& h, const RawTabSize& v) { property_hash(h, v); }
inline bool field_eq(const RawTabSize& a, const RawTabSize& b) { return a == b; }
// Beyond the integers the number reads as a float.
inline Value field_into_value(const RawTabSize& v) {
    // Casting a larger value to int64_t would not keep it: 2^63 is one past INT64_MAX and so reads
    // as the float 9223372036854775808.0, while 4 reads as the integer 4.
    if (v.value > static_cast<std::size_t>(INT64_MAX)) return Value::float64(static_cast<double>(v.value));
    return Value::integer(static_cast<int64_t>(v.value));
}
template <>
struct FieldInput<RawTabSize> {
    static CastInfo input() { return CastInfo::of_kind(ValueKind::Int); }
};

// The lines take no part in equality and hashing: they follow from the rest.
inline void field_hash(Sip13Hasher128&, const std::optional<RawLines>&) {}
inline bool field_eq(const std::optional<RawLines>&, const std::optional<RawLines>&) { return true; }
inline Value field_into_value(const RawLines& v) {
    Array items;
    items.reserve(v.lines.size());
    for (const Content& c : v.lines) items.push_back(Value(c));
    return Value::from_array(std::move(items));
}
template <>
struct FieldInput<RawLines> {
    static CastInfo input() { return CastInfo::of_kind(ValueKind::Array); }
};

const RawThemeSetting& raw_default_theme_setting() {
    static const RawThemeSetting* v = new RawThemeSetting();
    return *v;
}

// These specializations give theme, tab_size, block, lang and align their style field number and
// the value used when nothing sets them. The defaults for theme, tab size and block are repeated
// in raw_theme_in, raw_tab_size_in and raw_block_in below, so both places have to change together.
template <>
struct FieldStyle<&RawElem::Fields::theme> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kRawThemeField;
    static constexpr bool kFolded = false;
    static RawThemeSetting default_value() { return raw_default_theme_setting(); }
};
template <>
struct FieldStyle<&RawElem::Fields::tab_size> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kRawTabSizeField;
    static constexpr bool kFolded = false;
    static RawTabSize default_value() { return RawTabSize{}; }
};
template <>
struct FieldStyle<&RawElem::Fields::block> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kRawBlockField;
    static constexpr bool kFolded = false;
    static bool default_value() { return false; }
};
template <>
struct FieldStyle<&RawElem::Fields::lang> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kRawLangField;
    static constexpr bool kFolded = false;
    static RawLang default_value() { return RawLang(); }
};
template <>
struct FieldStyle<&RawElem::Fields::align> {
    static constexpr bool kEnabled = true;
    static constexpr uint8_t kId = kRawAlignField;
    static constexpr bool kFolded = false;
    static HAlignment default_value() { return HAlignment::Start; }
};

// A tag reads as a string, none as none.
inline Value field_into_value(const RawLang& v) { return v ? Value(*v) : Value::none(); }

RawSyntaxes raw_syntaxes_from_styles(const StyleChain& styles) {
    return style_get_folded<RawSyntaxes>(styles, RawElem::kElement, kRawSyntaxesField, raw_syntaxes_default());
}

// The chain's items come first and the element's own are added last: an outer set rule with [a],
// an inner one with [b] and an element with [c] give [a, b, c].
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
        // An unset field yields no value at all, which differs from a field set to an empty list;
        // that one yields an empty array.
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

// Stands after the field traits and the FieldOps specialization above, because C++ requires an
// explicit specialization to be declared before the first use that would instantiate the template.
GLYVE_ELEMENT_IMPL(RawElem, GLYVE_RAW_FIELDS)
GLYVE_ELEMENT_IMPL(RawLine, GLYVE_RAW_LINE_FIELDS)

namespace {

// Readers load with acquire and the installer stores with release, so a thread that sees the
// pointer also sees the table contents written before it was installed.
std::atomic<const RawHooks*> g_raw_hooks{nullptr};

// Without hooks, construction is the one operation here that reports an error; set, synthesize and
// show-set then succeed with an empty result.
SourceResult<Content> raw_construct(Engine& engine, Args& args) {
    if (const RawHooks* hooks = g_raw_hooks.load(std::memory_order_acquire)) return hooks->construct(engine, args);
    return element_construct_pending(RawElem::kElement, args);
}
SourceResult<Styles> raw_set(Engine& engine, Args& args) {
    if (const RawHooks* hooks = g_raw_hooks.load(std::memory_order_acquire)) return hooks->set(engine, args);
    return Styles();
}
SourceResult<std::monostate> raw_synthesize(Content& elem, Engine& engine, StyleChain styles) {
    if (const RawHooks* hooks = g_raw_hooks.load(std::memory_order_acquire))
        return hooks->synthesize(elem, engine, styles);
    return std::monostate{};
}
Styles raw_show_set(const Content& elem, StyleChain styles) {
    // Only show_set may be left null in an installed table. The other three entries are called
    // without a check, so a table has to fill them.
    if (const RawHooks* hooks = g_raw_hooks.load(std::memory_order_acquire); hooks && hooks->show_set)
        return hooks->show_set(elem, styles);
    return Styles();
}
std::string_view raw_local_name(const Lang& lang, std::optional<Region> region) {
    return local_name_lookup(lang, region, "raw");
}

void raw_plain_text(const Content& elem, Str& out) { out += raw_content_text(content_fields<RawElem>(elem).text).view(); }

constinit const Synthesize kRawSynthesize{&raw_synthesize};
constinit const ShowSet kRawShowSet{&raw_show_set};
constinit const PlainTextSource kRawPlainText{&raw_plain_text};

// The result is untyped and callers cast it to the type that belongs to the id, as
// content_plain_text_into does with PlainTextSource. Each id must therefore be paired with an
// object of exactly that type.
const void* raw_capability(CapabilityId id) {
    if (id == capability_id<Synthesize>()) return &kRawSynthesize;
    if (id == capability_id<ShowSet>()) return &kRawShowSet;
    if (id == capability_id<PlainTextSource>()) return &kRawPlainText;
    // These three carry no operations here; the shared marker's non-null address is the whole
    // answer.
    if (id == capability_id<Locatable>() || id == capability_id<Tagged>() || id == capability_id<Figurable>()) {
        return &kCapabilityMarker;
    }
    return nullptr;
}

// Arguments are taken in the order number, count, text, body, and TRY returns the first failure,
// so later ones are then not looked at. The braces below follow the field order of
// GLYVE_RAW_LINE_FIELDS.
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

// Puts the line element into raw's scope under "line", which is how markup reaches it as raw.line.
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

// Builds a line directly from values, without the argument parsing of raw_line_construct, and
// attaches the span afterwards because it is not a field.
Content raw_line_new(int64_t number, int64_t count, Str text, Content body, Span span) {
    Content c = content_new<RawLine>({number, count, std::move(text), std::move(body)});
    c.set_span(span);
    return c;
}

// The descriptor is a compile-time constant, so it points to the fixed wrappers above rather than
// to the hooks, which become known only at run time.
constinit const Element RawElem::kElement = element_descriptor<RawElem>({
    .name = "raw",
    .title = "Raw Text / Code",
    .docs = "Raw text with optional syntax highlighting.",
    .definition_path = __FILE__,
    .type_name = "RawElem",
    .construct = &raw_construct,
    .set = &raw_set,
    .local_name = &raw_local_name,
    .scope = &raw_scope,
    .capability = &raw_capability,
});

// Only the pointer is stored, so the table must stay alive and unchanged for as long as raw
// elements are used. Storing null brings back the behavior without hooks.
void raw_hooks_install(const RawHooks* hooks) noexcept { g_raw_hooks.store(hooks, std::memory_order_release); }

RawThemeSetting raw_theme_in(const Content& raw, const StyleChain& styles) {
    // An explicit none is a present setting of kind None, so it is returned here and hides a theme
    // set in the chain; only an unset field falls through.
    if (const std::optional<RawThemeSetting>& own = content_fields<RawElem>(raw).theme) return *own;
    return style_get<RawThemeSetting>(styles, RawElem::kElement, kRawThemeField, raw_default_theme_setting());
}

std::size_t raw_tab_size_in(const Content& raw, const StyleChain& styles) {
    // With 4 on the element and 8 in the chain the result is 4; with neither it is 2.
    if (const std::optional<RawTabSize>& own = content_fields<RawElem>(raw).tab_size) return own->value;
    return style_get<RawTabSize>(styles, RawElem::kElement, kRawTabSizeField, RawTabSize{}).value;
}

bool raw_block_in(const Content& raw, const StyleChain& styles) {
    // Tests whether the field is set, not whether it is true, so an element's own false wins over
    // a true in the chain.
    if (const std::optional<bool>& own = content_fields<RawElem>(raw).block) return *own;
    return style_get<bool>(styles, RawElem::kElement, kRawBlockField, false);
}

// Collects the settings without folding them, so a lookup that is never asked costs no merged
// list. Links run from inner to outer and each link's entries from last to first, which leaves
// levels_ innermost first; the countdown also handles a link with no entries.
RawSyntaxLookup::RawSyntaxLookup(const Content& raw, const StyleChain& styles) : own_(content_fields<RawElem>(raw).syntaxes) {
    for (const StyleChain* link = &styles; link; link = link->outer) {
        for (std::size_t i = link->len; i-- > 0;) {
            const Style& style = link->entries[i].style;
            if (style.kind() != StyleKind::Property) continue;
            const Property& p = style.property();
            // A property belongs to this field only when both the element's address and the field
            // number match, since field numbers repeat between elements.
            if (p.element != &RawElem::kElement || p.field_id != kRawSyntaxesField) continue;
            if (const RawSyntaxes* v = p.value.get_if<RawSyntaxes>()) levels_.push_back(*v);
        }
    }
}

// The first call folds and later calls reuse the result, so this changes the object and concurrent
// calls need outside locking. The returned pointer is borrowed from the list held in syntaxes_.
const RawSyntax* RawSyntaxLookup::find(std::string_view tag) {
    if (!syntaxes_) {
        RawSyntaxes all;
        // Walks levels_ backwards to put the outermost setting first: levels_ of [b] then [a],
        // with own [c], becomes [a, b, c]. Even an empty result fills syntaxes_, so the fold is
        // not repeated.
        for (std::size_t i = levels_.size(); i-- > 0;) all.append(levels_[i]);
        if (own_) all.append(*own_);
        syntaxes_ = std::move(all);
        levels_.clear();
    }
    for (const RawSyntaxPtr& syntax : syntaxes_->syntaxes) {
        // The first definition that knows the tag wins, so if a and c both know it, a from the
        // outer rule is returned.
        if (syntax->knows_language(tag)) return syntax.get();
    }
    return nullptr;
}

} // namespace glyve
