#pragma once
// The package manifest "glyve.toml": what a package is (`PackageInfo`),
// whether it is a template (`TemplateInfo`), and tables other tools keep in
// it (`ToolInfo`).
//
// Reading goes key by key in document order, so the first bad value in the
// file is the one reported; required keys are checked once their table is
// exhausted. Keys this code does not know are never an error: their names
// land in `extra_keys` and their values are dropped. Every failure is one
// message without position, which the importing code wraps and attaches to
// the import's span. No TOML library type reaches this header: `tool`
// tables are kept as `TomlValue` trees.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "glyve-syntax/src/package.hpp"
#include "glyve-utils/src/result.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

struct TomlEntry;

// A TOML value as the reader gives it. Tables keep their keys in byte order.
struct TomlValue {
    enum class Kind : uint8_t { String, Integer, Float, Boolean, DateTime, Array, Table };

    Kind kind = Kind::Table;
    Str text;                       // String; DateTime in its TOML form
    int64_t integer = 0;            // Integer
    double floating = 0.0;          // Float
    bool boolean = false;           // Boolean
    std::vector<TomlValue> items;   // Array
    std::vector<TomlEntry> entries; // Table

    // The entry of a table, or null.
    const TomlValue* find(std::string_view key) const noexcept;
};

struct TomlEntry {
    Str key;
    TomlValue value;
};

struct PackageInfo {
    Str name;
    PackageVersion version;
    Str entrypoint;
    std::vector<Str> authors;
    std::optional<Str> license;
    std::optional<Str> description;
    std::optional<Str> homepage;
    std::optional<Str> repository;
    std::vector<Str> keywords;
    std::vector<Str> categories;
    std::vector<Str> disciplines;
    std::optional<VersionBound> compiler;
    std::vector<Str> exclude;
    std::set<Str> extra_keys;
};

struct TemplateInfo {
    Str path;
    Str entrypoint;
    std::optional<Str> thumbnail;
    std::set<Str> extra_keys;
};

struct ToolInfo {
    // Each tool's table, by the tool's name.
    std::map<Str, TomlValue> tools;
};

struct PackageManifest {
    PackageInfo package;
    std::optional<TemplateInfo> template_; // `template` is a keyword of C++
    ToolInfo tool;
    std::set<Str> extra_keys;
};

// Parses a manifest document and reads it; on failure the TOML reader's
// message or the first reading failure, alone.
Result<PackageManifest, Str> package_manifest_from_toml(std::string_view text);

// Checks a manifest against the package spec that was imported: name,
// then version, then the engine version the package demands.
Result<void, Str> package_manifest_validate(const PackageManifest& manifest, const PackageSpec& spec);

} // namespace glyve
