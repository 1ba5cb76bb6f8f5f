/*
 * Embedded files pass through three steps here. `add_embedded_file` collects records under unique
 * names, `compress_embedded_files` deflates the data, and `write_embedded_files` emits a file
 * specification and a stream for each record, then the name tree over them. The last two are tied
 * by index: entry i of the compressed list belongs to file i, so the record list must not change
 * between those calls.
 */
#include "glyve-pdf/src/writer/files.hpp"

#include <algorithm>
#include <string_view>

#include "glyve-pdf/src/writer/deflate.hpp"
#include "glyve-pdf/src/writer/document.hpp"
#include "glyve-pdf/src/writer/names.hpp"
#include "glyve-utils/src/parallel.hpp"

namespace glyve::pdfw {

namespace {

// Borrows the file's bytes, so the view lasts only while the record keeps its `data`. A file
// without data counts as empty.
std::string_view file_bytes(const EmbeddedFile& file) {
    const std::span<const uint8_t> data = file.data ? file.data->bytes() : std::span<const uint8_t>();
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

std::string_view relationship_name(FileRelationship r) {
    switch (r) {
    case FileRelationship::Source: return "Source";
    case FileRelationship::Data: return "Data";
    case FileRelationship::Alternative: return "Alternative";
    case FileRelationship::Supplement: return "Supplement";
    case FileRelationship::Unspecified: break;
    }
    return "Unspecified";
}

} // namespace

// Names are compared byte for byte. A duplicate returns false and leaves the list as it was, which
// keeps the name tree's keys distinct.
bool Document::add_embedded_file(EmbeddedFile file) {
    for (const EmbeddedFileRec& rec : files_) {
        if (rec.file.name == file.name) return false;
    }
    files_.push_back(EmbeddedFileRec{std::move(file), {}, {}});
    return true;
}

std::vector<std::optional<std::string>> compress_embedded_files(const std::vector<EmbeddedFileRec>& files,
                                                                bool pretty) {
    // Still one empty entry per file, because the writing step indexes this list without checking
    // its length.
    if (pretty) return std::vector<std::optional<std::string>>(files.size());
    return run_in_order(files.size(), [&](std::size_t i) -> std::optional<std::string> {
        if (files[i].file.compression == FileCompression::DoNotCompress) return std::nullopt;
        return zlib_compress(file_bytes(files[i].file));
    });
}

Ref write_embedded_files(DocState& d, std::vector<EmbeddedFileRec>& files,
                         const std::vector<std::optional<std::string>>& compressed) {
    if (files.empty()) return {};
    const bool pretty = d.settings().pretty;
    const bool check = d.check_limits();
    for (std::size_t i = 0; i < files.size(); ++i) {
        EmbeddedFileRec& rec = files[i];
        const EmbeddedFile& f = rec.file;
        // Both references are needed up front: the specification points to the stream, which is
        // written after it.
        rec.spec = d.reserve_ref();
        rec.stream = d.reserve_ref();

        std::string spec;
        ObjWriter w(spec, pretty, check);
        w.dict_begin();
        w.entry_name("Type", "Filespec");
        w.key("F"), w.text(f.name);
        w.key("UF"), w.text(f.name);
        if (f.description) w.key("Desc"), w.text(*f.description);
        w.entry_name("AFRelationship", relationship_name(f.relationship));
        w.key("EF");
        w.dict_begin();
        w.entry_ref("F", rec.stream);
        w.entry_ref("UF", rec.stream);
        w.dict_end();
        w.dict_end();
        d.note(w.limit_hit());
        d.fill_reserved(rec.spec, std::move(spec));

        const std::string_view raw = file_bytes(f);
        std::string stream;
        ObjWriter s(stream, pretty, check);
        s.dict_begin();
        s.entry_name("Type", "EmbeddedFile");
        if (f.mime_type) s.entry_name("Subtype", *f.mime_type);
        s.key("Params");
        s.dict_begin();
        // The size before compression, even when the stream holds deflated data.
        s.entry_int("Size", static_cast<int64_t>(raw.size()));
        if (f.modification_date) s.key("ModDate"), s.literal(pdf_date(*f.modification_date));
        s.dict_end();
        // The outer dictionary is still open here; `document_stream` receives the writer in that
        // state.
        d.note(s.limit_hit());
        const std::optional<std::string>& packed = compressed[i];
        document_stream(stream, s, packed ? std::string_view(*packed) : raw, true, packed.has_value(), false);
        d.fill_reserved(rec.stream, std::move(stream));
    }

    // The tree's keys are the names as PDF text strings, sorted as bytes.
    std::vector<std::string> keys;
    keys.reserve(files.size());
    for (const EmbeddedFileRec& rec : files) keys.push_back(text_string_bytes(rec.file.name));
    std::vector<std::size_t> order(files.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts indices rather than records, so `files` keeps the order of adding.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<std::string_view> sorted;
    sorted.reserve(order.size());
    for (std::size_t i : order) sorted.push_back(keys[i]);
    // `i` is a place in the sorted list and `order` leads back to the file. With data.csv added
    // before archive.zip, `order` is {1, 0}, so key 0 gets the reference of `files[1]`.
    return write_name_tree(d, sorted, [&](ObjWriter& w, std::size_t i) { w.ref(files[order[i]].spec); });
}

} // namespace glyve::pdfw
