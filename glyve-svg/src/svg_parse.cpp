// The SVG front end's parse: inflate, check UTF-8, read the XML with
// pugixml (no document type, no escapes: references are checked and
// replaced here, so unknown entities are found with their offsets, and
// duplicate attributes, which pugixml accepts, too), then build the shared
// tree under the element and depth budgets, resolve the root's size and
// the `<image>` references, and choose faces for each text run.
#include "glyve-svg/src/svg.hpp"
#include "glyve-svg/src/svg_sheet.hpp"

#include "glyve-utils/src/unicode.hpp"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>
#include <array>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

namespace glyve::svg {

namespace {

constexpr std::string_view kSvgNs = "http://www.w3.org/2000/svg";
std::atomic<std::size_t> g_svg_inflate_peak{0};

// Raises the recorded peak to n without a lock. A failed exchange reloads old, so the loop ends
// once this value is stored or another thread has stored one at least as large.
void svg_note_peak(std::size_t n) {
    std::size_t old = g_svg_inflate_peak.load(std::memory_order_relaxed);
    while (old < n && !g_svg_inflate_peak.compare_exchange_weak(old, n, std::memory_order_relaxed)) {}
}

SvgError svg_error_of(SvgError::Kind kind) {
    SvgError e;
    e.kind = kind;
    return e;
}

// Strict check ahead of the XML reader: stray continuation bytes, cut-off sequences, overlong
// forms, surrogates and values above 0x10FFFF all fail. Empty input passes.
bool svg_valid_utf8(std::span<const uint8_t> s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const uint8_t c = s[i];
        if (c < 0x80) { ++i; continue; }
        std::size_t n = 0;
        uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
        else return false;
        for (std::size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size() || (s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // The bytes C0 AF show why length is tested: they decode to 0x2F, which is below 0x80 and
        // fits in one byte, so the two-byte form is refused.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

} // namespace

std::size_t svg_inflate_peak_for_testing(bool reset) {
    // The exchange hands back the old value, so a resetting call still reports the peak it clears.
    if (reset) return g_svg_inflate_peak.exchange(0);
    return g_svg_inflate_peak.load();
}

// Data without the gzip signature is not copied: inflated stays empty, compressed stays false and
// the caller goes on with its own bytes. After an error inflated is empty too, so callers test
// error first.
SvgText svg_inflate(std::span<const uint8_t> data, std::size_t cap) {
    SvgText out;
    if (data.size() < 2 || data[0] != 0x1f || data[1] != 0x8b) {
        if (data.size() > cap) out.error = svg_error_of(SvgError::Kind::TooLarge);
        return out;
    }
    out.compressed = true;
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // format.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
        out.error = svg_error_of(SvgError::Kind::MalformedGzip);
        return out;
    }
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(data.size(), UINT32_MAX));
    std::vector<uint8_t>& buf = out.inflated;
    // Starts from a guess of four times the input, at least 4096 and at most cap. Input of 10,000
    // bytes starts with 40,000 and grows to 80,000 when that is full.
    buf.resize(std::min<std::size_t>(cap, std::max<std::size_t>(4096, data.size() * 4)));
    svg_note_peak(buf.size());
    std::size_t used = 0;
    int status = Z_OK;
    while (true) {
        if (used == buf.size()) {
            if (buf.size() >= cap) {
                // Full at the cap: one more byte of output means too large.
                uint8_t probe = 0;
                z.next_out = &probe;
                z.avail_out = 1;
                status = inflate(&z, Z_NO_FLUSH);
                // Output of exactly cap bytes is still accepted: the probe byte then stays
                // unwritten and inflate reports the end of the stream. Without the probe such data
                // could not be told from longer data.
                if (z.avail_out == 0) out.error = svg_error_of(SvgError::Kind::TooLarge);
                else if (status != Z_STREAM_END) out.error = svg_error_of(SvgError::Kind::MalformedGzip);
                break;
            }
            buf.resize(std::min(cap, buf.size() * 2));
            svg_note_peak(buf.size());
        }
        z.next_out = buf.data() + used;
        z.avail_out = static_cast<uInt>(std::min<std::size_t>(buf.size() - used, UINT32_MAX));
        const std::size_t before = z.avail_out;
        status = inflate(&z, Z_NO_FLUSH);
        used += before - z.avail_out;
        if (status == Z_STREAM_END) break;
        // Z_BUF_ERROR is not fatal by itself: zlib also returns it when it lacks output room, and
        // the next turn cures that by growing the buffer.
        if (status != Z_OK && status != Z_BUF_ERROR) {
            out.error = svg_error_of(SvgError::Kind::MalformedGzip);
            break;
        }
        if (status == Z_BUF_ERROR && z.avail_in == 0 && z.avail_out != 0) {
            // The stream ended before its end marker.
            out.error = svg_error_of(SvgError::Kind::MalformedGzip);
            break;
        }
    }
    // The loop is left by break alone, so zlib's state is released here on failure as well as on
    // success.
    inflateEnd(&z);
    if (out.error) {
        out.inflated.clear();
        out.inflated.shrink_to_fit();
    } else {
        // Drops the unused tail of the buffer; its zero bytes would otherwise be taken for
        // document text.
        buf.resize(used);
    }
    return out;
}

// --- XML -------------------------------------------------------------------

namespace {

// State of one document's build. A nested SVG gets its own instance with its own sheet, error and
// parents, sharing just the options and the element counter. Both places that create one fill the
// leading fields by position, so a new or moved field there changes what they set.
struct SvgBuild {
    const SvgOptions& options;
    SvgSheet sheet;
    std::size_t* elements;   // shared by nested SVGs
    std::size_t nesting = 0; // data-URL SVGs above this one
    std::size_t base_depth = 0; // elements above this document, nested ones included
    std::optional<SvgError> error;
    // Runs in step with chosen: the answer to requested[i] is chosen[i], so the two are extended
    // together.
    std::vector<SvgFontRequest> requested;
    std::vector<std::optional<uint32_t>> chosen;
    // The elements open around the one being built, for the sheet's
    // combinators: each one's parent.
    std::unordered_map<const SvgNode*, const SvgNode*> parents;
    const SvgNode* current_parent = nullptr;
};

SvgError svg_xml_error(SvgXmlErrorKind kind, std::size_t offset) {
    SvgError e;
    e.kind = SvgError::Kind::Xml;
    e.xml = kind;
    e.offset = offset;
    return e;
}

void svg_append_utf8(std::string& out, uint32_t cp) {
    char buf[4];
    out.append(buf, encode_utf8(static_cast<char32_t>(cp), buf));
}

// Replaces the five predefined and the numeric references; any other
// reference is the error, named as written.
std::optional<std::string> svg_unescape(std::string_view in, std::string& unknown) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Copies everything but references. For "&#x41;" the digits give 4, then 4 * 16 + 1 = 65,
        // and "A" is appended.
        if (in[i] != '&') { out += in[i]; continue; }
        const std::size_t semi = in.find(';', i + 1);
        const std::string_view name = semi == std::string_view::npos ? in.substr(i + 1) : in.substr(i + 1, semi - i - 1);
        // Without a semicolon the name would run to the end of the text, so it is cut at the first
        // space, quote or "<": "&foo bar" reports "foo".
        if (semi == std::string_view::npos) { unknown = std::string(name.substr(0, name.find_first_of(" <\"'"))); return std::nullopt; }
        if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "amp") out += '&';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            uint32_t cp = 0;
            bool ok = !digits.empty();
            for (char c : digits) {
                const int d = c >= '0' && c <= '9' ? c - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                // Testing cp before the multiplication keeps it from wrapping: at most 0x10FFFF *
                // 16 + 15 is reached, which fits 32 bits, and the next digit or the check below
                // refuses it.
                if (d < 0 || cp > 0x10FFFF) { ok = false; break; }
                cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
            }
            // Zero and surrogates are no XML characters, so they fail like an unknown entity and
            // are named as written, with the "#".
            if (!ok || cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { unknown = std::string(name); return std::nullopt; }
            svg_append_utf8(out, cp);
        } else {
            unknown = std::string(name);
            return std::nullopt;
        }
        // Continues after the semicolon, so replaced text is not read again: "&amp;lt;" becomes
        // "&lt;" and not "<".
        i = semi;
    }
    return out;
}

