#pragma once
// The asset element ("asset", "Asset"): a file of raw data that the bundle
// target writes into its output as it is, at `path` (id 0, a `BundlePath`)
// with the bytes `data` (id 1, an `AssetData`). Both are required, neither
// is settable. Nothing in paged or HTML output reads an asset: their rules
// refuse it, so here it is only built and checked.

#include "glyve-library/src/foundations/bundle_path.hpp"
#include "glyve-library/src/foundations/bytes.hpp"
#include "glyve-library/src/foundations/element.hpp"

namespace glyve {

// An asset's contents; a string given as data is its UTF-8 bytes.
struct AssetData {
    Bytes bytes;
};

#define GLYVE_ASSET_FIELDS(F)                                                                      \
    F(AssetElem, path, BundlePath, kFieldPositional | kFieldRequired, "The path of the file inside the bundle.") \
    F(AssetElem, data, AssetData, kFieldPositional | kFieldRequired, "The file's contents.")
struct AssetElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_ASSET_FIELDS)
    static const Element kElement;
};

} // namespace glyve
