#pragma once
// Embedded files: each one a `/Filespec` with its `/EmbeddedFile` stream,
// listed by name in the catalog's `/EmbeddedFiles` name tree and, in the
// order they were added, in the catalog's `/AF` array of associated files.
//
// The data is shared with whoever handed it over and never copied: `finish`
// reads it once, deflating it on the pool unless the caller knows it is
// already compressed (archives, audio, video), where deflating again would
// only cost time.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "glyve-pdf/src/writer/metadata.hpp"
#include "glyve-pdf/src/writer/object.hpp"
#include "glyve-utils/src/counted.hpp"

namespace glyve::pdfw {

class DocState;

// The associated-file relationships of PDF.
enum class FileRelationship : uint8_t { Source, Data, Alternative, Supplement, Unspecified };

// The bytes of one file, kept alive by whoever owns them.
class FileData : public Counted {
public:
    virtual ~FileData() = default;
    virtual std::span<const uint8_t> bytes() const noexcept = 0;
};

enum class FileCompression : uint8_t { WriterDecides, DoNotCompress };

struct EmbeddedFile {
    std::string name;  // UTF-8
    std::optional<std::string> mime_type;  // checked by the caller: type/subtype
    std::optional<std::string> description;
    FileRelationship relationship = FileRelationship::Unspecified;
    Rc<FileData> data;
    FileCompression compression = FileCompression::WriterDecides;
    std::optional<Date> modification_date;
    uint64_t location = 0;  // the caller's raw span, for its reports
};

// The files added to a document, with the objects `finish` gives them.
struct EmbeddedFileRec {
    EmbeddedFile file;
    Ref spec;
    Ref stream;
};

// "FlateDecode" data of each file that is compressed, by index (empty for
// the others); run on the pool.
std::vector<std::optional<std::string>> compress_embedded_files(const std::vector<EmbeddedFileRec>& files, bool pretty);

// Writes every file's objects; the root of the `/EmbeddedFiles` tree, none
// without files.
Ref write_embedded_files(DocState& d, std::vector<EmbeddedFileRec>& files,
                         const std::vector<std::optional<std::string>>& compressed);

} // namespace glyve::pdfw