std::string_view svg_trim(std::string_view s) { return svg_css_trim(s); }

// Splits at semicolons and then at the first colon, so a value may hold further colons. "fill:
// red; stroke:blue;" gives two pairs; the empty piece after the last semicolon has no colon and is
// dropped, as is a piece with an empty key.
void svg_split_style(std::string_view style, std::vector<SvgAttr>& out) {
    std::size_t at = 0;
    while (at <= style.size()) {
        std::size_t end = style.find(';', at);
        if (end == std::string_view::npos) end = style.size();
        const std::string_view decl = style.substr(at, end - at);
        const std::size_t colon = decl.find(':');
        if (colon != std::string_view::npos) {
            const std::string_view key = svg_trim(decl.substr(0, colon));
            if (!key.empty()) out.push_back({std::string(key), std::string(svg_trim(decl.substr(colon + 1)))});
        }
        at = end + 1;
    }
}

// The expected tag at a mismatched closing tag: the open elements are
// tracked by a plain scan up to `offset` (only on this error path).
std::string svg_open_tag_at(std::string_view text, std::size_t offset, std::string& found) {
    // Views into text, innermost element last. For "<a><b></a>" with offset 6 the stack is a, b
    // when the closing tag is met, so found becomes "a" and "b" is returned.
    std::vector<std::string_view> open;
    std::size_t i = 0;
    const auto name_at = [&](std::size_t from) {
        std::size_t e = from;
        while (e < text.size() && !std::isspace(static_cast<unsigned char>(text[e])) && text[e] != '>' && text[e] != '/') ++e;
        return text.substr(from, e - from);
    };
    while (i < text.size() && i <= offset) {
        const std::size_t lt = text.find('<', i);
        // A tag that starts exactly at offset is still read, since that is the closing tag the
        // error is about.
        if (lt == std::string_view::npos || lt > offset) break;
        // Comments, CDATA sections, instructions and declarations are jumped over whole, because a
        // "<" inside the first two opens no element. An unclosed one ends the scan.
        if (text.compare(lt, 4, "<!--") == 0) { i = text.find("-->", lt); i = i == std::string_view::npos ? text.size() : i + 3; continue; }
        if (text.compare(lt, 9, "<![CDATA[") == 0) { i = text.find("]]>", lt); i = i == std::string_view::npos ? text.size() : i + 3; continue; }
        if (text.compare(lt, 2, "<?") == 0 || text.compare(lt, 2, "<!") == 0) { i = text.find('>', lt); i = i == std::string_view::npos ? text.size() : i + 1; continue; }
        if (text.compare(lt, 2, "</") == 0) {
            const std::string_view name = name_at(lt + 2);
            if (!open.empty() && open.back() == name) open.pop_back();
            else { found = std::string(name); return open.empty() ? std::string() : std::string(open.back()); }
            i = lt + 2;
            continue;
        }
        const std::string_view name = name_at(lt + 1);
        std::size_t j = lt + 1;
        char quote = 0;
        // Looks for the end of the start tag while tracking quotes, since an attribute value may
        // legally contain ">".
        for (; j < text.size(); ++j) {
            if (quote) { if (text[j] == quote) quote = 0; }
            else if (text[j] == '"' || text[j] == '\'') quote = text[j];
            else if (text[j] == '>') break;
        }
        if (j >= text.size()) break;
        // A self-closing tag has a slash just before the ">" and leaves nothing open.
        if (text[j - 1] != '/') open.push_back(name);
        i = j + 1;
    }
    return open.empty() ? std::string() : std::string(open.back());
}

