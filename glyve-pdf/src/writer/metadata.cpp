/*
 * Formats dates for the Info dictionary and XMP, and builds the XMP packet as one string. Text
 * passes through metadata_xml_text, which keeps the packet ASCII and well formed, while tags and
 * the identification block are appended as given. The two date writers share the digit helpers and
 * cut a date short at its first missing part, but differ in separators and in how they write a
 * zero offset.
 */
#include "glyve-pdf/src/writer/metadata.hpp"

#include <cstdio>

namespace glyve::pdfw {

namespace {

void metadata_two(std::string& out, unsigned v) {
    // Writes exactly two digits, so 7 becomes "07"; a value above 99 would lose its higher digits.
    out.push_back(static_cast<char>('0' + (v / 10) % 10));
    out.push_back(static_cast<char>('0' + v % 10));
}

void metadata_year(std::string& out, int32_t year) {
    char buf[8];
    // Clamping to 0 … 9999 keeps the year at four digits, as both date formats expect, and within
    // the buffer.
    std::snprintf(buf, sizeof buf, "%04d", year < 0 ? 0 : (year > 9999 ? 9999 : year));
    out.append(buf);
}

// Text as XML character data, every character outside ASCII as a reference.
void metadata_xml_text(std::string& out, std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
            case '<': out.append("&lt;"); break;
            case '>': out.append("&gt;"); break;
            case '&': out.append("&amp;"); break;
            case '"': out.append("&quot;"); break;
            default:
                // XML 1.0 does not allow most control characters even as references, so they
                // become spaces. A carriage return is replaced too.
                if (c < 0x20 && c != '\t' && c != '\n') out.push_back(' ');
                else out.push_back(static_cast<char>(c));
            }
            ++i;
            continue;
        }
        // The lead byte gives the sequence length; a stray continuation byte falls through to 1
        // and is treated as malformed.
        int len = (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : (c & 0xf8) == 0xf0 ? 4 : 1;
        char32_t cp = len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
        // The length check comes first, so a sequence cut off by the end of the text is never read
        // past it.
        bool ok = len > 1 && i + static_cast<std::size_t>(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            ok = (b & 0xc0) == 0x80;
            // Each continuation byte adds six bits: for c3 b6, 3 shifted by six plus 0x36 gives
            // 0xF6, written as "&#xF6;".
            cp = (cp << 6) | (b & 0x3f);
        }
        // A malformed sequence yields one replacement character and skips a single byte, so
        // decoding picks up again at the next possible lead byte.
        if (!ok) cp = 0xfffd, len = 1;
        char buf[16];
        std::snprintf(buf, sizeof buf, "&#x%X;", static_cast<unsigned>(cp));
        out.append(buf);
        i += static_cast<std::size_t>(len);
    }
}

std::string metadata_xmp_date(const Date& d) {
    std::string out;
    metadata_year(out, d.year);
    // A part without the one before it is ignored: a day with no month leaves just the year.
    if (!d.month) return out;
    out.push_back('-'), metadata_two(out, *d.month);
    if (!d.day) return out;
    out.push_back('-'), metadata_two(out, *d.day);
    if (!d.hour) return out;
    out.push_back('T'), metadata_two(out, *d.hour);
    // Once there is an hour, minutes and seconds are written as well, as 00 when absent.
    out.push_back(':'), metadata_two(out, d.minute.value_or(0));
    out.push_back(':'), metadata_two(out, d.second.value_or(0));
    if (d.offset) {
        if (d.offset->hours == 0 && d.offset->minutes == 0) {
            out.push_back('Z');
        } else {
            out.push_back(d.offset->hours < 0 ? '-' : '+');
            // The sign was written above, so the magnitude is needed here. Negating promotes
            // int8_t to int and cannot overflow.
            metadata_two(out, static_cast<unsigned>(d.offset->hours < 0 ? -d.offset->hours : d.offset->hours));
            out.push_back(':'), metadata_two(out, d.offset->minutes);
        }
    }
    return out;
}

} // namespace

