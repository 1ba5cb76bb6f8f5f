/*
 * Casts markup values into paints, strokes and stroke parts, builds the descriptions those casts
 * quote in their errors, and completes strokes from a default. Dictionaries and named arguments
 * share the per-part casts for all but the thickness; these yield a Smart value, and part_of turns
 * its auto into an unset part. stroke_cast_fail pairs a refused value with a description made on
 * first use. stroke_complete_with is the last stage: it fills unset parts from the default and
 * turns line-width dash entries into real lengths.
 */
#include "glyve-library/src/visualize/stroke_cast.hpp"

#include <array>
#include <mutex>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/ty.hpp"

namespace glyve {

namespace {

// A description built on first use and kept for the run: the value
// alternatives it holds are never released.
template <CastInfo (*Build)()>
const CastInfo& built_once() {
    // Both statics belong to one instantiation, so every distinct Build has its own flag and
    // description. Concurrent first callers wait in call_once until the description is complete;
    // should Build throw, the flag stays unset and the next call tries again.
    static std::once_flag once;
    static const CastInfo* info = nullptr;
    std::call_once(once, [] { info = new CastInfo(Build()); });
    return *info;
}

CastInfo kind(ValueKind k) { return CastInfo::of_kind(k); }
// Describes one exact string instead of the string kind, so that an error can quote the names it
// would accept.
CastInfo name_alternative(std::string_view name, std::string_view docs) {
    return CastInfo::of_value(Value(Str(name)), docs);
}

// Turns auto into an empty optional and anything else into a filled one. For a dash T is itself an
// optional, which gives two layers: auto is an empty outer optional, none a filled outer one
// around an empty inner one.
template <class T>
std::optional<T> part_of(Smart<T> smart) {
    if (smart.is_auto()) return std::nullopt;
    return std::move(smart).take();
}

// With no em part, nothing is lost when stroke_complete_with reads only the absolute part.
Length pt(double v) { return Length{Abs::pt(v), Em::zero()}; }
// The flag marks a line-width entry. Its length stays zero and is ignored on completion, where the
// thickness takes its place.
DashItem dot() { return DashItem{true, Length{}}; }
DashItem stroke_cast_len(double v) { return DashItem{false, pt(v)}; }

struct NamedDash {
    std::string_view name;
    // The same pattern as items, written by hand as markup, so the two have to be changed
    // together.
    std::string_view docs;
    // Four slots fit the longest pattern. Shorter ones leave default-made items at the end, and
    // count tells real entries from that padding.
    std::array<DashItem, 4> items;
    std::size_t count;
};

// The order of the rows is the order of the names in the dash description. Its first row seeds
// that description, so the table must not be empty.
const std::array<NamedDash, 10>& named_dashes() {
    // Entries alternate between dash and gap: dash-dotted draws 3pt, skips 2pt, draws one line
    // width and skips 2pt. A further row needs the size raised here and in the return type.
    static const std::array<NamedDash, 10> kTable{{
        {"solid", "`{()}`", {}, 0},
        {"dotted", "`{(\"dot\", 2pt)}`", {dot(), stroke_cast_len(2)}, 2},
        {"densely-dotted", "`{(\"dot\", 1pt)}`", {dot(), stroke_cast_len(1)}, 2},
        {"loosely-dotted", "`{(\"dot\", 4pt)}`", {dot(), stroke_cast_len(4)}, 2},
        {"dashed", "`{(3pt, 3pt)}`", {stroke_cast_len(3), stroke_cast_len(3)}, 2},
        {"densely-dashed", "`{(3pt, 2pt)}`", {stroke_cast_len(3), stroke_cast_len(2)}, 2},
        {"loosely-dashed", "`{(3pt, 6pt)}`", {stroke_cast_len(3), stroke_cast_len(6)}, 2},
        {"dash-dotted", "`{(3pt, 2pt, \"dot\", 2pt)}`", {stroke_cast_len(3), stroke_cast_len(2), dot(), stroke_cast_len(2)}, 4},
        {"densely-dash-dotted", "`{(3pt, 1pt, \"dot\", 1pt)}`", {stroke_cast_len(3), stroke_cast_len(1), dot(), stroke_cast_len(1)}, 4},
        {"loosely-dash-dotted", "`{(3pt, 4pt, \"dot\", 4pt)}`", {stroke_cast_len(3), stroke_cast_len(4), dot(), stroke_cast_len(4)}, 4},
    }};
    return kTable;
}

// Error messages list the alternatives in this order, from length to stroke.
CastInfo build_stroke_info() {
    return cast_info_union({kind(ValueKind::Length), kind(ValueKind::Color), kind(ValueKind::Gradient),
                            kind(ValueKind::Tiling), kind(ValueKind::Dict), CastInfo::of_type(kStrokeType)});
}
// Starts from a freshly built base, not the cached one, and adds none at the end, so the message
// closes with "stroke, or none".
CastInfo build_option_stroke_info() { return cast_info_add(build_stroke_info(), kind(ValueKind::None)); }
CastInfo build_paint_info() {
    return cast_info_union({kind(ValueKind::Color), kind(ValueKind::Gradient), kind(ValueKind::Tiling)});
}
CastInfo build_smart_paint_info() { return cast_info_add(build_paint_info(), kind(ValueKind::Auto)); }
// The names have to match line_cap_name, which cast_smart_line_cap compares against; one changed
// only here would be advertised and then refused.
CastInfo build_cap_info() {
    return cast_info_union({name_alternative("butt", "Square stroke cap with the edge at the stroke's end point."),
                            name_alternative("round", "Circular stroke cap centered at the stroke's end point."),
                            name_alternative("square", "Square stroke cap centered at the stroke's end point.")});
}
CastInfo build_join_info() {
    return cast_info_union(
        {name_alternative("miter", "Segments are joined with sharp edges. Sharp bends exceeding the miter\n"
                                   "limit are bevelled instead."),
         name_alternative("round", "Segments are joined with circular corners."),
         name_alternative("bevel", "Segments are joined with a bevel (a straight edge connecting the butts\n"
                                   "of the joined segments).")});
}
CastInfo build_smart_cap_info() { return cast_info_add(build_cap_info(), kind(ValueKind::Auto)); }
CastInfo build_smart_join_info() { return cast_info_add(build_join_info(), kind(ValueKind::Auto)); }
// Folds the table into one description and appends the two kinds: 10 names, array and dictionary
// make 12 members.
CastInfo build_dash_info() {
    CastInfo out = name_alternative(named_dashes()[0].name, named_dashes()[0].docs);
    // Row 0 is already in as the seed.
    for (std::size_t i = 1; i < named_dashes().size(); ++i) {
        out = cast_info_add(std::move(out), name_alternative(named_dashes()[i].name, named_dashes()[i].docs));
    }
    out = cast_info_add(std::move(out), kind(ValueKind::Array));
    return cast_info_add(std::move(out), kind(ValueKind::Dict));
}
CastInfo build_smart_dash_info() {
    return cast_info_add(cast_info_add(build_dash_info(), kind(ValueKind::None)), kind(ValueKind::Auto));
}
CastInfo build_dash_length_info() { return cast_info_add(name_alternative("dot", ""), kind(ValueKind::Length)); }
CastInfo build_smart_miter_info() { return cast_info_add(kind(ValueKind::Float), kind(ValueKind::Auto)); }
CastInfo build_smart_length_info() { return cast_info_add(kind(ValueKind::Length), kind(ValueKind::Auto)); }

// Build has to be the description of the calling cast, since the message lists its alternatives.
// The found value is read for the message, so callers must not have moved from it.
template <CastInfo (*Build)()>
Err<HintedString> stroke_cast_fail(const Value& found) {
    return err(cast_info_error(built_once<Build>(), found));
}

// Error text lists the keys in this order. A new stroke part needs an entry here as well as a
// take_part call in stroke_from_dict.
constexpr std::array<std::string_view, 6> kStrokeKeys = {"paint", "thickness", "cap", "join", "dash", "miter-limit"};
constexpr std::array<std::string_view, 2> kDashKeys = {"array", "phase"};

// The value under `key` taken out, or none when the key is absent.
std::optional<Value> take_key(Dict& dict, std::string_view key) {
    // Absence is normal for an optional key, but dict_take answers it with an error, so the key is
    // looked up first.
    if (!dict.get(key)) return std::nullopt;
    HintedResult<Value> taken = dict_take(dict, key);
    if (!taken) return std::nullopt;
    return std::move(taken).value();
}

// A missing key skips the cast and an explicit auto passes through it, yet both end as an empty
// optional.
template <class T>
HintedResult<std::optional<T>> take_part(Dict& dict, std::string_view key, HintedResult<Smart<T>> (*cast)(Value)) {
    std::optional<Value> v = take_key(dict, key);
    if (!v) return std::optional<T>();
    Smart<T> part = TRY(cast(std::move(*v)));
    return part_of(std::move(part));
}

// Each take removes its key, so by the last step only stray keys are left to complain about. With
// cap "flat" and an extra key foo, the cap fails first and foo is never reached.
HintedResult<Stroke> stroke_from_dict(Dict dict) {
    Stroke s;
    s.paint = TRY(take_part<Paint>(dict, "paint", &cast_smart_paint));
    s.thickness = TRY(take_part<Length>(dict, "thickness", &cast_smart_length));
    s.cap = TRY(take_part<LineCap>(dict, "cap", &cast_smart_line_cap));
    s.join = TRY(take_part<LineJoin>(dict, "join", &cast_smart_line_join));
    s.dash = TRY(take_part<std::optional<DashPattern>>(dict, "dash", &cast_smart_dash));
    s.miter_limit = TRY(take_part<Scalar>(dict, "miter-limit", &cast_smart_miter_limit));
    TRY(dict_finish_unexpected_keys(dict, std::span<const std::string_view>(kStrokeKeys)));
    return s;
}

HintedResult<DashPattern> dash_from_dict(Dict dict) {
    // Taken directly and not through take_key, because array is required and the error for a
    // missing key must reach the user.
    HintedResult<Value> array = dict_take(dict, "array");
    if (!array) return err(std::move(array).error());
    DashPattern pattern = TRY(dash_array_from_value(std::move(array).value()));
    if (std::optional<Value> phase = take_key(dict, "phase")) {
        // Phase has no auto form, so it is checked against the bare length kind instead of going
        // through a Smart cast.
        if (!phase->is(ValueKind::Length)) return err(cast_info_error(kind(ValueKind::Length), *phase));
        pattern.phase = phase->length();
    }
    TRY(dict_finish_unexpected_keys(dict, std::span<const std::string_view>(kDashKeys)));
    return pattern;
}

// Every occurrence of the name removed and cast in turn, the last one
// counting; the first failure is placed at its value.
template <class T>
SourceResult<std::optional<T>> named_part(Args& args, std::string_view name,
                                          HintedResult<Smart<T>> (*cast)(Value)) {
    // A later auto clears what an earlier occurrence set: a colour followed by auto leaves the
    // slot empty.
    std::optional<T> slot;
    std::size_t i = 0;
    // The index moves on only past items that are kept. After a removal the next item has slid
    // into position i, and stepping on would skip it. The reference item points into the list and
    // must not be used once remove has run.
    while (i < args.items.size()) {
        const Arg& item = args.items[i];
        if (!item.name || item.name->view() != name) {
            ++i;
            continue;
        }
        Arg arg = args.items.remove(i);
        HintedResult<Smart<T>> part = cast(std::move(arg.value));
        // Only the value was moved out of arg, so its span can still place the error. Returning
        // here leaves later occurrences in args.
        if (!part) return err(hinted_error_at(arg.value_span, std::move(part).error()));
        slot = part_of(std::move(part).value());
    }
    return slot;
}

// Fits stroke_construct to the signature NativeFunc expects. Engine and context go unused, as the
// result depends on the arguments alone.
SourceResult<Value> stroke_construct_wrapper(Engine&, Tracked<Context>, Args& args) {
    Stroke s = TRY(stroke_construct(args));
    return stroke_into_value(std::move(s));
}

// Each parameter uses the smart description, because each accepts auto to leave its part unset.
std::vector<ParamInfo> stroke_construct_params() {
    return {
        param_named("paint", "The color or gradient to use for the stroke.", built_once<&build_smart_paint_info>()),
        param_named("thickness", "The stroke's thickness.", built_once<&build_smart_length_info>()),
        param_named("cap", "How the ends of the stroke are rendered.", built_once<&build_smart_cap_info>()),
        param_named("join", "How sharp turns are rendered.", built_once<&build_smart_join_info>()),
        param_named("dash",
                    "The dash pattern to use. This can be:\n"
                    "- none, for a solid line;\n"
                    "- one of the predefined names;\n"
                    "- an array of alternating dash and gap lengths, where \"dot\" stands for the\n"
                    "  stroke's thickness;\n"
                    "- a dictionary with the keys `array` (such an array) and `phase` (where in the\n"
                    "  pattern drawing starts).",
                    built_once<&build_smart_dash_info>()),
        param_named("miter-limit",
                    "Number at which protruding sharp bends are rendered with a bevel\n"
                    "instead or a miter join.",
                    built_once<&build_smart_miter_info>()),
    };
}

CastInfo stroke_construct_returns() { return CastInfo::of_type(kStrokeType); }

// Constant initialisation makes this usable from other static initialisers. It stores pointers to
// the builders, so the parameter descriptions are made only when asked for.
constinit const NativeFunc kStrokeConstruct{
    .name = "stroke",
    .title = "Construct",
    .docs = "Converts a value to a stroke or constructs a stroke with the given\nparameters.",
    .qualified_name = "Stroke::construct",
    .wrapper = &stroke_construct_wrapper,
    .build_params = &stroke_construct_params,
    .build_returns = &stroke_construct_returns,
};

} // namespace

HintedResult<Paint> cast_paint(Value value) {
    if (std::optional<Paint> paint = Paint::from_value(value)) return std::move(*paint);
    return stroke_cast_fail<&build_paint_info>(value);
}

// Does not go through cast_paint, whose error would leave auto out of the accepted alternatives.
HintedResult<Smart<Paint>> cast_smart_paint(Value value) {
    if (value.is(ValueKind::Auto)) return Smart<Paint>::auto_();
    if (std::optional<Paint> paint = Paint::from_value(value)) return Smart<Paint>::custom(std::move(*paint));
    return stroke_cast_fail<&build_smart_paint_info>(value);
}

HintedResult<Stroke> stroke_from_value(Value value) {
    // stroke_of only lends a pointer, and value is destroyed on return, so the stroke has to be
    // copied out.
    if (const Stroke* s = stroke_of(value)) return Stroke(*s);
    switch (value.kind()) {
    case ValueKind::Length: {
        Stroke s;
        s.thickness = value.length();
        return s;
    }
    case ValueKind::Color:
    case ValueKind::Gradient:
    case ValueKind::Tiling: {
        Stroke s;
        // The kind is already known to be a paint, so no error will need the value and it can be
        // given away.
        s.paint = Paint::from_value(std::move(value));
        return s;
    }
    case ValueKind::Dict: return stroke_from_dict(std::move(value.dict_mut()));
    default: return stroke_cast_fail<&build_stroke_info>(value);
    }
}

HintedResult<std::optional<Stroke>> cast_option_stroke(Value value) {
    if (value.is(ValueKind::None)) return std::optional<Stroke>();
    // This switch decides which error text applies: a value of the wrong kind is refused with a
    // description that includes none, while a bad part inside a dictionary keeps its own message.
    // A kind newly accepted by stroke_from_value has to be added here too.
    switch (value.kind()) {
    case ValueKind::Length:
    case ValueKind::Color:
    case ValueKind::Gradient:
    case ValueKind::Tiling:
    case ValueKind::Dict: break;
    default:
        if (!stroke_of(value)) return stroke_cast_fail<&build_option_stroke_info>(value);
    }
    Stroke s = TRY(stroke_from_value(std::move(value)));
    return std::optional<Stroke>(std::move(s));
}

HintedResult<Smart<LineCap>> cast_smart_line_cap(Value value) {
    if (value.is(ValueKind::Auto)) return Smart<LineCap>::auto_();
    if (value.is(ValueKind::Str)) {
        // Names are matched by exact spelling. A new cap has to join this list as well as
        // build_cap_info.
        for (LineCap cap : {LineCap::Butt, LineCap::Round, LineCap::Square}) {
            if (value.str().view() == line_cap_name(cap)) return Smart<LineCap>::custom(cap);
        }
    }
    return stroke_cast_fail<&build_smart_cap_info>(value);
}

HintedResult<Smart<LineJoin>> cast_smart_line_join(Value value) {
    if (value.is(ValueKind::Auto)) return Smart<LineJoin>::auto_();
    if (value.is(ValueKind::Str)) {
        for (LineJoin join : {LineJoin::Miter, LineJoin::Round, LineJoin::Bevel}) {
            if (value.str().view() == line_join_name(join)) return Smart<LineJoin>::custom(join);
        }
    }
    return stroke_cast_fail<&build_smart_join_info>(value);
}

std::optional<DashPattern> named_dash_pattern(std::string_view name) {
    for (const NamedDash& d : named_dashes()) {
        if (d.name != name) continue;
        DashPattern pattern;
        // Copies only the real entries and not the padding: dotted gives 2 items, solid none.
        pattern.array.assign(d.items.begin(), d.items.begin() + static_cast<std::ptrdiff_t>(d.count));
        return pattern;
    }
    return std::nullopt;
}

HintedResult<DashItem> cast_dash_length(Value value) {
    if (value.is(ValueKind::Length)) return DashItem{false, value.length()};
    if (value.is(ValueKind::Str) && value.str().view() == "dot") return DashItem{true, Length{}};
    return stroke_cast_fail<&build_dash_length_info>(value);
}

HintedResult<DashPattern> dash_array_from_value(Value value) {
    // A dictionary can bring a value of any kind under array, so the kind is checked before
    // array() is read.
    if (!value.is(ValueKind::Array)) return err(cast_info_error(kind(ValueKind::Array), value));
    DashPattern pattern;
    pattern.array.reserve(value.array().size());
    // The first bad entry ends the cast with its own error. An empty array is accepted and gives
    // the same empty pattern as solid.
    for (const Value& item : value.array()) pattern.array.push_back(TRY(cast_dash_length(item)));
    return pattern;
}

HintedResult<Smart<std::optional<DashPattern>>> cast_smart_dash(Value value) {
    using Out = Smart<std::optional<DashPattern>>;
    switch (value.kind()) {
    case ValueKind::Auto: return Out::auto_();
    // A set none makes stroke_complete_with drop a dashed default, which auto would let through.
    case ValueKind::None: return Out::custom(std::nullopt);
    case ValueKind::Str:
        // Only a view of the string was read, so after an unknown name value is still whole for
        // the error below.
        if (std::optional<DashPattern> named = named_dash_pattern(value.str().view())) return Out::custom(std::move(named));
        break;
    case ValueKind::Array: {
        // A bad entry returns from here with its own message, so the general error below never
        // sees the moved-from value.
        DashPattern pattern = TRY(dash_array_from_value(std::move(value)));
        return Out::custom(std::move(pattern));
    }
    case ValueKind::Dict: {
        DashPattern pattern = TRY(dash_from_dict(std::move(value.dict_mut())));
        return Out::custom(std::move(pattern));
    }
    default: break;
    }
    return stroke_cast_fail<&build_smart_dash_info>(value);
}

HintedResult<Smart<Scalar>> cast_smart_miter_limit(Value value) {
    switch (value.kind()) {
    case ValueKind::Auto: return Smart<Scalar>::auto_();
    // An integer is widened, so 4 and 4.0 give the same limit; the description names float alone.
    case ValueKind::Int: return Smart<Scalar>::custom(Scalar(static_cast<double>(value.as_int())));
    case ValueKind::Float: return Smart<Scalar>::custom(Scalar(value.as_float()));
    default: return stroke_cast_fail<&build_smart_miter_info>(value);
    }
}

// The instance that stroke_from_value quotes in its errors, since both name the same builder.
const CastInfo& stroke_cast_info() { return built_once<&build_stroke_info>(); }
const CastInfo& option_stroke_cast_info() { return built_once<&build_option_stroke_info>(); }
const CastInfo& dash_pattern_cast_info() { return built_once<&build_dash_info>(); }
// Lists the names without auto, unlike the description quoted by cast_smart_line_cap.
const CastInfo& line_cap_cast_info() { return built_once<&build_cap_info>(); }
const CastInfo& line_join_cast_info() { return built_once<&build_join_info>(); }

SourceResult<Stroke> stroke_construct(Args& args) {
    if (std::optional<Spanned<Value>> first = TRY(args_eat_spanned<Value>(args))) {
        HintedResult<Stroke> s = stroke_from_value(std::move(first->value));
        // The cast fails without a span, so the positional argument's span is added here.
        if (!s) return err(hinted_error_at(first->span, std::move(s).error()));
        return std::move(s).value();
    }
    Stroke s;
    // Parts are read in a fixed order: with a bad paint and a bad cap, the paint is reported
    // wherever the two stand in the call.
    s.paint = TRY(named_part<Paint>(args, "paint", &cast_smart_paint));
    // A missing argument skips the branch and auto is emptied by part_of; either way the thickness
    // stays unset.
    if (std::optional<Smart<Length>> thickness = TRY(args_named_smart_length(args, "thickness"))) {
        s.thickness = part_of(std::move(*thickness));
    }
    s.cap = TRY(named_part<LineCap>(args, "cap", &cast_smart_line_cap));
    s.join = TRY(named_part<LineJoin>(args, "join", &cast_smart_line_join));
    if (std::optional<std::optional<std::optional<DashPattern>>> dash =
            TRY(named_part<std::optional<DashPattern>>(args, "dash", &cast_smart_dash))) {
        s.dash = std::move(*dash);
    }
    s.miter_limit = TRY(named_part<Scalar>(args, "miter-limit", &cast_smart_miter_limit));
    return s;
}

const NativeFunc& stroke_constructor() { return kStrokeConstruct; }

FixedStroke stroke_complete_with(Stroke stroke, FixedStroke fallback) {
    // The dash starts out empty, which is already the answer for a dash of none, so that case has
    // no branch below.
    FixedStroke out;
    // Settled before the dash, because line-width entries read it.
    out.thickness = stroke.thickness ? stroke.thickness->abs : fallback.thickness;
    if (!stroke.dash) {
        // The default's pattern is already in real lengths and is not rescaled: 5pt, 1pt stays so
        // even under a new thickness of 7pt.
        out.dash = std::move(fallback.dash);
    } else if (*stroke.dash) {
        const DashPattern& own = **stroke.dash;
        FixedDashPattern pattern;
        pattern.array.reserve(own.array.size());
        for (const DashItem& item : own.array) {
            // Line-width entries become plain lengths and the flag is cleared for each: dot, 2pt
            // on a 3pt line gives 3pt, 2pt.
            pattern.array.push_back({false, item.dot ? out.thickness : item.length.abs});
        }
        pattern.phase = own.phase.abs;
        out.dash = std::move(pattern);
    }
    out.paint = stroke.paint ? std::move(*stroke.paint) : std::move(fallback.paint);
    out.cap = stroke.cap.value_or(fallback.cap);
    out.join = stroke.join.value_or(fallback.join);
    out.miter_limit = stroke.miter_limit.value_or(fallback.miter_limit);
    return out;
}

} // namespace glyve