// svg_build_document handles a missing root, a mismatched end tag and lack of memory before it
// asks for words, so from there the other statuses arrive.
std::string svg_status_words(pugi::xml_parse_status status) {
    switch (status) {
    case pugi::status_unrecognized_tag: return "unrecognized tag";
    case pugi::status_bad_pi: return "malformed processing instruction";
    case pugi::status_bad_comment: return "malformed comment";
    case pugi::status_bad_cdata: return "malformed CDATA section";
    case pugi::status_bad_doctype: return "malformed document type declaration";
    case pugi::status_bad_pcdata: return "malformed text";
    case pugi::status_bad_start_element: return "malformed start tag";
    case pugi::status_bad_attribute: return "malformed attribute";
    case pugi::status_bad_end_element: return "malformed end tag";
    case pugi::status_end_element_mismatch: return "mismatched end tag";
    case pugi::status_out_of_memory: return "file is too large";
    default: return "malformed document";
    }
}

// Declared ahead because the build is recursive across functions: a document builds nodes, an
// image node may decode a data URL, and that may build a document again.
Rc<const SvgTree> svg_build_document(std::string_view text, SvgBuild& b);

bool svg_is_whitespace(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

// Takes both the standard alphabet and the URL form, where "-" and "_" stand in for "+" and "/".
// Any other character gives -1.
int svg_base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

std::optional<std::vector<uint8_t>> svg_decode_data(std::string_view payload, bool base64) {
    std::vector<uint8_t> out;
    if (base64) {
        uint32_t acc = 0;
        int bits = 0;
        for (char c : payload) {
            // Padding and whitespace are skipped wherever they stand, so wrapped base64 decodes.
            if (c == '=' || std::isspace(static_cast<unsigned char>(c))) continue;
            const int v = svg_base64_value(c);
            if (v < 0) return std::nullopt;
            // Each character adds six bits and a byte leaves once eight are there. "TQ==" gives
            // 19, then 19 * 64 + 16 = 1232 with 12 bits; shifted right by 4 that is 77, "M". The
            // four bits left over are dropped. Old high bits may overflow acc, which does no harm
            // as output takes the low ones.
            acc = (acc << 6) | static_cast<uint32_t>(v);
            bits += 6;
            if (bits >= 8) { bits -= 8; out.push_back(static_cast<uint8_t>(acc >> bits)); }
        }
        return out;
    }
    for (std::size_t i = 0; i < payload.size(); ++i) {
        // A percent sign needs two hex digits after it, or the whole payload is refused. All other
        // bytes, "+" included, pass through unchanged.
        if (payload[i] == '%' && i + 2 < payload.size()) {
            const auto hexv = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
            const int hi = hexv(payload[i + 1]), lo = hexv(payload[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(static_cast<uint8_t>(hi * 16 + lo));
            i += 2;
        } else if (payload[i] == '%') {
            return std::nullopt;
        } else {
            out.push_back(static_cast<uint8_t>(payload[i]));
        }
    }
    return out;
}

// Goes by leading bytes. A RIFF file counts only with "WEBP" at byte 8, hence the test for 12
// bytes. Gzip data is taken for compressed SVG, and so is anything that starts with "<".
std::optional<SvgImageKind> svg_kind_of_bytes(std::span<const uint8_t> d) {
    const auto starts = [&](std::string_view p) { return d.size() >= p.size() && std::memcmp(d.data(), p.data(), p.size()) == 0; };
    if (starts(std::string_view("\x89PNG\r\n\x1a\n", 8))) return SvgImageKind::Png;
    if (starts("\xff\xd8\xff")) return SvgImageKind::Jpeg;
    if (starts("GIF87a") || starts("GIF89a")) return SvgImageKind::Gif;
    if (starts("RIFF") && d.size() >= 12 && std::memcmp(d.data() + 8, "WEBP", 4) == 0) return SvgImageKind::Webp;
    if (starts("\x1f\x8b") || starts("<")) return SvgImageKind::Svg;
    return std::nullopt;
}

// Our default data handler: base64 or percent encoding; the MIME type
// names the kind, else the signature does. Undecodable data is skipped.
std::optional<SvgEmbeddedImage> svg_data_url(std::string_view href, std::size_t depth, SvgBuild& b) {
    const std::size_t comma = href.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    // The caller has checked the "data:" prefix, which holds no comma, so comma is at least 5 and
    // the subtraction cannot wrap.
    std::string_view meta = href.substr(5, comma - 5);
    const bool base64 = meta.size() >= 7 && meta.substr(meta.size() - 7) == ";base64";
    if (base64) meta.remove_suffix(7);
    const std::string_view mime = meta.substr(0, meta.find(';'));
    std::optional<std::vector<uint8_t>> bytes = svg_decode_data(href.substr(comma + 1), base64);
    if (!bytes) return std::nullopt;
    std::optional<SvgImageKind> kind;
    if (mime == "image/png") kind = SvgImageKind::Png;
    else if (mime == "image/jpeg" || mime == "image/jpg") kind = SvgImageKind::Jpeg;
    else if (mime == "image/gif") kind = SvgImageKind::Gif;
    else if (mime == "image/webp") kind = SvgImageKind::Webp;
    else if (mime == "image/svg+xml") kind = SvgImageKind::Svg;
    else kind = svg_kind_of_bytes(*bytes);
    if (!kind) return std::nullopt;
    // The blob's span points into this vector, so the vector is put behind a shared owner first
    // and the span is taken from its final place.
    auto owner = std::make_shared<std::vector<uint8_t>>(std::move(*bytes));
    SvgEmbeddedImage image;
    image.kind = *kind;
    image.data = SvgBlob{owner, std::span<const uint8_t>(*owner)};
    // Raster bytes are returned as they are, without decoding; just SVG data is parsed further.
    if (*kind != SvgImageKind::Svg) return image;
    if (b.nesting + 1 >= kSvgMaxNestedImages) return std::nullopt;
    SvgText text = svg_inflate(image.data.bytes);
    if (text.error) return std::nullopt;
    const std::span<const uint8_t> plain = text.compressed ? std::span<const uint8_t>(text.inflated) : image.data.bytes;
    if (!svg_valid_utf8(plain)) return std::nullopt;
    // The counter pointer is shared, so nested elements use up the outer budget. The image's own
    // depth becomes the base depth: an image at depth 10 puts the nested root at depth 11.
    SvgBuild inner{b.options, {}, b.elements, b.nesting + 1, depth, std::nullopt, {}, {}};
    Rc<const SvgTree> tree =
        svg_build_document(std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()), inner);
    if (inner.error) {
        // Running out of the shared budget ends the whole parse.
        if (inner.error->kind == SvgError::Kind::TooLarge) b.error = inner.error;
        // Any other failure inside the nested SVG costs just this image; the outer document goes
        // on without it.
        return std::nullopt;
    }
    image.tree = std::move(tree);
    return image;
}

// --- Text faces ------------------------------------------------------------

struct SvgTextStyle {
    std::string family = "";
    int weight = 400;
    SvgFontStyle style = SvgFontStyle::Normal;
    SvgStretch stretch = SvgStretch::Normal;
};

// Keeps the order of the list, which is the order of preference, and skips empty entries. An empty
// list gives no families.
std::vector<SvgFontFamily> svg_parse_families(std::string_view list) {
    static constexpr std::string_view kGeneric[] = {"serif", "sans-serif", "monospace", "cursive", "fantasy",
                                                    "system-ui", "math", "emoji", "ui-serif", "ui-sans-serif",
                                                    "ui-monospace", "ui-rounded", "fangsong"};
    std::vector<SvgFontFamily> out;
    std::size_t at = 0;
    while (at <= list.size()) {
        std::size_t end = list.find(',', at);
        if (end == std::string_view::npos) end = list.size();
        std::string_view name = svg_trim(list.substr(at, end - at));
        // Quotes make a keyword an ordinary name: serif is generic, while "serif" in quotes is a
        // family called serif.
        const bool quoted = name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front();
        if (quoted) name = name.substr(1, name.size() - 2);
        if (!name.empty()) {
            const bool generic = !quoted && std::find(std::begin(kGeneric), std::end(kGeneric), name) != std::end(kGeneric);
            out.push_back({std::string(name), generic});
        }
        at = end + 1;
    }
    return out;
}

// Overwrites just what the element sets, so ts must come in holding the parent's values.
void svg_inherit_text(const SvgNode& node, SvgTextStyle& ts) {
    if (const std::string* f = node.property("font-family")) ts.family = *f;
    // The relative words step from the inherited weight: bolder turns 300 into 400, 400 into 700
    // and 700 into 900; lighter turns 900 into 700, 700 into 400 and 400 into 100. Numbers are
    // limited to five digits, which keeps stoi in range, and other text leaves the weight as
    // inherited.
    if (const std::string* w = node.property("font-weight")) {
        if (*w == "normal") ts.weight = 400;
        else if (*w == "bold") ts.weight = 700;
        else if (*w == "bolder") ts.weight = ts.weight < 350 ? 400 : ts.weight < 550 ? 700 : 900;
        else if (*w == "lighter") ts.weight = ts.weight < 550 ? 100 : ts.weight < 750 ? 400 : 700;
        else if (!w->empty() && std::all_of(w->begin(), w->end(), [](char c) { return c >= '0' && c <= '9'; }) && w->size() < 6)
            ts.weight = std::stoi(*w);
    }
    if (const std::string* st = node.property("font-style"))
        ts.style = *st == "italic" ? SvgFontStyle::Italic : *st == "oblique" ? SvgFontStyle::Oblique : SvgFontStyle::Normal;
    if (const std::string* sx = node.property("font-stretch")) {
        static constexpr std::string_view kNames[] = {"ultra-condensed", "extra-condensed", "condensed",
                                                      "semi-condensed",  "normal",          "semi-expanded",
                                                      "expanded",        "extra-expanded",  "ultra-expanded"};
        // The index is cast to SvgStretch, so the names must stay in the order of its enumerators.
        // An unknown name keeps the inherited stretch.
        for (std::size_t i = 0; i < std::size(kNames); ++i)
            if (*sx == kNames[i]) ts.stretch = static_cast<SvgStretch>(i);
    }
}

std::u32string svg_decode_chars(std::string_view s) {
    std::u32string out;
    // The loop has no step of its own: decode_utf8 has to move i past each character it reads.
    for (std::size_t i = 0; i < s.size();) out += decode_utf8(s, i);
    return out;
}

// One font request per distinct style, the fallback for each character the
// faces so far lack.
void svg_choose_faces(SvgNode& node, const SvgTextStyle& ts, SvgBuild& b) {
    // Without hooks or a font list there is nobody to ask, and faces stays empty.
    if (!b.options.hooks || !b.options.fonts) return;
    SvgFontRequest req;
    req.families = svg_parse_families(ts.family);
    if (!b.options.font_family.empty()) req.families.push_back({b.options.font_family, false});
    req.weight = ts.weight;
    req.style = ts.style;
    req.stretch = ts.stretch;
    std::optional<uint32_t> face;
    // A linear search over earlier requests. A request that found no face is remembered as well,
    // so the hook is not asked for it again.
    auto it = std::find(b.requested.begin(), b.requested.end(), req);
    if (it != b.requested.end()) {
        face = b.chosen[static_cast<std::size_t>(it - b.requested.begin())];
    } else {
        face = b.options.hooks->select_font(req, *b.options.fonts);
        b.requested.push_back(std::move(req));
        b.chosen.push_back(face);
    }
    std::vector<uint32_t> tried;
    if (face) tried.push_back(*face);
    for (char32_t c : svg_decode_chars(node.text)) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') continue;
        // Faces are looked up by id for each character, since a hook call may add to the list and
        // a reference kept across it could dangle. A face without a covers function counts as
        // covering nothing.
        const bool covered = std::any_of(tried.begin(), tried.end(), [&](uint32_t id) {
            const SvgFace& f = b.options.fonts->face(id);
            return f.covers && f.covers(c);
        });
        if (covered) continue;
        // The fallback sees the faces tried so far. A face already among them is not added twice,
        // which keeps the ids in node.faces distinct and in order of first use.
        if (std::optional<uint32_t> extra = b.options.hooks->font_fallback(c, tried, *b.options.fonts))
            if (std::find(tried.begin(), tried.end(), *extra) == tried.end()) tried.push_back(*extra);
    }
    node.faces = std::move(tried);
}

// --- Style sheets ----------------------------------------------------------

// The sheet's declarations for an element: `property` takes the first, so
// important ones go before the element's own style, the others after it,
// the most specific first.
void svg_apply_sheet(SvgNode& node, const SvgBuild& b) {
    if (b.sheet.empty()) return;
    // Gives the sheet a way up the tree, as nodes hold no link to their parent. The root has no
    // entry and yields null, which ends the walk.
    const SvgParentOf parent = [&](const SvgNode& n) -> const SvgNode* {
        auto it = b.parents.find(&n);
        return it == b.parents.end() ? nullptr : it->second;
    };
    std::vector<const SvgDecl*> matched;
    b.sheet.match(node, parent, matched);
    std::vector<SvgAttr> important;
    // Matches are read from the back, so later ones in the list come first and win in
    // SvgNode::property.
    for (auto it = matched.rbegin(); it != matched.rend(); ++it) {
        if ((*it)->important) important.push_back({(*it)->name, (*it)->value});
        else node.style.push_back({(*it)->name, (*it)->value});
    }
    node.style.insert(node.style.begin(), important.begin(), important.end());
}

// --- Tree ------------------------------------------------------------------

bool svg_is_text_element(const SvgNode& n) {
    return n.ns.empty() && (n.name == "text" || n.name == "tspan" || n.name == "textPath");
}

// Recursive, one call per element. Failure is signalled through b.error with an empty result, so
// callers test the error before using the node. The text style is passed by value: changes made
// here reach the children but not the siblings.
Rc<const SvgNode> svg_build_node(const pugi::xml_node& x, std::size_t depth, SvgTextStyle ts, SvgBuild& b) {
    // Counts before allocating anything, so the element that goes over the limit is not built.
    if (++*b.elements > kSvgMaxElements || depth > kSvgMaxDepth) {
        b.error = svg_error_of(SvgError::Kind::TooLarge);
        return {};
    }
    auto node = make_counted<SvgNode>();
    // Takes the parent set by the caller and clears it at once, so that it is used for one node.
    // The sheet needs the link now, before the node is attached to its parent.
    if (b.current_parent) b.parents.emplace(node.get(), b.current_parent);
    b.current_parent = nullptr;
    std::string_view qname = x.name();
    std::string_view prefix;
    if (const std::size_t colon = qname.find(':'); colon != std::string_view::npos) {
        prefix = qname.substr(0, colon);
        qname = qname.substr(colon + 1);
    }
    // The namespace in scope for the prefix.
    const std::string xmlns = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
    std::string uri;
    // Walks from the element outward, so the nearest declaration wins. For a prefix p the
    // attribute looked for is "xmlns:p".
    for (pugi::xml_node p = x; p; p = p.parent()) {
        if (pugi::xml_attribute a = p.attribute(xmlns.c_str())) { uri = a.value(); break; }
    }
    node->name = std::string(qname);
    // An unprefixed element with no namespace declared is treated as SVG, so files that leave out
    // xmlns still work. A prefix that was never declared is kept as the namespace itself, which
    // stops such an element from passing for SVG.
    if (uri != kSvgNs && !(uri.empty() && prefix.empty())) node->ns = uri.empty() ? std::string(prefix) : uri;
    std::unordered_set<std::string_view> seen;
    for (pugi::xml_attribute a : x.attributes()) {
        const std::string_view name = a.name();
        // Names are compared as written, prefix included. The views point into the pugixml
        // document, which outlives this call.
        if (!seen.insert(name).second) {
            SvgError e = svg_xml_error(SvgXmlErrorKind::DuplicatedAttribute, static_cast<std::size_t>(x.offset_debug()));
            e.name = std::string(name);
            b.error = std::move(e);
            return {};
        }
        std::string unknown;
        std::optional<std::string> value = svg_unescape(a.value(), unknown);
        if (!value) {
            // The offset is that of the element, even though the bad reference stands in one of
            // its attributes.
            SvgError e = svg_xml_error(SvgXmlErrorKind::UnknownEntity, static_cast<std::size_t>(x.offset_debug()));
            e.name = std::move(unknown);
            b.error = std::move(e);
            return {};
        }
        // Must run before the value is moved away on the next line. The attribute is also kept
        // whole in attrs.
        if (name == "style") svg_split_style(*value, node->style);
        node->attrs.push_back({std::string(name), std::move(*value)});
    }
    // Selectors can test attributes, so all of them must be read by now; and the sheet may set
    // font properties, so it has to come before the inherited text style is updated.
    svg_apply_sheet(*node, b);
    svg_inherit_text(*node, ts);
    for (pugi::xml_node c : x.children()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            std::string unknown;
            // CDATA is literal, so its "&amp;" stays five characters; plain text has its
            // references replaced.
            std::optional<std::string> value =
                c.type() == pugi::node_cdata ? std::optional<std::string>(c.value()) : svg_unescape(c.value(), unknown);
            if (!value) {
                SvgError e = svg_xml_error(SvgXmlErrorKind::UnknownEntity, static_cast<std::size_t>(c.offset_debug()));
                e.name = std::move(unknown);
                b.error = std::move(e);
                return {};
            }
            node->text += *value;
        } else if (c.type() == pugi::node_element) {
            b.current_parent = node.get();
            Rc<const SvgNode> child = svg_build_node(c, depth + 1, ts, b);
            if (b.error) return {};
            // Taken before later text is appended: "ab<tspan/>cd" gives the text "abcd" with
            // child_at 2. child_at and children grow together, one entry per child.
            node->child_at.push_back(static_cast<uint32_t>(std::min<std::size_t>(node->text.size(), UINT32_MAX)));
            node->children.push_back(std::move(child));
        }
    }
    if (node->ns.empty() && node->name == "image") {
        // The plain href wins over the older xlink:href when both are there.
        const std::string* href = node->attr("href");
        if (!href) href = node->attr("xlink:href");
        if (href) {
            if (href->compare(0, 5, "data:") == 0) node->image = svg_data_url(*href, depth, b);
            else if (b.options.hooks) node->image = b.options.hooks->image(*href);
            // An image that cannot be resolved is no error; this catches a nested SVG that used up
            // the shared limits.
            if (b.error) return {};
        }
    }
    // Comes after the children loop so that the node's own text is complete. Text inside a tspan
    // belongs to that node and was handled in its own call.
    if (svg_is_text_element(*node) && !svg_is_whitespace(node->text)) svg_choose_faces(*node, ts, b);
    return Rc<const SvgNode>(std::move(node));
}

