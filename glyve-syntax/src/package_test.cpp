/*
 * Checks the readers and displays of package specifications, versions and bounds, and the
 * comparison of a version with a bound. Most checks are table rows of a text with its expected
 * value or its exact error message, so rewording a message in package.cpp means changing the row
 * here too. Loops print the row's text on failure.
 */
#include "glyve-syntax/src/package.hpp"

#include <gtest/gtest.h>

namespace glyve {
namespace {

TEST(PackageSpec, ParsesAndDisplays) {
    const Result<PackageSpec, Str> spec = package_spec_from_str("@lab/example:0.1.0");
    ASSERT_TRUE(spec.is_ok());
    EXPECT_EQ(spec->namespace_, "lab");
    EXPECT_EQ(spec->name, "example");
    EXPECT_EQ(spec->version, (PackageVersion{0, 1, 0}));
    EXPECT_EQ(package_spec_display(*spec), "@lab/example:0.1.0");
    EXPECT_TRUE(package_spec_from_str("@lab/my-package:1.0.0").is_ok());
    // A leading plus and leading zeros are accepted on reading but are not kept, so the display is
    // the normal form and not the input.
    EXPECT_EQ(package_version_display(package_version_from_str("+1.02.003").value()), "1.2.3");
    // The largest value that fits 32 bits; the failure table below holds the next one, 4294967296.
    EXPECT_EQ(package_version_from_str("4294967295.0.0").value().major, 4294967295u);
}

TEST(PackageSpec, Failures) {
    struct Case {
        std::string_view text;
        std::string_view message;
    } cases[] = {
        {"lab/example:0.1.0", "package specification must start with '@'"},
        {"@", "package specification is missing namespace"},
        {"@/example:0.1.0", "package specification is missing namespace"},
        {"@lab", "package specification is missing name"},
        {"@lab/:0.1.0", "package specification is missing name"},
        {"@lab/example", "package specification is missing version"},
        {"@lab/example:", "package specification is missing version"},
        {"@my lab/example:0.1.0", "`my lab` is not a valid package namespace"},
        {"@lab/1example:0.1.0", "`1example` is not a valid package name"},
        {"@lab/a/b:0.1.0", "`a/b` is not a valid package name"},
        // The steps run in order: the namespace is reported first.
        {"@my lab/example:x", "`my lab` is not a valid package namespace"},
        {"@lab/example:0.1", "version number is missing patch version"},
        {"@lab/example:0..1", "version number is missing minor version"},
        {"@lab/example:0.1.0.", "version number has unexpected fourth component: ``"},
        {"@lab/example:0.1.0.4", "version number has unexpected fourth component: `4`"},
        {"@lab/example:0.1.0.4.5", "version number has unexpected fourth component: `4`"},
        {"@lab/example:0.1.x", "`x` is not a valid patch version"},
        {"@lab/example:-1.0.0", "`-1` is not a valid major version"},
        {"@lab/example:0.1.0:2", "`0:2` is not a valid patch version"},
        {"@lab/example:4294967296.0.0", "`4294967296` is not a valid major version"},
        {"@lab/example:+.0.0", "`+` is not a valid major version"},
    };
    for (const Case& c : cases) {
        const Result<PackageSpec, Str> spec = package_spec_from_str(c.text);
        // An `ASSERT` leaves the test at the first row that parses, so `error()` is not asked of a
        // successful result; a wrong message only marks the row and the loop goes on.
        ASSERT_TRUE(spec.is_err()) << c.text;
        EXPECT_EQ(spec.error(), c.message) << c.text;
    }
    // Called directly, since a specification with an empty version stops earlier with "package
    // specification is missing version" and does not reach this message.
    EXPECT_EQ(package_version_from_str("").error(), "version number is missing major version");
}

TEST(VersionBound, ParsesAndDisplays) {
    struct Case {
        std::string_view text;
        // Set for rows that must parse; when it is empty, `message` holds the expected error
        // instead.
        std::optional<VersionBound> bound;
        std::string_view message;
    } cases[] = {
        {"0", VersionBound{0, std::nullopt, std::nullopt}, ""},
        {"0.15", VersionBound{0, 15, std::nullopt}, ""},
        {"0.15.1", VersionBound{0, 15, 1}, ""},
        {"", std::nullopt, "`` is not a valid major version bound"},
        {"0.", std::nullopt, "`` is not a valid minor version bound"},
        {"0.1.x", std::nullopt, "`x` is not a valid patch version bound"},
        {"0.1.2.3", std::nullopt, "version bound has unexpected fourth component: `3`"},
    };
    for (const Case& c : cases) {
        const Result<VersionBound, Str> bound = version_bound_from_str(c.text);
        if (c.bound) {
            ASSERT_TRUE(bound.is_ok()) << c.text;
            EXPECT_EQ(*bound, *c.bound) << c.text;
            // Compares with the input itself, so the texts that parse must be in normal form:
            // "0.015" would read as 0.15 and fail here.
            EXPECT_EQ(version_bound_display(*bound), c.text);
        } else {
            ASSERT_TRUE(bound.is_err()) << c.text;
            EXPECT_EQ(bound.error(), c.message) << c.text;
        }
    }
}

TEST(VersionBound, AgainstTheEngineVersion) {
    const PackageVersion current{0, 15, 1};
    // "0.14.9" is met although its patch 9 is above the current patch 1, because the minor has
    // already decided.
    for (std::string_view ok : {"0", "0.14.9", "0.15", "0.15.1"})
        EXPECT_TRUE(version_at_least(current, version_bound_from_str(ok).value())) << ok;
    // Each text exceeds 0.15.1 at a different component: the patch, the minor and the major.
    for (std::string_view too_new : {"0.15.2", "0.16", "1"})
        EXPECT_FALSE(version_at_least(current, version_bound_from_str(too_new).value())) << too_new;
}

} // namespace
} // namespace glyve
