#pragma once
// The host's operations through a tracked handle: each performs the plain
// operation and, when the handle carries a recording, records the call with
// its answer hash.

#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve/src/world.hpp"

namespace glyve {

inline LibraryRef world_library(Tracked<World> world) {
    LibraryRef library = world->library();
    if (world.recording()) memo::record(world, memo::Slot::World, kWorldLibrary, {}, world_library_answer_hash(library));
    return library;
}

inline const FontBook& world_book(Tracked<World> world) {
    const FontBook& book = world->book();
    memo::record(world, memo::Slot::World, kWorldBook, {}, world_book_answer_hash(book));
    return book;
}

inline FileId world_main(Tracked<World> world) {
    const FileId id = world->main();
    if (world.recording()) memo::record(world, memo::Slot::World, kWorldMain, {}, world_main_answer_hash(id));
    return id;
}

// Recorded with the source's cached hash, or the error's.
inline FileResult world_source(Tracked<World> world, FileId id) {
    FileResult source = world->source(id);
    if (world.recording()) memo::record(world, memo::Slot::World, kWorldSource, id, world_source_answer_hash(source));
    return source;
}

// Recorded with the bytes' cached hash, or the error's.
inline BytesResult world_file(Tracked<World> world, FileId id) {
    BytesResult file = world->file(id);
    if (world.recording()) memo::record(world, memo::Slot::World, kWorldFile, id, world_file_answer_hash(file));
    return file;
}

// Today at `offset` whole hours from UTC, or in the host's zone.
inline std::optional<Datetime> world_today(Tracked<World> world, std::optional<int64_t> offset) {
    std::optional<Datetime> today = world->today(offset);
    if (world.recording()) memo::record(world, memo::Slot::World, kWorldToday, offset, world_today_answer_hash(today));
    return today;
}

inline std::optional<Font> world_font(Tracked<World> world, uint64_t index) {
    std::optional<Font> font = world->font(index);
    if (world.recording()) memo::record(world, memo::Slot::World, kWorldFont, index, world_font_answer_hash(font));
    return font;
}

} // namespace glyve