// Accepts commas and whitespace between the four numbers. Fewer than four count as no viewBox at
// all, while text after the fourth is ignored.
std::optional<std::array<double, 4>> svg_view_box(const SvgNode& root) {
    const std::string* v = root.attr("viewBox");
    if (!v) return std::nullopt;
    std::array<double, 4> out{};
    std::string text = *v;
    std::replace(text.begin(), text.end(), ',', ' ');
    const char* p = text.c_str();
    for (double& d : out) {
        char* end = nullptr;
        d = std::strtod(p, &end);
        if (end == p) return std::nullopt;
        p = end;
    }
    return out;
}

std::optional<SvgSize> svg_root_size(const SvgNode& root, const SvgOptions& options) {
    const std::optional<std::array<double, 4>> vb = svg_view_box(root);
    // A viewBox that is there but has no positive width and height makes the size invalid. The
    // negated comparison also catches NaN, for which "<= 0" would be false.
    if (vb && (!((*vb)[2] > 0) || !((*vb)[3] > 0))) return std::nullopt;
    const double base_w = vb ? (*vb)[2] : 100, base_h = vb ? (*vb)[3] : 100;
    // With a viewBox of 200 by 100, a width of "50%" is 100 and a missing width is 200. Without
    // one, percentages are of 100 and a missing side takes the default size. Text that is no
    // length makes the whole size invalid.
    const auto side = [&](const char* name, double base, double fallback) -> std::optional<double> {
        const std::string* text = root.attr(name);
        if (!text || *text == "auto") return vb ? base : fallback;
        return svg_parse_length(*text, base);
    };
    const std::optional<double> w = side("width", base_w, options.default_size.width);
    const std::optional<double> h = side("height", base_h, options.default_size.height);
    if (!w || !h || !std::isfinite(*w) || !std::isfinite(*h) || !(*w > 0) || !(*h > 0)) return std::nullopt;
    const auto fw = static_cast<float>(*w), fh = static_cast<float>(*h);
    // Checked again because the narrowing can spoil a good value: 1e-60 is positive as a double
    // but zero as a float.
    if (!std::isfinite(fw) || !std::isfinite(fh) || !(fw > 0) || !(fh > 0)) return std::nullopt;
    return SvgSize{fw, fh};
}

