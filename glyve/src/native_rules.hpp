#pragma once
// `NativeRuleMap`: the built-in show rule of each element for each export
// target, keyed by (descriptor identity, target byte). Entries are kept in
// registration order; an open-addressed index over a fixed multiplicative
// hash of the two words finds a key with one hash and usually one
// comparison. Filled once while the library is built, immutable afterwards
// and read without locking from every thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/target.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

struct Engine;

// Takes an instance of the rule's element, the engine and the style chain;
// gives what the element shows as.
using NativeRuleFn = SourceResult<Content> (*)(const Content& elem, Engine& engine, StyleChain styles);

struct NativeShowRule {
    const Element* elem = nullptr;
    NativeRuleFn fn = nullptr;
    friend bool operator==(const NativeShowRule&, const NativeShowRule&) = default;
};

class NativeRuleMap {
public:
    struct Entry {
        NativeShowRule rule;
        uint64_t hash;
        const Element* elem;
        Target target;
    };

    static uint64_t key_hash(const Element* elem, Target target) noexcept {
        const uint64_t a = reinterpret_cast<uintptr_t>(elem) * 0x9e3779b97f4a7c15ULL;
        const uint64_t b = (static_cast<uint64_t>(target) + 1) * 0xc2b2ae3d27d4eb4fULL;
        const uint64_t h = a ^ (b + (a >> 29));
        return h ^ (h >> 32);
    }

    // Stores the rule under (elem, target); the rule it replaced, if any.
    std::optional<NativeShowRule> insert(const Element& elem, Target target, NativeShowRule rule) {
        const uint64_t h = key_hash(&elem, target);
        if (Entry* found = find(&elem, target, h)) {
            NativeShowRule old = found->rule;
            found->rule = rule;
            return old;
        }
        entries_.push_back(Entry{rule, h, &elem, target});
        if (entries_.size() * 2 > index_.size()) rebuild_index();
        else place(entries_.size() - 1);
        return std::nullopt;
    }

    const NativeShowRule* get(const Element& elem, Target target) const noexcept {
        const Entry* found = const_cast<NativeRuleMap*>(this)->find(&elem, target, key_hash(&elem, target));
        return found ? &found->rule : nullptr;
    }

    // The rule of `elem` when every target has the same one (null when none
    // has one); none when the targets differ, so that the target decides.
    std::optional<const NativeShowRule*> get_for_every_target(const Element& elem) const noexcept {
        const NativeShowRule* paged = get(elem, Target::Paged);
        const auto same = [paged](const NativeShowRule* other) {
            return paged == other || (paged && other && *paged == *other);
        };
        if (same(get(elem, Target::Html)) && same(get(elem, Target::Bundle))) return paged;
        return std::nullopt;
    }

    std::size_t size() const noexcept { return entries_.size(); }
    std::span<const Entry> entries() const noexcept { return entries_; }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;

    Entry* find(const Element* elem, Target target, uint64_t h) noexcept {
        if (index_.empty()) return nullptr;
        const std::size_t mask = index_.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            const uint32_t slot = index_[i];
            if (slot == kEmpty) return nullptr;
            Entry& e = entries_[slot];
            if (e.hash == h && e.elem == elem && e.target == target) return &e;
        }
    }
    void place(std::size_t entry) noexcept {
        const std::size_t mask = index_.size() - 1;
        std::size_t i = entries_[entry].hash & mask;
        while (index_[i] != kEmpty) i = (i + 1) & mask;
        index_[i] = static_cast<uint32_t>(entry);
    }
    void rebuild_index() {
        std::size_t cap = 16;
        while (cap < entries_.size() * 4) cap *= 2;
        index_.assign(cap, kEmpty);
        for (std::size_t i = 0; i < entries_.size(); ++i) place(i);
    }

    std::vector<Entry> entries_;
    std::vector<uint32_t> index_;
};

// The three registration entry points of the owners of rules, thin forms of
// one insert.
// Whether an entry is still the layout or HTML target's placeholder, which
// realization passes over (the element reaches the layouter unshown).
bool native_rule_is_placeholder(const NativeShowRule& rule) noexcept;

inline std::optional<NativeShowRule> native_rule_map_insert(NativeRuleMap& map, const Element& elem, Target target,
                                                            NativeRuleFn fn) {
    return map.insert(elem, target, NativeShowRule{&elem, fn});
}
inline std::optional<NativeShowRule> native_rules_register_paged(NativeRuleMap& map, const Element& elem,
                                                                 NativeRuleFn fn) {
    return map.insert(elem, Target::Paged, NativeShowRule{&elem, fn});
}
inline std::optional<NativeShowRule> native_rules_register_html(NativeRuleMap& map, const Element& elem,
                                                                Target target, NativeRuleFn fn) {
    return map.insert(elem, target, NativeShowRule{&elem, fn});
}

// Stops with "duplicate native show rule for `{name}` on {target} target"
// when a registration replaced a rule: only a defect of the built-in lists
// can cause it.
inline void native_rule_fresh_or_fault(const std::optional<NativeShowRule>& previous, const Element& elem,
                                       Target target) {
    if (!previous) return;
    std::string text = "duplicate native show rule for `";
    text += elem.name;
    text += "` on ";
    text += target_debug_name(target);
    text += " target";
    glyve_fault(text);
}

} // namespace glyve
