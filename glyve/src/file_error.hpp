#pragma once
// `FileError`: why the host could not give a file. An ordinary failure: the
// engine turns it into a diagnostic at the span that asked for the file.

#include <optional>
#include <string>

#include "glyve-utils/src/str.hpp"

namespace glyve {

class FileError {
public:
    enum class Kind : uint8_t {
        NotFound,    // with the host path that was searched
        NotSource,   // the file is not a Glyve source file
        InvalidUtf8, // the file is not valid UTF-8
        Other,       // with an optional message
    };

    static FileError not_found(Str searched_path) { return FileError(Kind::NotFound, std::move(searched_path)); }
    static FileError not_source() { return FileError(Kind::NotSource, Str()); }
    static FileError invalid_utf8() { return FileError(Kind::InvalidUtf8, Str()); }
    static FileError other(std::optional<Str> message = std::nullopt) {
        FileError e(Kind::Other, message ? std::move(*message) : Str());
        e.has_detail_ = message.has_value();
        return e;
    }

    Kind kind() const noexcept { return kind_; }
    // The searched path of `NotFound`, the message of `Other`; else empty.
    const Str& detail() const noexcept { return detail_; }

    // The text shown to the user.
    std::string message() const {
        switch (kind_) {
        case Kind::NotFound: return "file not found (searched at " + detail_.to_string() + ")";
        case Kind::NotSource: return "not a Glyve source file";
        case Kind::InvalidUtf8: return "file is not valid UTF-8";
        case Kind::Other: return has_detail_ ? "failed to load file (" + detail_.to_string() + ")" : "failed to load file";
        }
        return "failed to load file";
    }

    friend bool operator==(const FileError&, const FileError&) = default;

private:
    FileError(Kind kind, Str detail) : kind_(kind), detail_(std::move(detail)) {}

    Kind kind_;
    bool has_detail_ = false;
    Str detail_;
};

} // namespace glyve