std::string pdf_date(const Date& d) {
    std::string out = "D:";
    metadata_year(out, d.year);
    if (d.month) {
        metadata_two(out, *d.month);
        if (d.day) metadata_two(out, *d.day);
    }
    // The time needs the full date before it, since the digits run together and are told apart by
    // position. With hour 9 and offset -5:30, 3 May 2024 becomes "D:20240503090000-05'30'".
    if (d.month && d.day && d.hour) {
        metadata_two(out, *d.hour);
        metadata_two(out, d.minute.value_or(0));
        metadata_two(out, d.second.value_or(0));
        if (d.offset) {
            // The sign comes from the hours alone, and a zero offset is written as +00'00' where
            // the XMP form uses Z.
            out.push_back(d.offset->hours < 0 ? '-' : '+');
            metadata_two(out, static_cast<unsigned>(d.offset->hours < 0 ? -d.offset->hours : d.offset->hours));
            out.push_back('\'');
            metadata_two(out, d.offset->minutes);
            out.push_back('\'');
        }
    }
    return out;
}

std::string xmp_packet(const Metadata& m, std::string_view producer, std::string_view document_id,
                       std::string_view instance_id, std::string_view identification) {
    std::string x;
    x.append("<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n");
    x.append("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n");
    x.append("<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n");
    x.append("<rdf:Description rdf:about=\"\"");
    x.append(" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"");
    x.append(" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"");
    x.append(" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"");
    x.append(" xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\">\n");
    // Titles and descriptions are language alternatives in XMP, so even a single text is wrapped
    // as the x-default entry.
    auto alt = [&](std::string_view tag, std::string_view text) {
        x.append("<").append(tag).append("><rdf:Alt><rdf:li xml:lang=\"x-default\">");
        metadata_xml_text(x, text);
        x.append("</rdf:li></rdf:Alt></").append(tag).append(">\n");
    };
    auto simple = [&](std::string_view tag, std::string_view text) {
        x.append("<").append(tag).append(">");
        metadata_xml_text(x, text);
        x.append("</").append(tag).append(">\n");
    };
    // The kind selects the RDF container: Seq for authors, whose order counts, and Bag for
    // unordered keywords and languages.
    auto list = [&](std::string_view tag, std::string_view kind, const std::vector<std::string>& items) {
        x.append("<").append(tag).append("><rdf:").append(kind).append(">");
        for (const auto& item : items) {
            x.append("<rdf:li>");
            metadata_xml_text(x, item);
            x.append("</rdf:li>");
        }
        x.append("</rdf:").append(kind).append("></").append(tag).append(">\n");
    };
    if (m.title) alt("dc:title", *m.title);
    if (!m.authors.empty()) list("dc:creator", "Seq", m.authors);
    if (m.description) alt("dc:description", *m.description);
    if (!m.keywords.empty()) list("dc:subject", "Bag", m.keywords);
    if (m.language) list("dc:language", "Bag", {*m.language});
    // Keywords appear twice, as separate dc:subject items above and here as one string, so "a" and
    // "b" also give "a, b".
    if (!m.keywords.empty()) {
        std::string joined;
        for (const auto& k : m.keywords) joined.append(joined.empty() ? "" : ", ").append(k);
        simple("pdf:Keywords", joined);
    }
    simple("pdf:Producer", producer);
    if (m.creator) simple("xmp:CreatorTool", *m.creator);
    if (m.date) {
        // One date serves as both creation and modification time, so the two agree.
        const std::string date = metadata_xmp_date(*m.date);
        simple("xmp:CreateDate", date);
        simple("xmp:ModifyDate", date);
    }
    simple("xmpMM:DocumentID", std::string("uuid:").append(document_id));
    simple("xmpMM:InstanceID", std::string("uuid:").append(instance_id));
    x.append("</rdf:Description>\n");
    // Goes in unescaped after the main description has closed, so it must already be well-formed
    // RDF and use prefixes it declares itself.
    x.append(identification);
    x.append("</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>");
    return x;
}

} // namespace glyve::pdfw
