#pragma once
// The track sizes of tables and grids (`columns`, `rows` and the gutters):
// a list of sizings, up to four of them held without a heap block. The
// empty list means no tracks were given.
//
// An integer n stands for n auto tracks. It is held to the engine's
// collection cap before anything is built, as arrays already are: a
// thousand million tracks would otherwise be some 40 GB of sizings.

#include <optional>
#include <string_view>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/layout/sides.hpp"
#include "glyve-utils/src/small_vec.hpp"

namespace glyve {

using TrackSizings = SmallVec<Sizing, 4>;

// A sizing, a positive integer (that many autos) or an array of sizings.
HintedResult<TrackSizings> track_sizings_from_value(Value value);
// What a track argument accepts: auto, relative length, fraction, integer,
// array.
const CastInfo& track_sizings_cast_info();
// Every argument called `name` taken out and converted in order, the last
// counting; the first failure ends the read at its value.
SourceResult<std::optional<TrackSizings>> named_track_sizings_arg(Args& args, std::string_view name);

// An array of auto, relative lengths and fractions.
Value track_sizings_into_value(const TrackSizings& tracks);
// The empty list, built once.
const TrackSizings& track_sizings_default();

// "TrackSizings([Auto, Rel(..), Fr(..)])".
void property_debug(DebugFormatter& f, const TrackSizings& v);
// The count, then each sizing's words.
void property_hash(Sip13Hasher128& h, const TrackSizings& v);

} // namespace glyve
