// Packs the hyphenation pattern sets of glyve-assets/hyphenation into C++
// sources, at build time, in the layout of ../src/hyph_data.hpp.
//
//   hyph_pack LANGUAGES.TSV PATTERN-FOLDER OUTPUT-FOLDER
//
// writes one `hyph_<set>.cpp` per pattern set (named after its first
// file: hyph-en-us.pat.txt gives `en_us`) and `hyph_languages.cpp` with the
// table of codes. Codes whose files are the same share one set. Any
// malformed line or file stops the build with a message naming it.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "hyph_pack: %s\n", message.c_str());
    std::exit(1);
}

struct Row {
    std::string code;
    std::vector<std::string> files; // empty: no patterns
    int left = 0;
    int right = 0;
};

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) out.push_back(part);
    return out;
}

int parse_min(const std::string& s, const std::string& where) {
    if (s.size() != 1 || s[0] < '1' || s[0] > '9') fail(where + ": hyphen minimum must be one digit, found \"" + s + "\"");
    return s[0] - '0';
}

std::vector<Row> read_languages(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail(path + ": cannot be read");
    std::vector<Row> rows;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const std::string where = path + ":" + std::to_string(number);
        const std::vector<std::string> fields = split(line, '\t');
        if (fields.size() != 6) fail(where + ": expected 6 tab-separated fields");
        Row row;
        row.code = fields[0];
        if (row.code.size() != 2 || !std::islower(static_cast<unsigned char>(row.code[0])) ||
            !std::islower(static_cast<unsigned char>(row.code[1])))
            fail(where + ": code must be two lower-case letters");
        if (fields[2] != "-") {
            row.files = split(fields[2], ',');
            row.left = parse_min(fields[3], where);
            row.right = parse_min(fields[4], where);
        }
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.code < b.code; });
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (rows[i].code == rows[i - 1].code) fail(path + ": code " + rows[i].code + " appears twice");
    return rows;
}

// A trie over bytes, built in memory.
struct Node {
    std::map<unsigned char, int> children;
    std::vector<std::pair<uint8_t, uint8_t>> values;
};

struct Trie {
    std::vector<Node> nodes{Node{}};

    int walk(const std::string& key) {
        int at = 0;
        for (unsigned char b : key) {
            auto it = nodes[static_cast<std::size_t>(at)].children.find(b);
            if (it == nodes[static_cast<std::size_t>(at)].children.end()) {
                nodes.push_back(Node{});
                const int child = static_cast<int>(nodes.size() - 1);
                nodes[static_cast<std::size_t>(at)].children.emplace(b, child);
                at = child;
            } else {
                at = it->second;
            }
        }
        return at;
    }
};

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path + ": cannot be read");
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> tokens(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string t;
    while (in >> t)
        if (t[0] != '%') out.push_back(t);
    return out;
}

// "1ba2c" gives the letters "bac" and the levels at byte offsets 0 and 2;
// the levels of one letter string from two files merge by the maximum.
void add_patterns(Trie& trie, const std::string& path) {
    for (const std::string& token : tokens(read_file(path))) {
        std::string letters;
        std::vector<std::pair<uint8_t, uint8_t>> values;
        for (char ch : token) {
            if (ch >= '0' && ch <= '9') {
                if (letters.size() > 255) fail(path + ": pattern too long: " + token);
                if (ch != '0') values.emplace_back(static_cast<uint8_t>(letters.size()), static_cast<uint8_t>(ch - '0'));
            } else {
                letters.push_back(ch);
            }
        }
        if (letters.empty() || letters.size() > 255) fail(path + ": malformed pattern \"" + token + "\"");
        Node& node = trie.nodes[static_cast<std::size_t>(trie.walk(letters))];
        for (const std::pair<uint8_t, uint8_t>& value : values) {
            const uint8_t pos = value.first;
            auto it = std::find_if(node.values.begin(), node.values.end(), [pos](const auto& v) { return v.first == pos; });
            if (it == node.values.end()) {
                node.values.push_back(value);
            } else {
                it->second = std::max(it->second, value.second);
            }
        }
        std::sort(node.values.begin(), node.values.end());
    }
}

