// The TOML writer of `toml.encode`. A TOML document is ordered by kind (a
// table's plain entries before its sub-tables), so the writer first builds
// a small tree from the events and then renders it: the root's plain
// entries, then each dictionary value as a table section (`[a]`, `[a.b]`)
// in insertion order; dictionaries inside arrays are inline tables. An
// entry whose value is none is left out; none anywhere else fails with
// "unsupported None value". Pretty arrays of two or more elements put each
// element on its own line, four spaces a level, a comma after every one.
// Keys are bare when they are [A-Za-z0-9_-]+, else basic strings; every
// line ends with a newline.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "glyve-library/src/loading/encoders.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

namespace {

struct TomlNode {
    enum class Kind : uint8_t { None, Scalar, Array, Table } kind = Kind::None;
    std::string scalar; // written form
    std::vector<TomlNode> items;
    std::vector<std::pair<std::string, TomlNode>> entries;
};

void toml_quote(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '"';
    for (const char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                out += "\\u00";
                out += kHex[(c >> 4) & 0xF];
                out += kHex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void toml_key(std::string& out, std::string_view k) {
    const bool bare = !k.empty() && std::all_of(k.begin(), k.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
    if (bare) out += k;
    else toml_quote(out, k);
}

class TomlWriter final : public DataWriter {
public:
    explicit TomlWriter(bool pretty) : pretty_(pretty) {}
    TomlWriter(const TomlWriter&) = delete;
    TomlWriter& operator=(const TomlWriter&) = delete;
    // Taken apart with a work list: a deep tree would otherwise be dropped
    // one stack frame a level.
    ~TomlWriter() override {
        std::vector<TomlNode> pending;
        pending.push_back(std::move(root_));
        for (TomlNode& open : stack_) pending.push_back(std::move(open));
        while (!pending.empty()) {
            TomlNode n = std::move(pending.back());
            pending.pop_back();
            for (TomlNode& item : n.items) pending.push_back(std::move(item));
            for (auto& entry : n.entries) pending.push_back(std::move(entry.second));
        }
    }

    bool is_text() const noexcept override { return true; }
    void nothing() override { put(TomlNode{}); }
    void boolean(bool b) override { scalar(b ? "true" : "false"); }
    void i64(int64_t i) override { scalar(std::to_string(i)); }
    void f64(double f) override {
        if (std::isnan(f)) scalar("nan");
        else if (std::isinf(f)) scalar(f < 0 ? "-inf" : "inf");
        else scalar(float_text(f));
    }
    void text(std::string_view s) override {
        std::string q;
        toml_quote(q, s);
        scalar(std::move(q));
    }
    void bytes(std::span<const uint8_t>) override {} // a text format gets "bytes(n)" instead
    void begin_seq(std::size_t) override { open(TomlNode::Kind::Array); }
    void begin_map(std::size_t) override { open(TomlNode::Kind::Table); }
    void key(std::string_view k) override { keys_.back() = std::string(k); }
    void end() override {
        TomlNode done = std::move(stack_.back());
        stack_.pop_back();
        keys_.pop_back();
        put(std::move(done));
    }
    // The tree is rendered at the end; its scalars stand in for the size.
    std::size_t size() const noexcept override { return size_; }

    Result<std::string, std::string> render() && {
        if (error) return err(std::move(*error));
        std::string out;
        table_body(out, root_, "");
        return out;
    }

private:
    void scalar(std::string s) {
        size_ += s.size();
        TomlNode n;
        n.kind = TomlNode::Kind::Scalar;
        n.scalar = std::move(s);
        put(std::move(n));
    }
    void open(TomlNode::Kind kind) {
        TomlNode n;
        n.kind = kind;
        stack_.push_back(std::move(n));
        keys_.emplace_back();
    }
    void put(TomlNode n) {
        if (stack_.empty()) {
            root_ = std::move(n);
            return;
        }
        TomlNode& top = stack_.back();
        if (top.kind == TomlNode::Kind::Table) {
            // A none entry of a table is left out.
            if (n.kind != TomlNode::Kind::None) top.entries.emplace_back(std::move(keys_.back()), std::move(n));
        } else {
            if (n.kind == TomlNode::Kind::None && !error) error = "unsupported None value";
            top.items.push_back(std::move(n));
        }
    }

    void inline_value(std::string& out, const TomlNode& n, std::size_t depth) const {
        grow_stack([&] { inline_value_here(out, n, depth); });
    }
    void inline_value_here(std::string& out, const TomlNode& n, std::size_t depth) const {
        switch (n.kind) {
        case TomlNode::Kind::None: return;
        case TomlNode::Kind::Scalar: out += n.scalar; return;
        case TomlNode::Kind::Array:
            if (pretty_ && n.items.size() >= 2) {
                out += '[';
                for (const TomlNode& item : n.items) {
                    out += '\n';
                    out.append(4 * (depth + 1), ' ');
                    inline_value(out, item, depth + 1);
                    out += ',';
                }
                out += '\n';
                out.append(4 * depth, ' ');
                out += ']';
            } else {
                out += '[';
                for (std::size_t i = 0; i < n.items.size(); ++i) {
                    if (i) out += ", ";
                    inline_value(out, n.items[i], depth);
                }
                out += ']';
            }
            return;
        case TomlNode::Kind::Table:
            if (n.entries.empty()) {
                out += "{}";
                return;
            }
            out += "{ ";
            for (std::size_t i = 0; i < n.entries.size(); ++i) {
                if (i) out += ", ";
                toml_key(out, n.entries[i].first);
                out += " = ";
                inline_value(out, n.entries[i].second, depth);
            }
            out += " }";
            return;
        }
    }

    void table_body(std::string& out, const TomlNode& table, const std::string& path) const {
        grow_stack([&] { table_body_here(out, table, path); });
    }
    void table_body_here(std::string& out, const TomlNode& table, const std::string& path) const {
        for (const auto& [k, v] : table.entries) {
            if (v.kind == TomlNode::Kind::Table) continue;
            toml_key(out, k);
            out += " = ";
            inline_value(out, v, 0);
            out += '\n';
        }
        for (const auto& [k, v] : table.entries) {
            if (v.kind != TomlNode::Kind::Table) continue;
            std::string sub = path;
            if (!sub.empty()) sub += '.';
            toml_key(sub, k);
            if (!out.empty()) out += '\n';
            out += '[' + sub + "]\n";
            table_body(out, v, sub);
        }
    }

    bool pretty_;
    std::size_t size_ = 0;
    TomlNode root_;
    std::vector<TomlNode> stack_;
    std::vector<std::string> keys_;
};

} // namespace

Result<std::string, std::string> toml_encode_value(const Value& value, bool pretty, std::size_t cap) {
    TomlWriter w(pretty);
    w.cap = cap;
    if (!serialize_value(value, w)) return err(std::move(*w.error));
    return std::move(w).render();
}

} // namespace glyve
