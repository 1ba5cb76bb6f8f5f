#pragma once
// Test-only: introspectors built through registration, the way document
// layout builds them, and an engine over one. Element n starts on pages[n];
// page numberings and supplements are given per page.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "glyve-layout/src/introspect/introspect.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/introspection/sink.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve::testing {

// The content given a location and, when named, a label.
inline Content located_at(Content c, Location at, std::string_view label = {}) {
    BlockHeader& header = content_header_mut(c);
    header.location_present = 1;
    header.location = at;
    if (!label.empty()) header.label = Label::intern(label).raw();
    return c;
}

// The kinds of the records a sink logged, in order.
inline std::vector<std::string> logged_kinds(const Sink& sink) {
    std::vector<std::string> kinds;
    for (const IntrospectPtr& record : sink.introspections) {
        DebugFormatter f;
        record->debug(f);
        const std::string t = f.take();
        kinds.push_back(t.substr(0, t.find('(')));
    }
    return kinds;
}

struct PagedDoc {
    std::vector<Content> elements;
    std::vector<std::size_t> pages;
    std::size_t page_count = 0;
    std::vector<std::optional<Numbering>> numberings;
    std::vector<Content> supplements;

    PagedIntrospectorPtr build() const {
        IntrospectionIndexer indexer;
        for (std::size_t n = 0; n < elements.size(); ++n) {
            introspect_start(indexer, elements[n], n < pages.size() ? pages[n] : 1,
                             Point{Abs::pt(0), Abs::pt(double(n))});
            introspect_end(indexer, elements[n].header().location, Hash128{n, 7});
        }
        std::size_t count = std::max<std::size_t>(page_count, 1);
        for (std::size_t p : pages) count = std::max(count, p);
        std::vector<std::optional<Numbering>> nums = numberings;
        nums.resize(count);
        std::vector<Content> sups = supplements;
        sups.resize(count, content_empty_static());
        return introspect_build(std::move(indexer), std::move(nums), std::move(sups));
    }
};

// A host, a sink and the introspector of the document in use.
struct PagedReads {
    MemoryWorld world;
    Sink sink;
    Traced traced;
    PagedIntrospectorPtr paged;
    const Introspector* intr = &empty_introspector();

    void use(const PagedDoc& doc) {
        paged = doc.build();
        intr = paged.get();
    }
    Engine engine() {
        return Engine{Tracked<World>(world), world.library(), Tracked<Introspector>(*intr), Tracked<Traced>(traced),
                      TrackedSink(sink),     route_root()};
    }
    std::vector<std::string> logged() const { return logged_kinds(sink); }
};

} // namespace glyve::testing
