// glyve-syntax [--mode markup|code|math] [--check] FILE
//
// Parses FILE (`-` reads standard input) and prints its syntax tree. With
// --check it prints "ok N nodes" when the tree passes the parser's
// invariants (leaf texts give the input back byte for byte, lengths and
// counts agree, numbering increases in tree order), and otherwise the first
// offending byte offset, exiting with 1.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "glyve-syntax/src/dump.hpp"
#include "glyve-syntax/src/file_id.hpp"
#include "glyve-syntax/src/parser.hpp"
#include "glyve-syntax/src/tree_check.hpp"

namespace {

int usage() {
    std::fprintf(stderr, "usage: glyve-syntax [--mode markup|code|math] [--check] FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string mode = "markup";
    bool check = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else if (std::strcmp(argv[i], "--mode") == 0 && i + 1 < argc) {
            mode = argv[++i];
        } else if (!path) {
            path = argv[i];
        } else {
            return usage();
        }
    }
    if (!path || (mode != "markup" && mode != "code" && mode != "math")) return usage();

    std::string text;
    if (std::strcmp(path, "-") == 0) {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read\n", path);
            return 2;
        }
        std::ostringstream buf;
        buf << in.rdbuf();
        text = buf.str();
    }

    glyve::SyntaxNode root = mode == "code"   ? glyve::parse_code(text)
                             : mode == "math" ? glyve::parse_math(text)
                                              : glyve::parse(text);
    if (!check) {
        std::cout << glyve::syntax_tree_dump(root) << '\n';
        return 0;
    }
    // Number the tree as a source would, so the order check has numbers.
    const glyve::FileId file = *glyve::FileId::from_raw(1);
    if (!glyve::syntax_numberize(root, file, 2, uint64_t{1} << 47)) {
        std::cout << "numbering failed\n";
        return 1;
    }
    const glyve::TreeCheck result = glyve::check_tree_invariants(text, root);
    if (!result.ok) {
        std::cout << "byte " << result.offset << ": " << result.problem << '\n';
        return 1;
    }
    std::cout << "ok " << result.nodes << " nodes\n";
    return 0;
}
