/*
 * Turns an XML property list into a `Theme` and resolves scope stacks against it. Parsing follows
 * document order and stops at the first error, so a caller gets either a whole theme or a reason.
 * The rules keep the order of the file, which `style_for` relies on to settle ties. `Highlighter`
 * holds a pointer to the theme and never empties its cache, so the theme must outlive it, and a
 * theme changed later still gives old styles for stacks already seen.
 */
#include "glyve-highlight/src/theme.hpp"

#include <algorithm>
#include <cctype>
#include <pugixml.hpp>

namespace glyve::hl {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value node after a `<key>` of a property-list dictionary.
pugi::xml_node dict_get(pugi::xml_node dict, std::string_view key) {
    // The first of duplicate keys wins. A key with nothing after it yields a null node, which
    // callers can't tell from a missing key.
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        if (std::string_view(k.child_value()) == key) return k.next_sibling();
    }
    return {};
}

// The result points into the text passed in, so it is valid only as long as the document that owns
// that text.
std::string_view trimmed(const char* text) {
    std::string_view s(text);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

Result<std::optional<Color>, std::string> color_entry(pugi::xml_node settings, std::string_view key) {
    pugi::xml_node v = dict_get(settings, key);
    // A missing key is a success with an empty optional, while a present but malformed value is an
    // error. An empty string counts as malformed, since `color_parse` rejects its length.
    if (!v) return std::optional<Color>();
    if (std::string_view(v.name()) != "string") return err("`" + std::string(key) + "` is not a string");
    std::optional<Color> c = color_parse(trimmed(v.child_value()));
    if (!c) return err("invalid color `" + std::string(trimmed(v.child_value())) + "`");
    return c;
}

Result<std::optional<uint8_t>, std::string> font_style_entry(pugi::xml_node settings) {
    pugi::xml_node v = dict_get(settings, "fontStyle");
    if (!v) return std::optional<uint8_t>();
    if (std::string_view(v.name()) != "string") return err(std::string("`fontStyle` is not a string"));
    std::string_view s = trimmed(v.child_value());
    // A present `fontStyle` returns a value even when no bit is set: "normal" gives 0, which lets
    // a rule switch off the bold of another one, whereas a missing key leaves the property unset.
    // "bold italic" gives 1 | 4 = 5.
    uint8_t out = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        std::size_t j = i;
        while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
        const std::string_view word = s.substr(i, j - i);
        if (word == "bold") out |= kBold;
        else if (word == "italic") out |= kItalic;
        else if (word == "underline") out |= kUnderline;
        else if (!word.empty() && word != "normal" && word != "regular")
            return err("unknown font style `" + std::string(word) + "`");
        i = j;
    }
    return std::optional<uint8_t>(out);
}

} // namespace

std::optional<Color> color_parse(std::string_view text) {
    // The length check comes first because the reads of `text[0]` and of both digits of each pair
    // depend on it.
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    uint8_t parts[4] = {0, 0, 0, 255};
    // Seven characters give i = 0 to 2 and leave alpha at 255; nine also give i = 3, which reads
    // characters 7 and 8. In "#FF000080" that last pair is 8 * 16 + 0 = 128.
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int a = hex_digit(text[1 + 2 * i]);
        const int b = hex_digit(text[2 + 2 * i]);
        if (a < 0 || b < 0) return std::nullopt;
        parts[i] = static_cast<uint8_t>(a * 16 + b);
    }
    return Color{parts[0], parts[1], parts[2], parts[3]};
}

Result<Theme, std::string> theme_from_plist(std::string_view bytes) {
    pugi::xml_document doc;
    // `parse_ws_pcdata_single` keeps whitespace-only text only where it is the sole child of its
    // element. The indentation between a key and its value therefore makes no node, and `dict_get`
    // can take the next sibling as the value.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!parsed) return err(std::string(parsed.description()) + " at byte " + std::to_string(parsed.offset));
    pugi::xml_node plist = doc.child("plist");
    if (!plist) return err(std::string("missing `plist` element"));
    pugi::xml_node root = plist.child("dict");
    if (!root) return err(std::string("missing top-level dictionary"));
    Theme theme;
    // The name is optional: a missing or non-string one leaves it empty instead of failing.
    if (pugi::xml_node name = dict_get(root, "name"); name && std::string_view(name.name()) == "string")
        theme.name = name.child_value();
    pugi::xml_node settings = dict_get(root, "settings");
    if (!settings || std::string_view(settings.name()) != "array") return err(std::string("missing `settings` array"));
    bool have_globals = false;
    for (pugi::xml_node entry = settings.first_child(); entry; entry = entry.next_sibling()) {
        if (entry.type() != pugi::node_element) continue;
        if (std::string_view(entry.name()) != "dict") return err(std::string("settings entry is not a dictionary"));
        pugi::xml_node inner = dict_get(entry, "settings");
        if (!inner || std::string_view(inner.name()) != "dict")
            return err(std::string("settings entry without `settings` dictionary"));
        pugi::xml_node scope = dict_get(entry, "scope");
        if (!scope) {
            // Further entries without a scope are skipped before their colours are read, so a bad
            // colour there raises no error.
            if (have_globals) continue;
            have_globals = true;
            theme.foreground = TRY(color_entry(inner, "foreground"));
            theme.background = TRY(color_entry(inner, "background"));
            continue;
        }
        if (std::string_view(scope.name()) != "string") return err(std::string("`scope` is not a string"));
        ThemeRule rule;
        std::string why;
        std::optional<Selector> sel = selector_parse(scope.child_value(), &why);
        if (!sel) return err(why);
        rule.selector = std::move(*sel);
        rule.foreground = TRY(color_entry(inner, "foreground"));
        rule.background = TRY(color_entry(inner, "background"));
        rule.font_style = TRY(font_style_entry(inner));
        theme.rules.push_back(std::move(rule));
    }
    return theme;
}

Style Highlighter::default_style() const {
    Style s;
    // The fallbacks are opaque black on opaque white; a default `Color` would have alpha 0.
    s.foreground = theme_->foreground.value_or(Color{0, 0, 0, 255});
    s.background = theme_->background.value_or(Color{255, 255, 255, 255});
    return s;
}

Style Highlighter::style_for(std::span<const Scope> stack) {
    // The key owns a copy of the scopes because it outlives the caller's span once it is in the
    // cache.
    StackKey key{std::vector<Scope>(stack.begin(), stack.end())};
    if (auto found = cache_.find(key); found != cache_.end()) return found->second;
    Style out = default_style();
    // Each property keeps its own best score, so a high-scoring rule that sets only a font style
    // doesn't stop a lower-scoring one from setting the foreground.
    std::optional<double> fg_best, bg_best, fs_best;
    for (const ThemeRule& rule : theme_->rules) {
        if (!rule.foreground && !rule.background && !rule.font_style) continue;
        const std::optional<double> score = rule.selector.score(stack);
        if (!score) continue;
        // `>=` rather than `>` lets the later of two equally scored rules win.
        if (rule.foreground && (!fg_best || *score >= *fg_best)) {
            fg_best = score;
            out.foreground = *rule.foreground;
        }
        if (rule.background && (!bg_best || *score >= *bg_best)) {
            bg_best = score;
            out.background = *rule.background;
        }
        if (rule.font_style && (!fs_best || *score >= *fs_best)) {
            fs_best = score;
            out.font_style = *rule.font_style;
        }
    }
    cache_.emplace(std::move(key), out);
    return out;
}

} // namespace glyve::hl
