/*
 * Checks how raw elements gather syntax definitions from set rules and from their own field.
 * Numbered fake definitions go into a two-level style chain, and the tests flatten the gathered
 * value to text such as "ABC|123", so one comparison shows both the order of the sources and that
 * of the loaded definitions. The same chain then serves the field table, materialization and the
 * lookup by language tag.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "glyve-library/src/foundations/raw_elem.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/styles.hpp"

namespace glyve {
namespace {

// The id becomes the low half of the hash, so a test can tell from the hash which definition it
// was handed.
class FakeSyntax final : public RawSyntax {
public:
    FakeSyntax(uint64_t id, std::set<std::string> tags) : id_(id), tags_(std::move(tags)) {}
    Hash128 hash128() const noexcept override { return Hash128{id_, 0}; }
    bool knows_language(std::string_view tag) const override { return tags_.count(std::string(tag)) != 0; }

private:
    uint64_t id_;
    std::set<std::string> tags_;
};

RawSyntaxes one(std::string_view source, uint64_t id, std::set<std::string> tags = {}) {
    RawSyntaxes s;
    s.sources.push_back(DataSource(Str(source)));
    s.syntaxes.push_back(RawSyntaxPtr(make_counted<FakeSyntax>(id, std::move(tags))));
    return s;
}

Styles setting(RawSyntaxes value) {
    Styles list;
    list.push_back(StyleEntry(Property{&RawElem::kElement, kRawSyntaxesField, PropertyValue::of(std::move(value)),
                                       Span::detached()}));
    return list;
}

// Source texts run together, then a bar, then the ids: sources A, B with ids 1, 2 give "AB|12".
// Every source must hold a Str, since std::get throws for a path or bytes.
std::string sources_text(const RawSyntaxes& s) {
    std::string out;
    for (const DataSource& d : s.sources) out += std::get<Str>(d).to_string();
    out += "|";
    for (const RawSyntaxPtr& p : s.syntaxes) out += std::to_string(p->hash128().lo);
    return out;
}

Content raw(std::optional<RawSyntaxes> own = std::nullopt) {
    RawElem::Fields fields{.text = Str("fn x()"), .lang = RawLang(Str("rust"))};
    fields.syntaxes = std::move(own);
    return content_new<RawElem>(std::move(fields));
}

// Member order matters: outer_list must be built before outer reads it. The inner chain is given
// the address of outer, so a Chain should stay where it was built.
struct Chain {
    Styles outer_list = setting(one("A", 1, {"rust"}));
    Styles inner_list;
    StyleChain outer{outer_list, nullptr};
    StyleChain inner;
    Chain() {
        inner_list = setting(one("B", 2, {"rust", "py"}));
        // A second rule in the same list, so the fold is tested within one level as well as across
        // levels.
        inner_list.push_back(setting(one("C", 3))[0]);
        inner = StyleChain(inner_list, &outer);
    }
};

TEST(RawSyntaxes, FoldPutsOuterSettingsFirstAndTheElementLast) {
    Chain c;
    EXPECT_EQ(sources_text(raw_syntaxes_from_styles(c.inner)), "ABC|123");
    EXPECT_EQ(sources_text(raw_syntaxes_in(raw(one("D", 4)), c.inner)), "ABCD|1234");
    EXPECT_EQ(sources_text(raw_syntaxes_in(raw(), StyleChain())), "|");

    const ElementField& field = RawElem::kElement.fields[kRawSyntaxesField];
    EXPECT_EQ(field.name, "syntaxes");
    EXPECT_EQ(RawElem::kElement.field_id("syntaxes"), kRawSyntaxesField);
    EXPECT_EQ(repr_value(*field.get_with_styles(raw(one("D", 4)), c.inner)).view(), "(\"A\", \"B\", \"C\", \"D\")");
    EXPECT_EQ(repr_value(*field.get_from_styles(StyleChain())).view(), "()");
    // get looks at the element alone, so an unset field gives nothing, while get_from_styles above
    // gives an empty list.
    EXPECT_FALSE(field.get(raw()).has_value());
}

TEST(RawSyntaxes, SourcesReadBackAsPathsAndBytes) {
    RawSyntaxes s;
    s.sources.push_back(DataSource(RootedPath{std::nullopt, *virtual_path_new("/syn/a.sublime-syntax")}));
    s.sources.push_back(DataSource(Bytes::from_vector({1, 2})));
    EXPECT_EQ(repr_value(raw_sources_into_value(s)).view(), "(path(\"/syn/a.sublime-syntax\"), bytes(2))");
}

TEST(RawSyntaxes, FillingInStoresTheFoldOnlyWhenTheElementGivesNone) {
    Chain c;
    const ElementField& field = RawElem::kElement.fields[kRawSyntaxesField];
    Content bare = raw();
    const Content shared = bare;
    field.materialize(bare, c.inner);
    EXPECT_EQ(sources_text(*content_fields<RawElem>(bare).syntaxes), "ABC|123");
    EXPECT_FALSE(content_fields<RawElem>(shared).syntaxes.has_value()); // made unique first

    Content own = raw(one("D", 4));
    field.materialize(own, c.inner);
    // An element with its own value keeps just that: "D|4" here, where raw_syntaxes_in would give
    // "ABCD|1234".
    EXPECT_EQ(sources_text(*content_fields<RawElem>(own).syntaxes), "D|4");

    // Equality and hashing see the loaded definitions by their hash.
    EXPECT_TRUE(content_eq(raw(one("D", 4)), raw(one("D", 4))));
    // Both sides have the source text "D"; only the ids 4 and 5 differ.
    EXPECT_FALSE(content_eq(raw(one("D", 4)), raw(one("D", 5))));
    EXPECT_FALSE(content_eq(raw(one("D", 4)), raw()));
}

TEST(RawSyntaxes, LookupTakesTheFirstDefinitionThatKnowsTheTag) {
    Chain c;
    const Content elem = raw(one("D", 4, {"py", "c"}));
    RawSyntaxLookup lookup(elem, c.inner);
    EXPECT_FALSE(lookup.folded());
    EXPECT_EQ(lookup.find("rust")->hash128().lo, 1u); // the outer rule wins
    EXPECT_TRUE(lookup.folded());
    // Definitions 2 and 4 both know "py"; 2 comes earlier in the fold.
    EXPECT_EQ(lookup.find("py")->hash128().lo, 2u);
    EXPECT_EQ(lookup.find("c")->hash128().lo, 4u);
    EXPECT_EQ(lookup.find("glv"), nullptr); // the built-in definitions decide
}

} // namespace
} // namespace glyve
