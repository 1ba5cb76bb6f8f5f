/*
 * Turns numbering patterns such as "1.a." into pieces, writes numbers with them, and converts
 * numberings from and to values. The parser cuts the text into pieces, each a prefix and a numeral
 * system, plus a suffix; the writer pairs numbers with those pieces in order and repeats the last
 * piece for numbers left over. A numbering may also be a function, which is carried through
 * unchanged and never reaches the writer here. The argument readers at the end all go through the
 * one cast, so they accept the same patterns.
 */
#include "glyve-library/src/model/numbering.hpp"

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/debug.hpp"

namespace glyve {

// Reverses the parse: each prefix followed by its system's symbol, then the suffix. "1.a." is put
// together again from "1", ".a" and ".".
Value numbering_into_value(const Numbering& numbering) {
    if (!numbering.is_pattern()) return Value(numbering.func());
    const NumberingPattern& pattern = numbering.pattern();
    Str text;
    for (const NumberingPiece& piece : pattern.pieces) {
        text.append(piece.prefix.view());
        text.append(numeral_system_symbol(piece.kind));
    }
    text.append(pattern.suffix.view());
    return Value(std::move(text));
}

void numbering_debug(const Numbering& numbering, DebugFormatter& f) {
    if (!numbering.is_pattern()) {
        f.tuple("Func").entry([&] { debug_func(numbering.func(), f); }).finish();
        return;
    }
    const NumberingPattern& p = numbering.pattern();
    f.tuple("Pattern").entry([&] {
        auto s = f.struct_("NumberingPattern");
        s.field("pieces", [&] {
            auto list = f.list();
            for (const NumberingPiece& piece : p.pieces) {
                list.entry([&] {
                    f.tuple("")
                        .entry([&] { f.write_quoted(piece.prefix.view()); })
                        .entry([&] { f.write(numeral_system_debug_name(piece.kind)); })
                        .finish();
                });
            }
            list.finish();
        });
        s.field("suffix", [&] { f.write_quoted(p.suffix.view()); });
        s.field("trimmed", [&] { f.write(p.trimmed ? "true" : "false"); });
        s.finish();
    }).finish();
}

void property_debug(DebugFormatter& f, const std::optional<Numbering>& v) {
    debug_option(v, f, [&](const Numbering& n) { numbering_debug(n, f); });
}

void property_hash(Sip13Hasher128& h, const std::optional<Numbering>& v) {
    // The leading 1 or 0 keeps an absent numbering apart from a present one before the numbering's
    // own hash follows.
    h.write_u64(v ? 1 : 0);
    if (v) v->hash(h);
}

const Numbering& numbering_default_one() {
    // Built on first use and never freed, so the reference stays valid even while other statics
    // are destroyed at exit. The parse result is used unchecked, so the literal must hold at least
    // one numeral symbol.
    static const Numbering* const one = new Numbering(*numbering_pattern_parse("1"));
    return *one;
}

const Numbering& numbering_default_one_dot() {
    static const Numbering* const one_dot = new Numbering(*numbering_pattern_parse("1."));
    return *one_dot;
}

const Numbering& numbering_default_one_one() {
    static const Numbering* const one_one = new Numbering(*numbering_pattern_parse("1.1"));
    return *one_one;
}

// Scans for numeral symbols; the text since the previous symbol becomes the prefix of the next
// piece. "(1)" gives one piece with prefix "(" and the suffix ")".
Result<NumberingPattern, std::string_view> numbering_pattern_parse(std::string_view text) {
    NumberingPattern pattern;
    std::size_t prefix_start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the UTF-8 character, so a symbol of several bytes is
        // looked up whole. The next line shortens a character cut off by the end of the text.
        std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + len > text.size()) len = text.size() - i;
        if (const std::optional<NumeralSystem> system = numeral_system_of_symbol(text.substr(i, len))) {
            pattern.pieces.push_back(NumberingPiece{Str(text.substr(prefix_start, i - prefix_start)), *system});
            prefix_start = i + len;
        }
        i += len;
    }
    // Without a symbol there is nothing to write a number with, so the empty string is refused
    // too. This check also lets pattern users rely on at least one piece after a parse.
    if (pattern.pieces.empty()) return err(kInvalidNumberingPattern);
    pattern.suffix = Str(text.substr(prefix_start));
    return pattern;
}