// Used for the outer document and for nested ones. The pugixml document dies at the end of the
// call, so the nodes copy every string they keep.
Rc<const SvgTree> svg_build_document(std::string_view text, SvgBuild& b) {
    pugi::xml_document doc;
    // Escapes are turned off so that references arrive as written for svg_unescape. With them on,
    // pugixml would replace the known ones and leave unknown ones unnoticed.
    const unsigned flags = (pugi::parse_default | pugi::parse_cdata) & ~pugi::parse_escapes & ~pugi::parse_doctype;
    const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), flags, pugi::encoding_utf8);
    if (!result) {
        const auto offset = static_cast<std::size_t>(std::max<ptrdiff_t>(0, result.offset));
        if (result.status == pugi::status_no_document_element) {
            b.error = svg_xml_error(SvgXmlErrorKind::NoRootNode, offset);
        } else if (result.status == pugi::status_end_element_mismatch) {
            // Steps back to the "</" of the closing tag, so the reported offset and the limit of
            // the svg_open_tag_at scan are both the start of that tag.
            std::size_t at = text.rfind("</", std::min(offset, text.size()));
            if (at == std::string_view::npos) at = offset;
            SvgError e = svg_xml_error(SvgXmlErrorKind::UnexpectedCloseTag, at);
            e.expected = svg_open_tag_at(text, at, e.name);
            b.error = std::move(e);
        } else if (result.status == pugi::status_out_of_memory) {
            b.error = svg_error_of(SvgError::Kind::TooLarge);
        } else {
            SvgError e = svg_xml_error(SvgXmlErrorKind::Other, offset);
            e.description = svg_status_words(result.status);
            b.error = std::move(e);
        }
        return {};
    }
    const pugi::xml_node root = doc.document_element();
    std::string_view root_name = root.name();
    // Drops a prefix, so "svg:svg" is a valid root as well. An absent root has an empty name and
    // fails the same test.
    if (const std::size_t colon = root_name.find(':'); colon != std::string_view::npos) root_name.remove_prefix(colon + 1);
    if (!root || root_name != "svg") {
        b.error = svg_xml_error(SvgXmlErrorKind::NoRootNode, 0);
        return {};
    }
    // The sheets come first: a rule applies to elements before its `<style>`.
    std::vector<pugi::xml_node> walk{root};
    // Uses a list of its own instead of recursion, because the depth limit is enforced later, in
    // svg_build_node. Children are pushed last to first, so they are popped in document order and
    // sheets are parsed in that order.
    while (!walk.empty()) {
        const pugi::xml_node at = walk.back();
        walk.pop_back();
        for (pugi::xml_node c = at.last_child(); c; c = c.previous_sibling())
            if (c.type() == pugi::node_element) walk.push_back(c);
        std::string_view local = at.name();
        if (const std::size_t colon = local.find(':'); colon != std::string_view::npos) local.remove_prefix(colon + 1);
        if (local != "style") continue;
        std::string css;
        for (pugi::xml_node c : at.children()) {
            std::string unknown;
            // A run with an unknown reference adds nothing here. It is not lost as an error:
            // svg_build_node reads the same text again and reports it.
            if (c.type() == pugi::node_cdata) css += c.value();
            else if (c.type() == pugi::node_pcdata) css += svg_unescape(c.value(), unknown).value_or("");
        }
        b.sheet.parse(css);
    }
    // The root of the outer document has depth 1, as its base depth is 0.
    Rc<const SvgNode> node = svg_build_node(root, b.base_depth + 1, SvgTextStyle{}, b);
    if (b.error) return {};
    // Needs the built root, since it reads width, height and viewBox from the unescaped
    // attributes.
    const std::optional<SvgSize> size = svg_root_size(*node, b.options);
    if (!size) {
        b.error = svg_error_of(SvgError::Kind::InvalidSize);
        return {};
    }
    auto tree = make_counted<SvgTree>();
    tree->root = std::move(node);
    tree->size = *size;
    return Rc<const SvgTree>(std::move(tree));
}

} // namespace

