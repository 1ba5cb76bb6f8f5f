/*
 * Rebuilds a CFF font as a CID-keyed one in which each glyph's CID equals its index. cid_keyed_cff
 * reads the tables through CffReader, gives a font without font dicts a single one, and copies
 * glyph programs and subroutines unchanged. The DICTs hold offsets to other parts, so every part
 * is built or measured first, the offsets are added up in output order, and only then is the file
 * put together. The views taken along the way point into the input, which must stay alive during
 * the call.
 */
#include "glyve-pdf/src/writer/cff.hpp"

#include <cstdint>
#include <vector>

namespace glyve::pdfw {

namespace {

// A slice of the input: an INDEX's items or a DICT's bytes.
struct CffIndex {
    std::vector<std::string_view> items;
    std::string_view raw;  // the whole INDEX, for copying unchanged
};

// A read past the end returns 0 and sets bad, which is not cleared again, so a caller can make
// several reads and test once before using the results.
struct CffReader {
    std::string_view d;
    bool bad = false;

    uint32_t byte(std::size_t at) {
        if (at >= d.size()) {
            bad = true;
            return 0;
        }
        return static_cast<uint8_t>(d[at]);
    }
    uint32_t uint(std::size_t at, int size) {
        uint32_t v = 0;
        // Most significant byte first: the bytes 01 02 give 258.
        for (int k = 0; k < size; ++k) v = v << 8 | byte(at + std::size_t(k));
        return v;
    }
    // The INDEX at `at`; `at` moves past it.
    CffIndex index(std::size_t& at) {
        CffIndex out;
        const std::size_t start = at;
        const uint32_t count = uint(at, 2);
        // An empty INDEX is its two count bytes alone, with no offset size or offsets after them.
        if (count == 0) {
            at += 2;
            out.raw = d.substr(std::min(start, d.size()), 2);
            return out;
        }
        const int off_size = static_cast<int>(byte(at + 2));
        if (off_size < 1 || off_size > 4) {
            bad = true;
            return out;
        }
        const std::size_t offsets = at + 3;
        // Stored offsets start at 1, so this points one byte before the first item. For an INDEX
        // at 0 with two items and one-byte offsets, the offsets sit at 3 to 5, data is 5, and
        // offset 1 leads to byte 6.
        const std::size_t data = offsets + (std::size_t(count) + 1) * std::size_t(off_size) - 1;
        if (data > d.size()) {
            bad = true;
            return out;
        }
        uint32_t prev = uint(offsets, off_size);
        for (uint32_t i = 1; i <= count && !bad; ++i) {
            const uint32_t next = uint(offsets + std::size_t(i) * std::size_t(off_size), off_size);
            // Offsets may not fall and no item may reach past the input; an equal pair is an empty
            // item.
            if (next < prev || data + next > d.size()) {
                bad = true;
                break;
            }
            out.items.push_back(d.substr(data + prev, next - prev));
            prev = next;
        }
        // After the loop prev holds the last offset, which marks the end of the data and so the
        // start of whatever follows.
        at = data + prev;
        out.raw = d.substr(start, at - start);
        return out;
    }
};

// One DICT entry: its operator (12 x as 1200 + x) and its operands' bytes.
struct CffEntry {
    int op = 0;
    std::string_view operands;
    // The operands decoded, with a real standing as 0, so only operands known to be integers, such
    // as sizes and offsets, should be read from here. Copies are made from the raw bytes instead.
    std::vector<double> values;
};

// Operands come before their operator, so values gather until an operator byte closes the entry.
// Returns false for a number that is cut short or a reserved byte; operands at the end without an
// operator are dropped.
bool cff_parse_dict(std::string_view dict, std::vector<CffEntry>& out) {
    std::size_t i = 0, start = 0;
    std::vector<double> values;
    while (i < dict.size()) {
        const uint8_t b = static_cast<uint8_t>(dict[i]);
        auto need = [&](std::size_t n) { return i + n <= dict.size(); };
        if (b <= 21) {
            int op = b;
            std::size_t len = 1;
            if (b == 12) {
                if (!need(2)) return false;
                op = 1200 + static_cast<uint8_t>(dict[i + 1]);
                len = 2;
            }
            out.push_back({op, dict.substr(start, i - start), std::move(values)});
            // A moved-from vector has no guaranteed content, so it is emptied before the next
            // entry.
            values.clear();
            i += len;
            start = i;
        } else if (b == 28) {
            if (!need(3)) return false;
            // The cast to a signed 16-bit type brings back negative values: ff 38 is −200.
            values.push_back(int16_t(uint16_t(uint8_t(dict[i + 1]) << 8 | uint8_t(dict[i + 2]))));
            i += 3;
        } else if (b == 29) {
            if (!need(5)) return false;
            values.push_back(int32_t(uint32_t(uint8_t(dict[i + 1])) << 24 | uint32_t(uint8_t(dict[i + 2])) << 16 |
                                     uint32_t(uint8_t(dict[i + 3])) << 8 | uint8_t(dict[i + 4])));
            i += 5;
        } else if (b == 30) {
            // A real: nibbles up to the 0xf end nibble. Only its bytes matter
            // here, never its value.
            ++i;
            bool end = false;
            while (i < dict.size() && !end) {
                const uint8_t n = static_cast<uint8_t>(dict[i++]);
                // The end mark can be in either half of a byte, so both are tested: 5f ends the
                // number as surely as ff does.
                end = (n & 0x0f) == 0x0f || (n >> 4) == 0x0f;
            }
            if (!end) return false;
            values.push_back(0);
        } else if (b >= 32 && b <= 246) {
            // One byte covers −107 to 107, with 139 as zero.
            values.push_back(int(b) - 139);
            ++i;
        } else if (b >= 247 && b <= 250) {
            if (!need(2)) return false;
            // Two bytes carry on from there: 247 0 is 108 and 250 255 is 1131. The next branch
            // mirrors this for −108 to −1131.
            values.push_back((int(b) - 247) * 256 + uint8_t(dict[i + 1]) + 108);
            i += 2;
        } else if (b >= 251 && b <= 254) {
            if (!need(2)) return false;
            values.push_back(-(int(b) - 251) * 256 - uint8_t(dict[i + 1]) - 108);
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

// Returns the first entry with the operator, or null. The pointer goes into the vector and is good
// only while that is left unchanged.
const CffEntry* cff_find(const std::vector<CffEntry>& dict, int op) {
    for (const CffEntry& e : dict) {
        if (e.op == op) return &e;
    }
    return nullptr;
}

void cff_put(std::string& out, uint32_t v, int size) {
    for (int k = size - 1; k >= 0; --k) out.push_back(static_cast<char>(v >> (8 * k)));
}

// Offsets are always five bytes, so a DICT's size never depends on them.
void cff_int5(std::string& out, int64_t v) {
    out.push_back(29);
    cff_put(out, static_cast<uint32_t>(static_cast<int32_t>(v)), 4);
}

void cff_op(std::string& out, int op) {
    if (op >= 1200) out.push_back(12), out.push_back(static_cast<char>(op - 1200));
    else out.push_back(static_cast<char>(op));
}

// Writes items as an INDEX, the counterpart of CffReader::index. The count has two bytes, so there
// can be at most 65535 items.
template <class Items>
std::string cff_index(const Items& items) {
    std::string out;
    cff_put(out, static_cast<uint32_t>(items.size()), 2);
    if (items.empty()) return out;
    // Begins at 1 as the offsets do, so the total equals the last and largest offset and decides
    // their width: 254 bytes of items still fit one-byte offsets, while 255 bytes need two.
    std::size_t total = 1;
    for (const auto& item : items) total += item.size();
    const int off_size = total < 0x100 ? 1 : total < 0x10000 ? 2 : total < 0x1000000 ? 3 : 4;
    out.push_back(static_cast<char>(off_size));
    uint32_t offset = 1;
    cff_put(out, offset, off_size);
    for (const auto& item : items) {
        offset += static_cast<uint32_t>(item.size());
        cff_put(out, offset, off_size);
    }
    for (const auto& item : items) out.append(item);
    return out;
}

constexpr int kCffCharset = 15, kCffEncoding = 16, kCffCharStrings = 17, kCffPrivate = 18, kCffSubrs = 19;
constexpr int kCffRos = 1230, kCffCidCount = 1234, kCffFdArray = 1236, kCffFdSelect = 1237;
// String ids below this name the standard strings, so a font's own first string has id 391.
constexpr uint32_t kCffStandardStrings = 391;

struct CffFd {
    std::vector<CffEntry> dict;  // without Private
    std::string_view private_dict;
    std::string_view subrs;  // the raw local subroutine INDEX, or empty
};

} // namespace

std::optional<std::string> cid_keyed_cff(std::string_view cff, std::string& why) {
    CffReader r{cff};
    // Set before any check so that each early return carries it. It is set on success too, so only
    // an empty result makes it meaningful.
    why = "the CFF table cannot be read";
    const std::size_t hdr = r.byte(2);
    if (r.bad || r.byte(0) != 1 || hdr < 4) return std::nullopt;
    // Starts at the size the header gives for itself, which may be more than four bytes.
    std::size_t at = hdr;
    const CffIndex names = r.index(at);
    const CffIndex tops = r.index(at);
    const CffIndex strings = r.index(at);
    const CffIndex gsubrs = r.index(at);
    if (r.bad || names.items.size() != 1 || tops.items.size() != 1) return std::nullopt;
    std::vector<CffEntry> top;
    if (!cff_parse_dict(tops.items[0], top)) return std::nullopt;

    const CffEntry* cs = cff_find(top, kCffCharStrings);
    if (!cs || cs->values.size() != 1 || cs->values[0] < 0) return std::nullopt;
    std::size_t cs_at = static_cast<std::size_t>(cs->values[0]);
    const CffIndex charstrings = r.index(cs_at);
    if (r.bad || charstrings.items.empty()) return std::nullopt;
    const auto glyphs = static_cast<uint32_t>(charstrings.items.size());

    auto read_private = [&](const CffEntry* p, CffFd& fd) {
        // No Private entry is fine and leaves the views empty; one with the wrong operands is a
        // failure.
        if (!p || p->values.size() != 2 || p->values[0] < 0 || p->values[1] < 0) return p == nullptr;
        const auto size = static_cast<std::size_t>(p->values[0]), offset = static_cast<std::size_t>(p->values[1]);
        if (offset + size > cff.size()) return false;
        fd.private_dict = cff.substr(offset, size);
        std::vector<CffEntry> priv;
        if (!cff_parse_dict(fd.private_dict, priv)) return false;
        if (const CffEntry* subrs = cff_find(priv, kCffSubrs); subrs && subrs->values.size() == 1) {
            // The subroutine offset counts from the start of the Private DICT, not of the file.
            std::size_t s = offset + static_cast<std::size_t>(subrs->values[0]);
            fd.subrs = r.index(s).raw;
            if (r.bad) return false;
        }
        return true;
    };

    std::vector<CffFd> fds;
    // Zero for all glyphs is already right for a font without font dicts, whose only one gets
    // index 0.
    std::vector<uint8_t> fd_of(glyphs, 0);
    if (cff_find(top, kCffRos)) {
        const CffEntry* fa = cff_find(top, kCffFdArray);
        const CffEntry* fs = cff_find(top, kCffFdSelect);
        if (!fa || !fs || fa->values.size() != 1 || fs->values.size() != 1) return std::nullopt;
        std::size_t fa_at = static_cast<std::size_t>(fa->values[0]);
        const CffIndex array = r.index(fa_at);
        if (r.bad || array.items.empty() || array.items.size() > 255) return std::nullopt;
        for (std::string_view item : array.items) {
            CffFd fd;
            std::vector<CffEntry> dict;
            if (!cff_parse_dict(item, dict)) return std::nullopt;
            for (const CffEntry& e : dict) {
                if (e.op != kCffPrivate) fd.dict.push_back(e);
            }
            if (!read_private(cff_find(dict, kCffPrivate), fd)) return std::nullopt;
            fds.push_back(std::move(fd));
        }
        const std::size_t s = static_cast<std::size_t>(fs->values[0]);
        const uint32_t format = r.byte(s);
        if (format == 0) {
            for (uint32_t g = 0; g < glyphs; ++g) fd_of[g] = static_cast<uint8_t>(r.byte(s + 1 + g));
        } else if (format == 3) {
            const uint32_t ranges = r.uint(s + 1, 2);
            for (uint32_t i = 0; i < ranges && !r.bad; ++i) {
                // Records are three bytes, a first glyph and a font dict, and a range ends where
                // the next begins. Firsts of 0 and 5 with the closing value 8 put glyphs 0 to 4 in
                // one range and 5 to 7 in the other; the same read of next picks up the closing
                // value after the last record.
                const std::size_t rec = s + 3 + 3 * std::size_t(i);
                const uint32_t first = r.uint(rec, 2), fd = r.byte(rec + 2), next = r.uint(rec + 3, 2);
                for (uint32_t g = first; g < next && g < glyphs; ++g) fd_of[g] = static_cast<uint8_t>(fd);
            }
        } else {
            return std::nullopt;
        }
        if (r.bad) return std::nullopt;
        // Refuses a glyph that points to a font dict which was not read.
        for (uint8_t fd : fd_of) {
            if (fd >= fds.size()) return std::nullopt;
        }
    } else {
        CffFd fd;
        if (!read_private(cff_find(top, kCffPrivate), fd)) return std::nullopt;
        fds.push_back(std::move(fd));
    }

    // Strings: the input's, then the two of the ROS.
    std::vector<std::string_view> string_items = strings.items;
    // The two names go at the end so that ids already used in the copied entries keep their
    // meaning. With ten strings in the input they get 401 and 402.
    const auto adobe = static_cast<uint32_t>(kCffStandardStrings + string_items.size());
    string_items.push_back("Adobe");
    string_items.push_back("Identity");

    // The Top DICT, with placeholder offsets of fixed size.
    auto top_dict = [&](int64_t charset, int64_t fdselect, int64_t charstrings_at, int64_t fdarray) {
        std::string out;
        // The ROS operator has to be the first in the Top DICT, as it marks the font as CID-keyed.
        cff_int5(out, adobe);
        cff_int5(out, adobe + 1);
        out.push_back(static_cast<char>(139));  // supplement 0
        cff_op(out, kCffRos);
        // Entries tied to the old layout or glyph naming are left out, and the rest are copied as
        // bytes. Those still needed follow with new values, Private moves to the font dicts, and
        // Encoding is not written again.
        for (const CffEntry& e : top) {
            switch (e.op) {
            case kCffCharset:
            case kCffEncoding:
            case kCffCharStrings:
            case kCffPrivate:
            case kCffRos:
            case kCffCidCount:
            case kCffFdArray:
            case kCffFdSelect: continue;
            default: out.append(e.operands), cff_op(out, e.op);
            }
        }
        cff_int5(out, glyphs), cff_op(out, kCffCidCount);
        cff_int5(out, charset), cff_op(out, kCffCharset);
        cff_int5(out, fdselect), cff_op(out, kCffFdSelect);
        cff_int5(out, charstrings_at), cff_op(out, kCffCharStrings);
        cff_int5(out, fdarray), cff_op(out, kCffFdArray);
        return out;
    };

    std::string charset;
    if (glyphs > 1) {
        // A single range that starts at CID 1 and says how many more follow; glyph 0 is implied.
        // Five glyphs give 02 00 01 00 03. A lone glyph takes the other branch, where glyphs - 2
        // would wrap around.
        charset.push_back(2);
        cff_put(charset, 1, 2);
        cff_put(charset, glyphs - 2, 2);
    } else {
        charset.push_back(0);
    }
    std::string fdselect;
    {
        // Neighbouring glyphs with the same font dict become one range: 0 0 1 gives ranges at 0
        // and 2, closed by the glyph count 3.
        std::vector<std::pair<uint32_t, uint8_t>> ranges;
        for (uint32_t g = 0; g < glyphs; ++g) {
            if (ranges.empty() || ranges.back().second != fd_of[g]) ranges.emplace_back(g, fd_of[g]);
        }
        fdselect.push_back(3);
        cff_put(fdselect, static_cast<uint32_t>(ranges.size()), 2);
        for (const auto& [first, fd] : ranges) cff_put(fdselect, first, 2), fdselect.push_back(static_cast<char>(fd));
        cff_put(fdselect, glyphs, 2);
    }
    // Each Private DICT without its Subrs entry, which is re-added pointing
    // just past the dictionary.
    std::vector<std::string> privates;
    for (const CffFd& fd : fds) {
        // read_private has already parsed these bytes successfully, so the result can be ignored.
        // A font dict without Private yields an empty dictionary.
        std::vector<CffEntry> priv;
        (void)cff_parse_dict(fd.private_dict, priv);
        std::string out;
        for (const CffEntry& e : priv) {
            if (e.op != kCffSubrs) out.append(e.operands), cff_op(out, e.op);
        }
        if (!fd.subrs.empty()) {
            // Five bytes for the number and one for the operator: after 20 bytes of other entries
            // it says 26, the dictionary's full length, where the subroutines are placed.
            const auto size = static_cast<int64_t>(out.size() + 6);
            cff_int5(out, size), cff_op(out, kCffSubrs);
        }
        privates.push_back(std::move(out));
    }

    // The length is given because the second byte is zero and would end a plain C string.
    const std::string header("\x01\x00\x04\x04", 4);
    const std::string name_index = cff_index(names.items);
    const std::string string_index = cff_index(string_items);
    // Measured with zero offsets, which take as many bytes as the real ones.
    const std::size_t top_size = cff_index(std::vector<std::string>{top_dict(0, 0, 0, 0)}).size();
    const std::size_t charset_at = header.size() + name_index.size() + top_size + string_index.size() +
                                   gsubrs.raw.size();
    const std::size_t fdselect_at = charset_at + charset.size();
    const std::size_t charstrings_at = fdselect_at + fdselect.size();
    const std::size_t fdarray_at = charstrings_at + charstrings.raw.size();
    // The font dicts' sizes do not depend on the Private offsets either.
    auto fd_dicts = [&](const std::vector<std::size_t>& offsets) {
        std::vector<std::string> dicts;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            std::string out;
            for (const CffEntry& e : fds[i].dict) out.append(e.operands), cff_op(out, e.op);
            cff_int5(out, static_cast<int64_t>(privates[i].size()));
            cff_int5(out, static_cast<int64_t>(offsets[i]));
            cff_op(out, kCffPrivate);
            dicts.push_back(std::move(out));
        }
        return dicts;
    };
    std::vector<std::size_t> offsets(fds.size(), 0);
    // The font dicts are sized with zero offsets first, and the Private parts are then laid out
    // behind them.
    std::size_t next = fdarray_at + cff_index(fd_dicts(offsets)).size();
    for (std::size_t i = 0; i < fds.size(); ++i) {
        offsets[i] = next;
        next += privates[i].size() + fds[i].subrs.size();
    }

    std::string out;
    // By now next is the end of the last part, and so the size of the whole font.
    out.reserve(next);
    out.append(header).append(name_index);
    out.append(cff_index(std::vector<std::string>{top_dict(static_cast<int64_t>(charset_at),
                                                           static_cast<int64_t>(fdselect_at),
                                                           static_cast<int64_t>(charstrings_at),
                                                           static_cast<int64_t>(fdarray_at))}));
    // This order must match the sums that gave the offsets above; moving a part means changing
    // both.
    out.append(string_index).append(gsubrs.raw).append(charset).append(fdselect).append(charstrings.raw);
    out.append(cff_index(fd_dicts(offsets)));
    // Each subroutine INDEX has to follow its own Private DICT directly, as the Subrs entry says.
    for (std::size_t i = 0; i < fds.size(); ++i) out.append(privates[i]).append(fds[i].subrs);
    return out;
}

} // namespace glyve::pdfw