HintedResult<Numbering> numbering_from_value(Value value) {
    if (value.is(ValueKind::Str) || value.is(ValueKind::Symbol)) {
        const Str text = TRY(str_from_value(std::move(value)));
        Result<NumberingPattern, std::string_view> pattern = numbering_pattern_parse(text.view());
        if (!pattern) return err(hinted_from_message(pattern.error()));
        return Numbering(std::move(*pattern));
    }
    // A type is accepted as well and becomes its function. Each branch that moves the value also
    // returns, so the error below still sees it intact.
    if (value.is(ValueKind::Func) || value.is(ValueKind::Type)) return Numbering(TRY(func_from_value(std::move(value))));
    return err(cast_info_error(cast_info_union({CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::Func)}),
                               value));
}

// With "1.a.", the numbers 3 and 2 give "3.b.", and 3 alone gives "3.": pieces without a number
// are dropped, but the suffix stays. An empty number list writes just the suffix, or nothing when
// the pattern is trimmed.
Result<std::string, Str> numbering_pattern_write(const NumberingPattern& pattern, std::span<const uint64_t> numbers,
                                                 NumeralFallback on_unwritable, void* data) {
    std::string out;
    auto write = [&](NumeralSystem system, uint64_t number) -> Result<void, Str> {
        Result<NumeralRepresentation, Str> form = numeral_prepare(system, number);
        if (form) {
            format_in_numeral_system(*form, out);
            return ok<Str>();
        }
        // A number the system cannot write, such as a latin zero, goes to the callback. If it
        // returns true, decimal digits are written instead; with no callback, or on false, the
        // whole write fails with the error.
        if (!on_unwritable || !on_unwritable(data, form.error())) return err(std::move(form).error());
        out += std::to_string(number);
        return ok<Str>();
    };
    const std::size_t paired = std::min(pattern.pieces.size(), numbers.size());
    for (std::size_t i = 0; i < paired; ++i) {
        const NumberingPiece& piece = pattern.pieces[i];
        // Trimming drops the first prefix and the suffix but keeps the separators between numbers.
        if (i > 0 || !pattern.trimmed) out += piece.prefix.view();
        TRY(write(piece.kind, numbers[i]));
    }
    if (!pattern.pieces.empty()) {
        const NumberingPiece& last = pattern.pieces[pattern.pieces.size() - 1];
        for (std::size_t i = paired; i < numbers.size(); ++i) {
            // The suffix stands in as separator when the last piece has no prefix, so that numbers
            // do not run together: "1." with 1 and 2 gives "1.2.".
            out += last.prefix.empty() ? pattern.suffix.view() : last.prefix.view();
            TRY(write(last.kind, numbers[i]));
        }
    }
    if (!pattern.trimmed) out += pattern.suffix.view();
    return out;
}

SourceResult<std::optional<Numbering>> named_numbering_arg(Args& args) {
    return args_named_with<Numbering>(args, "numbering", &numbering_from_value);
}

// The outer optional tells whether the argument was given, the inner one whether it was none or a
// numbering. An explicit none can therefore switch numbering off, while a missing argument changes
// nothing.
SourceResult<std::optional<std::optional<Numbering>>> named_opt_numbering_arg(Args& args) {
    return args_named_with<std::optional<Numbering>>(args, "numbering", [](Value v) -> HintedResult<std::optional<Numbering>> {
        if (v.is(ValueKind::None)) return std::optional<Numbering>();
        // The kinds are checked before the shared cast is called, because its own error does not
        // list none among the accepted kinds. A bad pattern string still reports the parser's
        // message.
        if (v.is(ValueKind::Str) || v.is(ValueKind::Symbol) || v.is(ValueKind::Func) || v.is(ValueKind::Type)) {
            return std::optional<Numbering>(TRY(numbering_from_value(std::move(v))));
        }
        return err(cast_info_error(cast_info_union({CastInfo::of_kind(ValueKind::None), CastInfo::of_kind(ValueKind::Str),
                                                    CastInfo::of_kind(ValueKind::Func)}),
                                   v));
    });
}

} // namespace glyve