std::string svg_css_without_comments(std::string_view css) {
    std::string text;
    text.reserve(css.size());
    for (std::size_t i = 0; i < css.size(); ++i) {
        if (css.compare(i, 2, "/*") == 0) {
            const std::size_t end = css.find("*/", i + 2);
            if (end == std::string_view::npos) break;
            i = end + 1;
            continue;
        }
        text += css[i];
    }
    return text;
}

const std::string* SvgNode::attr(std::string_view key) const {
    for (const SvgAttr& a : attrs)
        if (a.name == key) return &a.value;
    return nullptr;
}

// The pointer leads into the node and is good for as long as the node lives. When a name occurs
// twice, the first entry wins, and svg_apply_sheet relies on that order.
const std::string* SvgNode::property(std::string_view key) const {
    for (const SvgAttr& a : style)
        if (a.name == key) return &a.value;
    return attr(key);
}

// Starts with an empty list and not a null pointer, as size, face and push use it without a check.
SvgFontDb::SvgFontDb() : faces_(std::make_shared<std::vector<SvgFace>>()) {}

uint32_t SvgFontDb::push(SvgFace face) {
    // Leaves the other holder's list as it was. The copy keeps the order, so ids given out earlier
    // mean the same faces in both.
    if (faces_.use_count() > 1) faces_ = std::make_shared<std::vector<SvgFace>>(*faces_);
    faces_->push_back(std::move(face));
    return static_cast<uint32_t>(faces_->size() - 1);
}

