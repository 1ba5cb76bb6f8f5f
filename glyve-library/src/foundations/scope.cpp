/*
 * Stores named bindings in a scope and builds the hinted messages for names that cannot be found
 * or assigned. `scope_define` wraps a plain value in a binding, stamps the scope's category on it
 * and goes through `scope_insert` to `Scope::bind`. The message builders use no scope: they work
 * from the name alone, put the main message first and add their hints through `hinted`.
 */
#include "glyve-library/src/foundations/scope.hpp"

namespace glyve {

Binding& Scope::bind(Str name, Binding binding) {
    OrderedMap<Binding>& map = map_;
    // The map keeps a rebound name's position and first stored key and
    // hands back the old binding, released here.
    const std::size_t index = map.insert(std::move(name), std::move(binding)).index;
    // The entries lie in one contiguous run that an insertion may move, so use this reference
    // before binding another name.
    return map.value_mut(index);
}

Binding& scope_define(Scope& scope, std::string_view name, Value value) {
    Binding binding(std::move(value), Span::detached());
    // Read at the time of the call: a later change of `scope.category` leaves bindings already
    // made as they were.
    binding.category = scope.category;
    return scope_insert(scope, Str(name), std::move(binding));
}

} // namespace glyve

namespace glyve {

namespace {

HintedString hinted(std::string message, std::initializer_list<std::string> hints) {
    HintedString out = hinted_from_message(Str(message));
    for (const std::string& hint : hints) out.push_back(Str(hint));
    return out;
}

} // namespace

HintedString unknown_variable_error(std::string_view name) {
    std::string message = "unknown variable: " + std::string(name);
    std::size_t minus = 0;
    std::string spaced;
    // One pass counts the minus signs and builds the spaced form: `a-b-c` gives 2 and `a - b - c`,
    // so the hint says "signs".
    for (char c : name) {
        if (c == '-') {
            ++minus;
            spaced += " - ";
        } else {
            spaced += c;
        }
    }
    if (minus == 0) return hinted(std::move(message), {});
    return hinted(std::move(message), {"if you meant to use subtraction, try adding spaces around the minus sign" +
                                       std::string(minus >= 2 ? "s" : "") + ": `" + spaced + "`"});
}

HintedString unknown_variable_error_hinted(std::string_view name, bool in_global) {
    std::string message = "unknown variable: " + std::string(name);
    const std::string n(name);
    // Tested before `in_global`, so `true` gets the hash hint even when the standard library is to
    // be searched.
    if (name == "none" || name == "auto" || name == "true" || name == "false") {
        return hinted(std::move(message), {"if you meant to use a literal, try adding a hash before it: `#" + n + "`"});
    }
    if (in_global) {
        return hinted(std::move(message), {"`" + n + "` is not available directly in math, but is in the standard library",
                                           "to access `" + n + "` in code mode you can add a hash: `#" + n + "`",
                                           "or access `" + n + "` in math mode by using the `std` module: `std." + n +
                                               "`"});
    }
    // One space between Unicode scalar values: before every byte that
    // starts a character, except the first.
    std::string letters;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        // UTF-8 continuation bytes have the form 10xxxxxx, which the mask turns into 0x80; `été`
        // is five bytes long but gets only two spaces.
        if (i > 0 && (byte & 0xC0) != 0x80) letters += ' ';
        letters += name[i];
    }
    return hinted(std::move(message),
                  {"if you meant to display multiple letters as is, try adding spaces between each letter: `" + letters +
                       "`",
                   "or if you meant to display this as text, try placing it in quotes: `\"" + n + "\"`"});
}

HintedString cannot_mutate_constant_error(std::string_view name) {
    return hinted_from_message(Str("cannot mutate a constant: " + std::string(name)));
}

} // namespace glyve