// "as-so-ciate" gives "associate" with hyphens at bytes 2 and 4; a word
// that is listed twice keeps its last form.
void add_exceptions(Trie& trie, const std::string& path) {
    for (const std::string& token : tokens(read_file(path))) {
        std::string word;
        std::vector<std::pair<uint8_t, uint8_t>> values{{0, 0}};
        for (char ch : token) {
            if (ch == '-') {
                if (word.empty() || word.size() > 255) fail(path + ": malformed exception \"" + token + "\"");
                values.emplace_back(static_cast<uint8_t>(word.size()), 1);
            } else {
                word.push_back(ch);
            }
        }
        if (word.empty() || word.size() > 255) fail(path + ": malformed exception \"" + token + "\"");
        trie.nodes[static_cast<std::size_t>(trie.walk(word))].values = values;
    }
}

constexpr std::size_t kChunk = 65535;

struct Packed {
    std::vector<std::string> chunks{std::string()};

    // Lays out the trie breadth first; answers the root's offset.
    uint32_t add(const Trie& trie) {
        const std::size_t n = trie.nodes.size();
        std::vector<uint32_t> offset(n);
        std::vector<int> order;
        order.reserve(n);
        order.push_back(0);
        for (std::size_t i = 0; i < order.size(); ++i)
            for (const auto& [b, child] : trie.nodes[static_cast<std::size_t>(order[i])].children) order.push_back(child);
        // Offsets first (a parent names children laid out after it).
        std::size_t chunk = chunks.size() - 1;
        std::size_t used = chunks.back().size();
        for (int id : order) {
            const Node& node = trie.nodes[static_cast<std::size_t>(id)];
            if (node.children.size() > 255 || node.values.size() > 255) fail("a trie node has more than 255 entries");
            const std::size_t size = 2 + node.children.size() * 5 + node.values.size() * 2;
            if (used + size > kChunk) {
                ++chunk;
                used = 0;
            }
            offset[static_cast<std::size_t>(id)] = static_cast<uint32_t>(chunk << 16 | used);
            used += size;
        }
        for (int id : order) {
            const Node& node = trie.nodes[static_cast<std::size_t>(id)];
            const uint32_t at = offset[static_cast<std::size_t>(id)];
            while (chunks.size() <= (at >> 16)) chunks.emplace_back();
            std::string& out = chunks[at >> 16];
            out.resize(at & 0xffff, '\0'); // the padding left at a chunk's end
            out.push_back(static_cast<char>(node.children.size()));
            out.push_back(static_cast<char>(node.values.size()));
            for (const auto& [b, child] : node.children) out.push_back(static_cast<char>(b));
            for (const auto& [b, child] : node.children) {
                const uint32_t o = offset[static_cast<std::size_t>(child)];
                for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((o >> (8 * k)) & 0xff));
            }
            for (const auto& [pos, digit] : node.values) {
                out.push_back(static_cast<char>(pos));
                out.push_back(static_cast<char>(digit));
            }
        }
        return offset[0];
    }

    // Every match starts at the root, so its children get a table of all
    // 256 bytes (none: 0xffffffff) instead of a search; read back from the
    // packed root, answers the table's offset.
    uint32_t add_first_table(uint32_t root) {
        std::vector<uint32_t> table(256, 0xffffffffu);
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(chunks[root >> 16][(root & 0xffff) + i]); };
        const unsigned edges = byte(0);
        for (unsigned i = 0; i < edges; ++i) {
            uint32_t o = 0;
            for (unsigned k = 0; k < 4; ++k) o |= uint32_t{byte(2 + edges + 4 * i + k)} << (8 * k);
            table[byte(2 + i)] = o;
        }
        if (chunks.back().size() + 1024 > kChunk) chunks.emplace_back();
        const auto offset = static_cast<uint32_t>((chunks.size() - 1) << 16 | chunks.back().size());
        for (uint32_t o : table)
            for (unsigned k = 0; k < 4; ++k) chunks.back().push_back(static_cast<char>((o >> (8 * k)) & 0xff));
        return offset;
    }
};

