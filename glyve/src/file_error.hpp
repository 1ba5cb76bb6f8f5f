#pragma once
// `FileError`: why the host could not give a file. An ordinary failure: the
// engine turns it into a diagnostic at the span that asked for the file.
//
// Thirteen cases, each with the text the user sees (`file_error_display`):
// six about the file itself, "other" with or without a message, and five
// about the package the file belongs to (the package ones with or without a
// message where the host may have one).

#include <optional>
#include <string>

#include "glyve-syntax/src/package.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

class FileError {
public:
    enum class Kind : uint8_t {
        NotFound,              // with the host path that was searched
        AccessDenied,
        IsDirectory,
        NotSource,             // the file is not a Glyve source file
        InvalidUtf8,           // the file is not valid UTF-8
        InvalidPathComponent,  // with the component
        Other,                 // with an optional message
        PackageNotFound,       // with the package's specification
        PackageVersionNotFound, // with the requested and the latest version
        PackageDownloadFailed, // with an optional message
        PackageMalformed,      // the archive; with an optional message
        PackageOther,          // with an optional message
    };

    static FileError not_found(Str searched_path) { return FileError(Kind::NotFound, std::move(searched_path)); }
    static FileError access_denied() { return FileError(Kind::AccessDenied, Str()); }
    static FileError is_directory() { return FileError(Kind::IsDirectory, Str()); }
    static FileError not_source() { return FileError(Kind::NotSource, Str()); }
    static FileError invalid_utf8() { return FileError(Kind::InvalidUtf8, Str()); }
    static FileError invalid_path_component(Str component) {
        return FileError(Kind::InvalidPathComponent, std::move(component));
    }
    static FileError other(std::optional<Str> message = std::nullopt) { return with_message(Kind::Other, message); }
    static FileError package_not_found(const PackageSpec& spec) {
        return FileError(Kind::PackageNotFound, Str(package_spec_display(spec)));
    }
    static FileError package_version_not_found(PackageVersion requested, PackageVersion latest) {
        FileError e(Kind::PackageVersionNotFound, Str());
        e.requested_ = requested;
        e.latest_ = latest;
        return e;
    }
    static FileError package_download_failed(std::optional<Str> message = std::nullopt) {
        return with_message(Kind::PackageDownloadFailed, message);
    }
    static FileError package_malformed(std::optional<Str> message = std::nullopt) {
        return with_message(Kind::PackageMalformed, message);
    }
    static FileError package_other(std::optional<Str> message = std::nullopt) {
        return with_message(Kind::PackageOther, message);
    }

    Kind kind() const noexcept { return kind_; }
    // The searched path, the component, the package or the message; else empty.
    const Str& detail() const noexcept { return detail_; }
    bool has_message() const noexcept { return has_detail_; }

    // The text shown to the user.
    std::string message() const {
        const std::string d = detail_.to_string();
        switch (kind_) {
        case Kind::NotFound: return "file not found (searched at " + d + ")";
        case Kind::AccessDenied: return "failed to load file (access denied)";
        case Kind::IsDirectory: return "failed to load file (is a directory)";
        case Kind::NotSource: return "not a Glyve source file";
        case Kind::InvalidUtf8: return "file is not valid UTF-8";
        case Kind::InvalidPathComponent: return "failed to load file (path contains invalid component `" + d + "`)";
        case Kind::Other: return has_detail_ ? "failed to load file (" + d + ")" : "failed to load file";
        case Kind::PackageNotFound: return "package not found (searched for " + d + ")";
        case Kind::PackageVersionNotFound:
            return "package found, but version " + package_version_display(requested_) + " does not exist (latest is " +
                   package_version_display(latest_) + ")";
        case Kind::PackageDownloadFailed:
            return has_detail_ ? "failed to download package (" + d + ")" : "failed to download package";
        case Kind::PackageMalformed:
            return has_detail_ ? "failed to decompress package (" + d + ")"
                               : "failed to decompress package (archive malformed)";
        case Kind::PackageOther: return has_detail_ ? "failed to load package (" + d + ")" : "failed to load package";
        }
        return "failed to load file";
    }

    friend bool operator==(const FileError&, const FileError&) = default;

private:
    FileError(Kind kind, Str detail) : kind_(kind), detail_(std::move(detail)) {}
    static FileError with_message(Kind kind, const std::optional<Str>& message) {
        FileError e(kind, message ? *message : Str());
        e.has_detail_ = message.has_value();
        return e;
    }

    Kind kind_;
    bool has_detail_ = false;
    Str detail_;
    PackageVersion requested_;
    PackageVersion latest_;
};

// The text of a failed file access.
inline std::string file_error_display(const FileError& error) { return error.message(); }

} // namespace glyve
