#pragma once
// What the page conversion keeps per open content stream for tagging.

#include <cstdint>
#include <optional>
#include <vector>

#include "glyve-pdf/src/tags/tree.hpp"
#include "glyve-pdf/src/writer/surface.hpp"

namespace glyve::tags {

struct ArtifactSection {
    GroupId group;
    pdfw::ArtifactType type = pdfw::ArtifactType::Other;
};

struct ContentContext {
    // Ids into the builder's bounding-box arena of the open groups that
    // record one, outermost first.
    std::vector<uint32_t> bbox_ids;
    std::optional<ArtifactSection> artifact;
};

} // namespace glyve::tags