// Each chunk becomes one literal, written in pieces of about 100 source
// bytes; octal escapes have three digits so no following character joins
// them.
void write_literal(std::ostream& out, const std::string& bytes) {
    out << "    \"";
    std::size_t column = 0;
    for (unsigned char b : bytes) {
        if (column >= 100) {
            out << "\"\n    \"";
            column = 0;
        }
        if (b >= 0x20 && b < 0x7f && b != '"' && b != '\\' && b != '?') {
            out << static_cast<char>(b);
            ++column;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", b);
            out << buf;
            column += 4;
        }
    }
    out << "\"";
}

std::string set_name(const Row& row) {
    std::string first = row.files.front();
    if (first.rfind("hyph-", 0) != 0) fail(first + ": pattern files are named hyph-*.pat.txt");
    first = first.substr(5, first.find('.') - 5);
    std::replace(first.begin(), first.end(), '-', '_');
    return first;
}

void write_file(const std::string& path, const std::string& text) {
    // Unchanged outputs keep their time, so nothing recompiles.
    std::ifstream old(path, std::ios::binary);
    if (old) {
        std::ostringstream current;
        current << old.rdbuf();
        if (current.str() == text) return;
    }
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) fail(path + ": cannot be written");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) fail("usage: hyph_pack LANGUAGES.TSV PATTERN-FOLDER OUTPUT-FOLDER");
    const std::string folder = argv[2];
    const std::string output = argv[3];
    const std::vector<Row> rows = read_languages(argv[1]);

    std::map<std::vector<std::string>, std::string> sets; // files -> set name
    for (const Row& row : rows) {
        if (row.files.empty() || sets.count(row.files)) continue;
        const std::string name = set_name(row);
        Trie patterns;
        Trie exceptions;
        for (const std::string& file : row.files) {
            const std::string path = folder + "/" + file;
            if (file.size() > 8 && file.compare(file.size() - 8, 8, ".pat.txt") == 0) {
                add_patterns(patterns, path);
            } else if (file.size() > 8 && file.compare(file.size() - 8, 8, ".hyp.txt") == 0) {
                add_exceptions(exceptions, path);
            } else {
                fail(file + ": neither a .pat.txt nor a .hyp.txt file");
            }
        }
        Packed packed;
        const uint32_t pattern_root = packed.add(patterns);
        const uint32_t exception_root = packed.add(exceptions);
        const uint32_t first_table = packed.add_first_table(pattern_root);
        // Sets compile in batches, so every name is the set's own.
        std::ostringstream out;
        out << "// Generated by hyph_pack from " << row.files.front() << "; do not edit.\n"
            << "#include \"glyve-assets/src/hyph_data.hpp\"\n\nnamespace glyve::hyph_data {\n"
            << "static const char* const kChunks_" << name << "[] = {\n";
        for (const std::string& chunk : packed.chunks) {
            write_literal(out, chunk);
            out << ",\n";
        }
        out << "};\nextern const HyphPatternSet kSet_" << name << ";\nconst HyphPatternSet kSet_" << name
            << " = {kChunks_" << name << ", " << pattern_root << "u, " << exception_root << "u, " << first_table << "u, " << row.left << ", " << row.right
            << "};\n} // namespace glyve::hyph_data\n";
        write_file(output + "/hyph_" + name + ".cpp", out.str());
        sets.emplace(row.files, name);
    }

    std::ostringstream out;
    out << "// Generated by hyph_pack from languages.tsv; do not edit.\n"
        << "#include \"glyve-assets/src/hyph_data.hpp\"\n\nnamespace glyve {\nnamespace hyph_data {\n";
    for (const auto& [files, name] : sets) out << "extern const HyphPatternSet kSet_" << name << ";\n";
    out << "} // namespace hyph_data\n\nnamespace {\nconstexpr HyphLanguageEntry kLanguages[] = {\n";
    for (const Row& row : rows) {
        out << "    {{'" << row.code[0] << "', '" << row.code[1] << "'}, ";
        if (row.files.empty()) {
            out << "nullptr},\n";
        } else {
            out << "&hyph_data::kSet_" << sets.at(row.files) << "},\n";
        }
    }
    out << "};\n} // namespace\n\nstd::span<const HyphLanguageEntry> hyph_languages() noexcept { return kLanguages; }\n\n"
        << "} // namespace glyve\n";
    write_file(output + "/hyph_languages.cpp", out.str());
    return 0;
}