std::optional<double> svg_parse_length(std::string_view text, double percent_of) {
    // strtod needs a terminating zero, which a view does not promise, hence the copy.
    const std::string s(text);
    const char* begin = s.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    if (end == begin) return std::nullopt;
    // Whatever follows the number is the unit. Trailing whitespace is allowed, but a gap before
    // the unit is not: "10 px" leaves " px" and gives none.
    std::string_view unit(end);
    while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back()))) unit.remove_suffix(1);
    if (unit.empty() || unit == "px") return v;
    if (unit == "in") return v * 96;
    // Physical units go through the inch: 2.54cm and 72pt are both 96. Negative numbers pass, so a
    // caller that needs a positive length has to check.
    if (unit == "cm") return v * 96 / 2.54;
    if (unit == "mm") return v * 96 / 25.4;
    if (unit == "pt") return v * 4 / 3;
    if (unit == "pc") return v * 16;
    // The font-relative units are fixed here, 12 for em and 6 for ex, and do not follow the
    // element's font size.
    if (unit == "em") return v * 12;
    if (unit == "ex") return v * 6;
    if (unit == "%") return v / 100 * percent_of;
    return std::nullopt;
}

// Sets either tree or error, not both. The steps depend on each other: the text must be inflated
// before its encoding can be checked, and be valid UTF-8 before it is read as XML.
SvgParsed svg_parse(std::span<const uint8_t> data, const SvgOptions& options) {
    SvgParsed out;
    SvgText text = svg_inflate(data);
    if (text.error) {
        out.error = std::move(text.error);
        return out;
    }
    const std::span<const uint8_t> plain = text.compressed ? std::span<const uint8_t>(text.inflated) : data;
    if (!svg_valid_utf8(plain)) {
        out.error = svg_error_of(SvgError::Kind::NotUtf8);
        return out;
    }
    // One counter for the whole parse; nested SVGs reach it through the pointer, so it has to live
    // until the build is done.
    std::size_t elements = 0;
    SvgBuild b{options, {}, &elements, 0, 0, std::nullopt, {}, {}};
    Rc<const SvgTree> tree =
        svg_build_document(std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()), b);
    // The error decides, not the tree, which is empty whenever an error was set.
    if (b.error) out.error = std::move(b.error);
    else out.tree = std::move(tree);
    return out;
}

} // namespace glyve::svg
