#pragma once
// Test-only: elements for the tag tree's tests, evaluated from code with
// the standard library and given a location as realization would.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/layout/grid/grid_test_support.hpp"
#include "glyve-library/src/layout/grid/resolve.hpp"
#include "glyve-library/src/model/table.hpp"
#include "glyve-pdf/src/tags/tree.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve/src/engine_routines.hpp"

namespace glyve::tags::tags_test {

inline Content located(Content c) {
    static uint64_t next = 0;
    BlockHeader& header = content_header_mut(c);
    header.location_present = 1;
    header.location = Location{++next, 0x7a6};
    return c;
}

// The element that `code` evaluates to, located.
inline Content elem(std::string_view code) { return located(grid_test::eval(code).content()); }

// A table or grid from `code` with its resolved cell grid, located.
inline Content resolved(const std::string& code) {
    testing::TestEngine t;
    t.routines = engine_routines();
    Content elem = grid_test::eval(code).content();
    const bool ok = content_is<TableElem>(elem) ? resolve_table_cell_grid(elem, t.engine, StyleChain()).is_ok()
                                                : resolve_grid_cell_grid(elem, t.engine, StyleChain()).is_ok();
    EXPECT_TRUE(ok) << code;
    return located(elem);
}

inline std::string fault_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const EngineFault& fault) {
        return std::string(fault.text());
    }
    return "no fault";
}

inline std::size_t kind_of(const TagBuilder& b, GroupId id) { return b.groups[id].kind.index(); }

inline const TagRecord& record_of(const TagBuilder& b, GroupId id) {
    return *b.groups.tags[std::get<kinds::Tag>(b.groups[id].kind).tag];
}

inline std::vector<GroupId> child_groups(const Groups& groups, GroupId id) {
    std::vector<GroupId> out;
    for (const GroupChild& c : groups[id].children) {
        if (const GroupId* g = c.group()) out.push_back(*g);
    }
    return out;
}

} // namespace glyve::tags::tags_test
