/*
 * Prints a syntax tree as an S-expression with an explicit stack, so that a deep tree costs heap
 * memory and not call frames. Each turn of the loop pops an item, writes its opening part and
 * pushes whatever must follow it. quote and hints append their pieces to the same output string.
 */
#include "glyve-syntax/src/dump.hpp"

#include <cstdio>
#include <vector>

#include "glyve-syntax/src/node_access.hpp"

namespace glyve {

namespace {

void quote(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[12];
                std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void hints(std::string& out, const CowVec<SyntaxHint>& list) {
    for (const SyntaxHint& hint : list) {
        out += " (hint ";
        quote(out, hint.text.view());
        out += ')';
    }
}

} // namespace

std::string syntax_tree_dump(const SyntaxNode& root) {
    using detail::SyntaxRepr;
    // An item is a representation to open, or a closing parenthesis.
    struct Item {
        const SyntaxRepr* repr;
    };
    std::string out;
    std::vector<Item> stack;
    stack.push_back({&detail::SyntaxNodeAccess::repr(root)});
    while (!stack.empty()) {
        // Copied before the pop, because the pushes below reuse or reallocate the vector's
        // storage.
        const Item item = stack.back();
        stack.pop_back();
        if (!item.repr) {
            out += ')';
            continue;
        }
        if (!out.empty() && out.back() != '(') out += ' ';
        const SyntaxRepr& r = *item.repr;
        switch (r.form()) {
        case SyntaxForm::Leaf:
            out += '(';
            out += syntax_kind_debug_name(r.kind());
            out += ' ';
            quote(out, r.leaf().view());
            out += ')';
            break;
        case SyntaxForm::Error: {
            const auto& e = detail::error_of(r);
            out += "(Error ";
            quote(out, e.text.view());
            out += ' ';
            quote(out, e.message.view());
            hints(out, e.hints);
            out += ')';
            break;
        }
        case SyntaxForm::Warning: {
            const auto& w = detail::warning_of(r);
            out += "(Warning ";
            quote(out, w.message.view());
            hints(out, w.hints);
            // The closing parenthesis goes on the stack before the wrapped node and so comes off
            // after it, once everything below that node is printed.
            stack.push_back({nullptr});
            stack.push_back({&w.wrapped});
            break;
        }
        case SyntaxForm::Inner: {
            const auto& inner = detail::inner_of(r);
            out += '(';
            out += syntax_kind_debug_name(r.kind());
            stack.push_back({nullptr});
            const std::span<const SyntaxNode> kids = inner.children();
            // Pushed last to first, so that the first child is popped and printed first.
            for (std::size_t i = kids.size(); i-- > 0;) {
                stack.push_back({&detail::SyntaxNodeAccess::repr(kids[i])});
            }
            break;
        }
        }
    }
    return out;
}

} // namespace glyve
