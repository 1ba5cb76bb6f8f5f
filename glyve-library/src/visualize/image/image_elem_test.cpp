// The image element below markup: what `hash_loaded` feeds, the `icc`
// source read at construction whatever the image data, and synthesis of
// the locale.
#include <gtest/gtest.h>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/visualize/image/image_elem.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve::image_elem_test {
namespace {

// The expected digests are built by hand, write by write, so the order and the width of every
// value that `hash_loaded` feeds are pinned here.
TEST(ImageLoaded, HashFeedsKindFileSpanAndData) {
    const Bytes data = Bytes::from_vector({1, 2, 3});
    const FileId file = glyve::testing::test_file_id("/img/a.png");
    const Span span = Span::from_raw(0x1234);
    const auto digest = [](const Loaded& l) {
        Sip13Hasher128 h;
        hash_loaded(l, h);
        return h.finish128();
    };
    // With a file, a 0 byte comes first, then the file id as 16 bits, the span as 64 bits, and the
    // data's own 128-bit hash in place of its bytes.
    Sip13Hasher128 path;
    path.write_u8(0);
    path.write_u16(file.raw());
    path.write_u64(span.raw());
    path.write_hash128(data.hash128());
    EXPECT_EQ(digest(Loaded{span, file, data}), path.finish128());
    // Without a file the leading byte is 1 and no file id is written, so this form cannot feed the
    // same sequence as the one with a file.
    Sip13Hasher128 inline_bytes;
    inline_bytes.write_u8(1);
    inline_bytes.write_u64(span.raw());
    inline_bytes.write_hash128(data.hash128());
    EXPECT_EQ(digest(Loaded{span, std::nullopt, data}), inline_bytes.finish128());
    // The spans differ only by one and the file and data are equal, yet the values must not be:
    // the span counts in equality as it does in the hash.
    EXPECT_FALSE(loaded_eq(Loaded{span, file, data}, Loaded{Span::from_raw(0x1235), file, data}));
}

// `world` is declared before `t` so that it is constructed first and destroyed last, since the
// engine's world is made from it.
struct Host {
    glyve::testing::MemoryWorld world;
    glyve::testing::TestEngine t;
    Span span;
    Host() {
        const FileId main = world.set_file("/main.glv", "");
        world.set_file("/a.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
        world.set_file("/p.icc", "profile");
        t.engine.world = Tracked<World>(world);
        // The id of `/main.glv` goes into the top 16 bits and 5 into the low ones; an id of 1
        // would give 0x0001000000000005. The id is widened before the shift, as an `int` is too
        // narrow for 48. Relative paths such as `a.svg` are resolved against this file, here to
        // `/a.svg`.
        span = Span::from_raw(uint64_t{main.raw()} << 48 | 5);
    }
};

TEST(ImageElem, IccIsReadEvenForSvgData) {
    Host host;
    Args args;
    args.items.push_back(arg_positional(Value(Str("a.svg")), host.span));
    args.items.push_back(arg_named("icc", Value(Str("p.icc")), host.span));
    SourceResult<Content> made = ImageElem::kElement.construct(host.t.engine, args);
    ASSERT_TRUE(made) << made.error()[0].message.to_string();
    // The style chain is empty, so a custom value can only come from the element itself.
    const IccSetting icc = image_get_icc(made.value(), StyleChain());
    ASSERT_TRUE(icc.is_custom());
    // The seven characters of "profile" are no real ICC profile, yet construction succeeds: the
    // bytes are read here but not parsed.
    EXPECT_EQ(icc.get().derived.size(), 7u);
    EXPECT_EQ(content_fields<ImageElem>(made.value()).source.derived.file, glyve::testing::test_file_id("/a.svg"));
}

// A missing file fails at its own argument, before any named argument is
// cast; an `icc` file is read in the set rule too.
TEST(ImageElem, MissingFilesFailAtTheirArgument) {
    Host host;
    // One above the host's span, so the file bits stay the same while a reported span still tells
    // which argument failed.
    const Span icc_span = Span::from_raw(host.span.raw() + 1);
    struct Case {
        const char* source;
        const char* format;
        const char* icc;
        bool set_rule;
        Span at;
        const char* message;
    } cases[] = {
        {"missing.png", nullptr, nullptr, false, host.span, "file not found (searched at /missing.png)"},
        {"missing.png", "jpeg", nullptr, false, host.span, "file not found (searched at /missing.png)"},
        {"a.svg", nullptr, "missing.icc", false, icc_span, "file not found (searched at /missing.icc)"},
        {nullptr, nullptr, "missing.icc", true, icc_span, "file not found (searched at /missing.icc)"},
    };
    for (const Case& c : cases) {
        Args args;
        // The set rule row passes no source at all, although the field is required for
        // construction.
        if (c.source) args.items.push_back(arg_positional(Value(Str(c.source)), host.span));
        if (c.format) args.items.push_back(arg_named("format", Value(Str(c.format)), host.span));
        if (c.icc) args.items.push_back(arg_named("icc", Value(Str(c.icc)), icc_span));
        Diagnostics errors = c.set_rule ? ImageElem::kElement.set(host.t.engine, args).error()
                                        : ImageElem::kElement.construct(host.t.engine, args).error();
        // Stops before `errors[0]` is read should the list be empty, and proves that the first
        // failure is reported alone.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].message.view(), c.message);
        EXPECT_EQ(errors[0].span, c.at);
    }
}

TEST(ImageElem, SynthesisStoresTheLocale) {
    Host host;
    Args args;
    // Raw bytes need no file, and a single zero byte is enough because nothing decodes it at
    // construction.
    args.items.push_back(arg_positional(Value(Bytes::from_vector({0})), host.span));
    Content image = ImageElem::kElement.construct(host.t.engine, args).value();
    Args text;
    text.items.push_back(arg_named("lang", Value(Str("de"))));
    text.items.push_back(arg_named("region", Value(Str("AT"))));
    const Styles styles = TextElem::kElement.set(host.t.engine, text).value();
    const Hash128 before = image.elem().hash(image);
    // The capability comes back untyped, so the cast is right only while its type matches the id
    // asked for.
    const auto* synth = static_cast<const Synthesize*>(ImageElem::kElement.capability(capability_id<Synthesize>()));
    ASSERT_TRUE(synth);
    ASSERT_TRUE(synth->synthesize(image, host.t.engine, StyleChain(styles, nullptr)));
    const std::optional<Locale>& locale = content_fields<ImageElem>(image).locale;
    ASSERT_TRUE(locale);
    EXPECT_EQ(locale->lang.view(), "de");
    ASSERT_TRUE(locale->region);
    EXPECT_EQ(locale->region->view(), "AT");
    // The locale takes part in the element's hash even though it has no field id, so synthesis
    // changes the hash.
    EXPECT_NE(image.elem().hash(image), before);
    EXPECT_TRUE(element_can(ImageElem::kElement, capability_id<Figurable>()));
    EXPECT_TRUE(element_can(ImageElem::kElement, capability_id<Locatable>()));
    EXPECT_TRUE(element_can(ImageElem::kElement, capability_id<Tagged>()));
}

} // namespace
} // namespace glyve::image_elem_test
