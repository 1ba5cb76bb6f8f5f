/*
 * Reads the arguments of a raw call or set rule, then highlights the element's text into lines
 * once its styles are known. The constructor and the set rule share `raw_read_args`, so both load
 * and parse syntaxes and themes at that point; one puts the results into element fields, the other
 * into style properties. Parsing goes through two caches whose errors name no source, and the
 * caller ties an error to its own load afterwards. Synthesis later reads the theme and tab size
 * through the style chain and writes the finished lines back into the element. A hook table
 * connects these functions to the raw element.
 */
#include "glyve-library/src/text/raw/raw.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/lang.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/text/font/family.hpp"
#include "glyve-library/src/text/font/features.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/data_error.hpp"
#include "glyve-library/src/foundations/limits.hpp"
#include "glyve-library/src/foundations/raw_elem.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/text/raw/builtin.hpp"
#include "glyve-library/src/text/raw/highlight.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

// Style values of the alignment field (the optional language's are shared).
void property_debug(DebugFormatter& f, HAlignment v) { f.write(halignment_name(v)); }
void property_hash(Sip13Hasher128& h, HAlignment v) { h.write_u8(static_cast<uint8_t>(v)); }

namespace {

// The concrete class behind the themes parsed here. `raw_synthesize` casts back to it with no
// check at run time, so the theme in a setting of kind Source has to be one of these.
class LoadedTheme final : public RawTheme {
public:
    // The hash is that of the bytes the theme was parsed from, not of the parsed result, so equal
    // files give themes with equal hashes.
    LoadedTheme(Hash128 hash, hl::Theme theme) : hash_(hash), theme_(std::move(theme)) {}
    Hash128 hash128() const noexcept override { return hash_; }
    const hl::Theme& theme() const { return theme_; }

private:
    Hash128 hash_;
    hl::Theme theme_;
};

class LoadedSyntax final : public RawSyntax {
public:
    LoadedSyntax(Hash128 hash, hl::SyntaxSetPtr set) : hash_(hash), set_(std::move(set)) {}
    Hash128 hash128() const noexcept override { return hash_; }
    bool knows_language(std::string_view tag) const override { return set_->find_by_token(tag).has_value(); }
    const hl::SyntaxSetPtr& set() const { return set_; }

private:
    Hash128 hash_;
    hl::SyntaxSetPtr set_;
};

// A parse failure is cached as it is and tied to each load's record after.
template <class T>
using Parsed = Result<IntrusivePtr<const T>, LoadError>;

// Two files with the same bytes get the same key and share one entry, which is why a cached error
// can't name the file it came from.
Hash128 raw_bytes_key(const Bytes& bytes) {
    Sip13Hasher128 h;
    h.write_hash128(bytes.hash128());
    return h.finish128();
}

Parsed<RawTheme> raw_theme_parse(const Bytes& bytes) {
    // Built on first use and never destroyed, so its lifetime doesn't depend on the order in which
    // statics are torn down at exit.
    static auto* cache = new memo::Cache<Parsed<RawTheme>>("raw_theme_load");
    return memo::memoized(*cache, raw_bytes_key(bytes), memo::Handles{}, [&](const memo::Handles&) -> Parsed<RawTheme> {
        const auto data = bytes.data();
        auto theme = hl::theme_from_plist(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
        // The theme parser reports a message without a place, so the position stays empty.
        if (!theme) return err(LoadError{{}, "failed to parse theme (" + theme.error() + ")"});
        return IntrusivePtr<const RawTheme>(make_counted<LoadedTheme>(bytes.hash128(), std::move(theme).value()));
    });
}

Parsed<RawSyntax> raw_syntax_parse(const Bytes& bytes) {
    static auto* cache = new memo::Cache<Parsed<RawSyntax>>("raw_syntaxes_load");
    return memo::memoized(*cache, raw_bytes_key(bytes), memo::Handles{}, [&](const memo::Handles&) -> Parsed<RawSyntax> {
        auto text = bytes.text();
        if (!text) return err(utf8_load_error_of(text.error()));
        // The view points into `text`, which has to stay alive until the set is loaded.
        const std::string_view texts[] = {text.value()};
        auto set = hl::syntax_set_load(texts);
        if (!set) {
            const hl::LoadFailure& f = set.error();
            DataPosition at;
            if (f.line >= 0 && f.column >= 0) {
                const DataLineCol line_col{static_cast<std::size_t>(f.line) + 1, static_cast<std::size_t>(f.column) + 1};
                at = line_col;
                if (f.offset >= 0) {
                    const auto offset = static_cast<std::size_t>(f.offset);
                    at = DataRangeLineCol{{offset, offset}, line_col};
                }
            }
            return err(LoadError{at, "failed to parse syntax (" + f.message + ")"});
        }
        return IntrusivePtr<const RawSyntax>(make_counted<LoadedSyntax>(bytes.hash128(), std::move(set).value()));
    });
}

Diagnostics raw_load_error(const LoadedSource& loaded, const LoadError& f) {
    return diagnostics_from_one(load_error_diagnostic(loaded, f));
}

// A failed load is reported at the argument's span, a failed parse through the record of the load.
// The setting keeps the source next to the parsed theme.
SourceResult<RawThemeSetting> raw_theme_load(const DataSource& source, Span span, Engine& engine) {
    HintedResult<LoadedSource> loaded = datasource_load(source, span, engine.world);
    if (!loaded) return err(hinted_error_at(span, std::move(loaded).error()));
    Parsed<RawTheme> theme = raw_theme_parse(loaded.value().data);
    if (!theme) return err(raw_load_error(loaded.value(), theme.error()));
    return RawThemeSetting{RawThemeSetting::Kind::Source, source, std::move(theme).value()};
}

// Keeps the order of the sources, so `syntaxes[i]` was parsed from `sources[i]`. The first source
// that fails to parse ends the loop with its error, and an empty list gives an empty result.
SourceResult<RawSyntaxes> raw_syntaxes_derive(CowVec<DataSource> sources, Span span, Engine& engine) {
    HintedResult<std::vector<LoadedSource>> loaded =
        data_source_load(std::span<const DataSource>(sources.data(), sources.size()), span, engine.world);
    if (!loaded) return err(hinted_error_at(span, std::move(loaded).error()));
    RawSyntaxes out;
    for (const LoadedSource& one : loaded.value()) {
        Parsed<RawSyntax> syntax = raw_syntax_parse(one.data);
        if (!syntax) return err(raw_load_error(one, syntax.error()));
        out.syntaxes.push_back(std::move(syntax).value());
    }
    // Moved only at the end because the load above views this vector through a span.
    out.sources = std::move(sources);
    return out;
}

// A single value becomes a list of one and an empty array an empty list. The first item that can't
// be cast fails the whole argument.
HintedResult<CowVec<DataSource>> raw_cast_sources(Value v) {
    CowVec<DataSource> out;
    if (v.is(ValueKind::Array)) {
        for (const Value& item : v.array()) out.push_back(TRY(data_source_cast(item)));
        return out;
    }
    out.push_back(TRY(data_source_cast(std::move(v))));
    return out;
}

// Absent, auto, none or a source.
struct ThemeArg {
    RawThemeSetting::Kind kind = RawThemeSetting::Kind::Auto;
    // Set exactly when `kind` is Source; `raw_read_args` dereferences it in that case without a
    // further test.
    std::optional<DataSource> source;
};

HintedResult<ThemeArg> raw_cast_theme(Value v) {
    if (v.is(ValueKind::Auto)) return ThemeArg{};
    if (v.is(ValueKind::None)) return ThemeArg{RawThemeSetting::Kind::None, std::nullopt};
    // Passed as a copy, not moved, since the error below still needs the value.
    if (HintedResult<DataSource> source = data_source_cast(v))
        return ThemeArg{RawThemeSetting::Kind::Source, std::move(source).value()};
    // Replaces the error of the source cast with one that also lists none and auto as accepted.
    return err(cast_info_error(cast_info_union({CastInfo::of_type(kPathType), CastInfo::of_kind(ValueKind::Str),
                                                CastInfo::of_kind(ValueKind::Bytes), CastInfo::of_kind(ValueKind::None),
                                                CastInfo::of_kind(ValueKind::Auto)}),
                               v));
}

// An explicit none is a value of its own, not a missing argument: it is stored, and in a set rule
// it overrides a language set further out.
HintedResult<RawLang> raw_cast_lang(Value v) {
    if (v.is(ValueKind::None)) return RawLang();
    return RawLang(TRY(Cast<Str>::from_value(std::move(v))));
}

// The limit is inclusive: 256 passes and 257 is an error.
HintedResult<RawTabSize> raw_cast_tab_size(Value v) {
    const std::size_t n = TRY(usize_from_value(std::move(v)));
    if (n > kRawMaxTabSize) return err(hinted_from_message(Str("tab size must be at most 256")));
    return RawTabSize{n};
}

// An empty optional means that the argument was not given, which is different from an explicit
// auto or none.
struct RawArgs {
    std::optional<bool> block;
    std::optional<RawLang> lang;
    std::optional<HAlignment> align;
    std::optional<RawSyntaxes> syntaxes;
    std::optional<RawThemeSetting> theme;
    std::optional<RawTabSize> tab_size;
};

// The order of the reads decides which error is reported when several arguments are bad: a wrong
// `align` hides a theme that can't be loaded.
SourceResult<RawArgs> raw_read_args(Engine& engine, Args& args) {
    RawArgs out;
    out.block = TRY(args_named_bool(args, "block"));
    out.lang = TRY(args_named_with<RawLang>(args, "lang", &raw_cast_lang));
    out.align = TRY(args_named<HAlignment>(args, "align"));
    if (std::optional<Spanned<CowVec<DataSource>>> sources =
            TRY(args_named_spanned_with<CowVec<DataSource>>(args, "syntaxes", &raw_cast_sources)))
        out.syntaxes = TRY(raw_syntaxes_derive(std::move(sources->value), sources->span, engine));
    if (std::optional<Spanned<ThemeArg>> theme = TRY(args_named_spanned_with<ThemeArg>(args, "theme", &raw_cast_theme))) {
        // Only a source is loaded. Auto and none carry a null theme, which synthesis doesn't touch
        // because it looks at the kind first.
        if (theme->value.kind == RawThemeSetting::Kind::Source)
            out.theme = TRY(raw_theme_load(*theme->value.source, theme->span, engine));
        else out.theme = RawThemeSetting{theme->value.kind, std::nullopt, nullptr};
    }
    out.tab_size = TRY(args_named_with<RawTabSize>(args, "tab-size", &raw_cast_tab_size));
    return out;
}

// Named arguments are read before the text, so a bad theme is reported ahead of a missing text.
SourceResult<Content> raw_construct(Engine& engine, Args& args) {
    RawArgs a = TRY(raw_read_args(engine, args));
    Str text = TRY(args_expect<Str>(args, "text"));
    RawElem::Fields f{.text = std::move(text)};
    f.block = a.block;
    f.lang = std::move(a.lang);
    f.align = a.align;
    f.syntaxes = std::move(a.syntaxes);
    f.theme = std::move(a.theme);
    f.tab_size = a.tab_size;
    return content_new<RawElem>(std::move(f));
}

// Moves a given value into a style property and adds nothing for an empty one, so that a field
// left out of the set rule still shows the value from outside. `T` is the type the value is stored
// under.
template <class T>
void raw_push(Styles& out, uint8_t id, std::optional<T>& v) {
    if (!v) return;
    out.push_back(StyleEntry(Style(Property{&RawElem::kElement, id, PropertyValue::of<T>(std::move(*v)), Span::detached()})));
}

SourceResult<Styles> raw_set(Engine& engine, Args& args) {
    RawArgs a = TRY(raw_read_args(engine, args));
    Styles out;
    raw_push(out, kRawBlockField, a.block);
    raw_push(out, kRawLangField, a.lang);
    raw_push(out, kRawAlignField, a.align);
    raw_push(out, kRawSyntaxesField, a.syntaxes);
    raw_push(out, kRawThemeField, a.theme);
    raw_push(out, kRawTabSizeField, a.tab_size);
    return out;
}

SourceResult<std::monostate> raw_synthesize(Content& elem, Engine& engine, StyleChain styles) {
    RawHighlightOptions options;
    options.html_color = engine.routines().html_styled_color_elem;
    options.tab_size = raw_tab_size_in(elem, styles);
    // This local has to live until `highlight_raw` returns: for a loaded theme, `options.theme`
    // points into an object that it holds.
    const RawThemeSetting theme = raw_theme_in(elem, styles);
    switch (theme.kind) {
    case RawThemeSetting::Kind::Auto: options.theme = &raw_default_theme(); break;
    case RawThemeSetting::Kind::None: options.theme = nullptr; break;
    case RawThemeSetting::Kind::Source:
        // The kind vouches for the pointer: `raw_theme_load` sets Source only together with a
        // parsed theme.
        options.theme = &static_cast<const LoadedTheme*>(theme.theme.get())->theme();
        break;
    }
    std::vector<Content> lines = highlight_raw(elem, styles, options);
    RawLines out;
    for (Content& line : lines) out.lines.push_back(std::move(line));
    // Assigned as a whole, so running synthesis again replaces the earlier lines and doesn't
    // append to them.
    content_fields_mut<RawElem>(elem).lines = std::move(out);
    return std::monostate{};
}

// The monospace look of code, whatever the text around it says; blocks are
// never justified.
Styles raw_show_set(const Content& elem, StyleChain styles) {
    Styles out;
    // The stored type is deduced from the argument, so the call has to pass the field's exact
    // type: hyphenation needs a `Smart<bool>`, where a plain `false` would be stored as a `bool`.
    auto push = [&](const Element& e, uint8_t id, auto v) {
        out.push_back(StyleEntry(Style(Property{&e, id, PropertyValue::of(std::move(v)), Span::detached()})));
    };
    push(TextElem::kElement, kTextOverhangField, false);
    push(TextElem::kElement, kTextLangField, Lang{});
    push(TextElem::kElement, kTextHyphenateField, Smart<bool>::custom(false));
    // Relative to the text around it, with no absolute part: inside 10pt text, code comes out at
    // 8pt.
    push(TextElem::kElement, kTextSizeField, TextSize{Length{Abs::zero(), Em::of(0.8)}});
    push(TextElem::kElement, kTextFontField, FontList{{FontFamily{Str("dejavu sans mono"), std::nullopt}}});
    push(TextElem::kElement, kTextCjkLatinSpacingField, CjkLatinSpacing::None);
    if (raw_block_in(elem, styles)) push(ParElem::kElement, kParJustifyField, false);
    return out;
}

// Initialised at compile time, so it can be installed at any point of startup. The order of the
// entries has to follow the members of `RawHooks`.
constinit const RawHooks kRawHooks{&raw_construct, &raw_set, &raw_synthesize, &raw_show_set};

} // namespace

// The pointer leads into `syntax` and is good only as long as that object lives. The cast relies
// on `syntax` having come from `raw_syntax_parse`.
const hl::SyntaxSetPtr* raw_loaded_syntax_set(const RawSyntax& syntax) {
    return &static_cast<const LoadedSyntax&>(syntax).set();
}

void raw_install() { raw_hooks_install(&kRawHooks); }

} // namespace glyve
