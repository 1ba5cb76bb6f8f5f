// Page finalisation over hand-built laid-out pages, and the introspection
// walk over hand-built frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "glyve-layout/src/flow/frame_dump.hpp"
#include "glyve-layout/src/flow/region_reuse.hpp"
#include "glyve-layout/src/flow/testing/test_lines.hpp"
#include "glyve-layout/src/introspect/introspect.hpp"
#include "glyve-layout/src/pages/finalize.hpp"
#include "glyve-layout/src/pages/layout_document.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve-library/src/model/numbering.hpp"
#include "glyve-layout/src/inline/testing/font_host.hpp"
#include "glyve-utils/src/parallel.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include <cstdio>
#include "glyve/src/compile.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve {
namespace {

Location ploc(uint64_t n) { return Location{n, 0x91}; }
Content elem(uint64_t n) {
    return content_set_location(content_new<StrongElem>({std::nullopt, content_empty_static()}), ploc(n));
}
Frame hard(double w, double h) { return frame_new(Size{Abs::pt(w), Abs::pt(h)}, FrameKind::Hard); }
AbsSides sides(double l, double t, double r, double b) {
    return AbsSides{Abs::pt(l), Abs::pt(t), Abs::pt(r), Abs::pt(b)};
}

LaidOutPage two_sided(PageBinding binding) {
    LaidOutPage page;
    page.inner = hard(100, 100);
    page.margin = sides(20, 10, 5, 10);
    page.two_sided_margin = true;
    page.bleed = sides(3, 0, 1, 0);
    page.two_sided_bleed = true;
    page.binding = binding;
    return page;
}

// Where the body sits on pages 1 to 3.
std::string body_x(PageBinding binding) {
    testing::TestEngine t;
    PageCounterState counter;
    std::vector<Tag> tags;
    std::string out;
    for (int i = 0; i < 3; ++i) {
        Page page = finalize_page(t.engine, counter, tags, two_sided(binding)).value();
        const PositionedItem& body = frame_items(page.frame).back();
        out += std::to_string(static_cast<int>(body.first.x.to_pt())) + "/" +
               std::to_string(static_cast<int>(page.bleed.left.to_pt())) + " ";
        EXPECT_EQ(page.frame.size.width, Abs::pt(125));
        EXPECT_EQ(page.number, static_cast<std::size_t>(i + 1));
    }
    return out;
}

TEST(PageFinalisation, InsideAndOutsideSwapByParityAndBinding) {
    EXPECT_EQ(body_x(PageBinding::Left), "20/3 5/1 20/3 ");
    EXPECT_EQ(body_x(PageBinding::Right), "5/1 20/3 5/1 ");
}

TEST(PageFinalisation, ItemOrderAndPlacement) {
    testing::TestEngine t;
    PageCounterState counter;
    std::vector<Tag> tags{Tag::start(elem(1), false)};
    LaidOutPage laid;
    laid.inner = hard(100, 200);
    laid.margin = sides(10, 20, 10, 30);
    laid.bleed = sides(4, 5, 4, 5);
    laid.background = hard(128, 260);
    laid.header = hard(100, 14);
    laid.footer = hard(100, 21);
    laid.foreground = hard(128, 260);
    const Page page = finalize_page(t.engine, counter, tags, std::move(laid)).value();
    EXPECT_TRUE(tags.empty());
    EXPECT_EQ(page.frame.kind, FrameKind::Hard);
    EXPECT_EQ(page.frame.size, (Size{Abs::pt(120), Abs::pt(250)}));
    std::string order;
    for (const PositionedItem& item : frame_items(page.frame)) {
        if (std::holds_alternative<Tag>(item.second)) {
            order += "tag";
        } else {
            const Frame& f = std::get<GroupItem>(item.second).frame;
            order += " " + std::to_string(static_cast<int>(item.first.x.to_pt())) + "," +
                     std::to_string(static_cast<int>(item.first.y.to_pt())) + ":" +
                     std::to_string(static_cast<int>(f.size.height.to_pt()));
        }
    }
    // Tags, background, header, body, footer (ending at the bottom edge), foreground.
    EXPECT_EQ(order, "tag -4,-5:260 10,0:14 10,20:200 10,229:21 -4,-5:260");
    EXPECT_EQ(counter.logical, 2u);
    EXPECT_EQ(counter.physical, 2u);
}

TEST(PageFinalisation, PhysicalNumberSaturates) {
    PageCounterState counter;
    counter.physical = static_cast<std::size_t>(-1);
    counter.step();
    EXPECT_EQ(counter.physical, static_cast<std::size_t>(-1));
    EXPECT_EQ(counter.logical, 2u);
}

TEST(PageIntrospection, RotatedGroupMapsTheStartPoint) {
    Frame inner = frame_new(Size{Abs::pt(50), Abs::pt(50)});
    frame_push(inner, Point{Abs::pt(10), Abs::pt(0)}, Tag::start(elem(1), false));
    GroupItem group{inner, Transform::rotate(Angle::from_deg(90)), std::nullopt, std::nullopt, std::nullopt};
    Frame page = hard(200, 200);
    frame_push(page, Point{Abs::pt(100), Abs::pt(20)}, std::move(group));
    IntrospectionIndexer indexer;
    introspect_frame_insertions(indexer, page, Transform::identity(), 1);
    ASSERT_EQ(indexer.current.size(), 1u);
    // (10, 0) turned by 90° is (0, 10), then moved to (100, 20).
    EXPECT_NEAR(indexer.current[0].point.x.to_pt(), 100.0, 1e-9);
    EXPECT_NEAR(indexer.current[0].point.y.to_pt(), 30.0, 1e-9);
}

// An insertion group naming element 1 (page 1) lands on page 2: element 3
// registers right after 1, with page 2; element 2 follows.
TEST(PageIntrospection, InsertionsFollowTheirParent) {
    CowVec<Page> pages;
    Page one;
    one.frame = hard(100, 100);
    frame_push(one.frame, Point{}, Tag::start(elem(1), false));
    frame_push(one.frame, Point{}, Tag::start(elem(2), false));
    frame_push(one.frame, Point{}, Tag::end(ploc(2), Hash128{2, 0}));
    frame_push(one.frame, Point{}, Tag::end(ploc(1), Hash128{1, 0}));
    pages.push_back(one);
    Page two;
    two.frame = hard(100, 100);
    Frame note = frame_new(Size{Abs::pt(10), Abs::pt(10)});
    frame_push(note, Point{Abs::pt(1), Abs::pt(2)}, Tag::start(elem(3), false));
    frame_push(note, Point{}, Tag::end(ploc(3), Hash128{3, 0}));
    frame_set_parent(note, ploc(1), false);
    frame_push_frame(two.frame, Point{Abs::pt(5), Abs::pt(6)}, note);
    // Parent 9 never starts: its insertion is dropped.
    Frame lost = frame_new(Size{Abs::pt(10), Abs::pt(10)});
    frame_push(lost, Point{}, Tag::start(elem(4), false));
    frame_set_parent(lost, ploc(9), false);
    frame_push_frame(two.frame, Point{}, lost);
    pages.push_back(two);
    pages.push_back(Page{hard(100, 100)});

    const PagedIntrospectorPtr introspector = introspect_pages(pages);
    const auto& elements = introspector->elements();
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].element.header().location, ploc(1));
    EXPECT_EQ(elements[1].element.header().location, ploc(3));
    EXPECT_EQ(elements[1].position.page, 2u);
    EXPECT_NEAR(elements[1].position.point.x.to_pt(), 6.0, 1e-9);
    EXPECT_NEAR(elements[1].position.point.y.to_pt(), 8.0, 1e-9);
    EXPECT_EQ(elements[2].element.header().location, ploc(2));
    EXPECT_EQ(introspector->page_count(), 3u);
}

// Pages that meet the same elements at the same places, in frames and
// elements of their own, get the introspector the first such pages gave
// (a compile's second pass mostly meets what its first met); an element
// elsewhere, another element or another numbering gives one of its own.
TEST(PageIntrospection, PagesMeetingWhatEarlierPagesMetShareTheirIntrospector) {
    const auto pages_with = [](uint64_t second, double y, std::string_view numbering) {
        Page page;
        page.frame = hard(100, 100);
        frame_push(page.frame, Point{}, Tag::start(elem(1), false));
        frame_push(page.frame, Point{Abs::zero(), Abs::pt(y)}, Tag::start(elem(second), false));
        frame_push(page.frame, Point{}, Tag::end(ploc(second), Hash128{second, 0}));
        frame_push(page.frame, Point{}, Tag::end(ploc(1), Hash128{1, 0}));
        page.numbering = Numbering(numbering_pattern_parse(numbering).value());
        CowVec<Page> pages;
        pages.push_back(page);
        return pages;
    };
    const PagedIntrospectorPtr first = introspect_pages(pages_with(2, 10, "1"));
    EXPECT_EQ(introspect_pages(pages_with(2, 10, "1")).get(), first.get());

    const PagedIntrospectorPtr moved = introspect_pages(pages_with(2, 20, "1"));
    ASSERT_EQ(moved->elements().size(), 2u);
    EXPECT_NEAR(moved->elements()[1].position.point.y.to_pt(), 20.0, 1e-9);
    const PagedIntrospectorPtr other = introspect_pages(pages_with(3, 10, "1"));
    ASSERT_EQ(other->elements().size(), 2u);
    EXPECT_EQ(other->elements()[1].element.header().location, ploc(3));
    const PagedIntrospectorPtr roman = introspect_pages(pages_with(2, 10, "i"));
    EXPECT_EQ(roman->page_numbering(ploc(1)), Numbering(numbering_pattern_parse("i").value()));
    EXPECT_EQ(first->page_numbering(ploc(1)), Numbering(numbering_pattern_parse("1").value()));
}

// Pages whose item lists were walked before are not walked again for the
// key: the same lists in another order, a page's list written to since and
// a new list each give what their pages hold.
TEST(PageIntrospection, PagesWalkedBeforeAnswerForTheirItemsAsTheyAreNow) {
    const auto page_with = [](uint64_t e, double y) {
        Page page;
        page.frame = hard(100, 100);
        frame_push(page.frame, Point{Abs::zero(), Abs::pt(y)}, Tag::start(elem(e), false));
        frame_push(page.frame, Point{}, Tag::end(ploc(e), Hash128{e, 0}));
        return page;
    };
    const auto pages_of = [](std::initializer_list<Page> list) {
        CowVec<Page> pages;
        for (const Page& p : list) pages.push_back(p);
        return pages;
    };
    const auto page_of = [](const PagedIntrospectorPtr& in, uint64_t e) {
        return in->page(ploc(e)).value_or(0);
    };
    const Page a = page_with(11, 10);
    const Page b = page_with(12, 20);
    const PagedIntrospectorPtr first = introspect_pages(pages_of({a, b}));
    EXPECT_EQ(introspect_pages(pages_of({a, b})).get(), first.get());

    const PagedIntrospectorPtr swapped = introspect_pages(pages_of({b, a}));
    EXPECT_EQ(page_of(swapped, 12), 1u);
    EXPECT_EQ(page_of(swapped, 11), 2u);

    Page changed = a;
    frame_push(changed.frame, Point{Abs::zero(), Abs::pt(30)}, Tag::start(elem(13), false));
    const PagedIntrospectorPtr grown = introspect_pages(pages_of({changed, b}));
    EXPECT_EQ(page_of(grown, 13), 1u);
    EXPECT_EQ(page_of(grown, 12), 2u);

    const PagedIntrospectorPtr fresh = introspect_pages(pages_of({a, page_with(14, 40)}));
    EXPECT_EQ(page_of(fresh, 14), 2u);
    EXPECT_EQ(page_of(fresh, 12), 0u);
}

std::string hash_text(uint64_t hi, uint64_t lo) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(hi),
                  static_cast<unsigned long long>(lo));
    return buf;
}
std::string location_text(Location l) { return hash_text(l.hi, l.lo); }

// Everything an introspector answers from: its elements in order, then its
// tables, each entry a line, sorted.
std::string index_dump(const PagedIntrospector& introspector) {
    const PagedIndex& index = introspector.index();
    std::string out = "pages " + std::to_string(index.pages) + "\n";
    for (const PagedElement& e : index.elements) {
        Sip13Hasher128 h;
        content_hash(e.element, h);
        const Hash128 digest = h.finish128();
        out += "element " + hash_text(digest.hi, digest.lo) + " at " + location_text(e.element.header().location) +
               " page " + std::to_string(e.position.page) + " " + std::to_string(e.position.point.x.to_raw()) + "," +
               std::to_string(e.position.point.y.to_raw()) + "\n";
    }
    std::vector<std::string> lines;
    for (const auto& [location, range] : index.locations)
        lines.push_back("location " + location_text(location) + " " + std::to_string(range.index) + ".." +
                        std::to_string(range.end));
    index.keys.for_each([&](const Hash128& key, const InlineFirstList<Location>& list) {
        std::string line = "key " + hash_text(key.hi, key.lo);
        for (std::size_t i = 0; i < list.size(); ++i) line += " " + location_text(list[i]);
        lines.push_back(line);
    });
    for (const auto& [label, list] : index.labels) {
        std::string line = "label " + std::to_string(label.raw());
        for (std::size_t i = 0; i < list.size(); ++i) line += " " + std::to_string(list[i]);
        lines.push_back(line);
    }
    for (Location target : index.link_targets) lines.push_back("link " + location_text(target));
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

struct CompiledPages {
    PagedDocumentRef document;
    std::vector<IntrospectEvents> walks;
};

CompiledPages compiled_pages(const std::string& source) {
    const Warned warned = compile(testing::MemoryWorld(source));
    EXPECT_TRUE(warned.ok()) << (warned.ok() ? "" : warned.errors().front().message.to_string());
    CompiledPages out{warned.document_ref(), {}};
    for (const Page& page : out.document->pages()) {
        out.walks.emplace_back();
        introspect_frame_events(page.frame, Transform::identity(), out.walks.back());
    }
    return out;
}

// After an edit inside elements, the last introspector patched from the
// pages' walks is the one registered afresh: whether the edit renames the
// element (its content is its key), renames a like element after it (its
// count among like ones), is named by a link or a label, or is an element
// broken over two pages; an edit that moves or adds anything is refused.
TEST(PageIntrospection, APatchedIntrospectorIsTheOneBuiltAfresh) {
    const testing::TestLinesScope lines;
    std::string filler;
    for (int i = 0; i < 24; ++i) filler += "w" + std::to_string(i) + " x y\n\n";
    std::string long_words;
    for (int i = 0; i < 60; ++i) long_words += "long" + std::to_string(i) + " ";
    const std::string page = "#set page(height: 6cm, margin: 1cm)\n#set heading(numbering: \"1.\")\n";
    const struct {
        const char* name;
        std::string source;
        const char* from;
        const char* to;
        bool patched;
    } rows[] = {
        {"a word of a paragraph", page + filler, "w17 x", "w17 q", true},
        {"a heading", page + "= Early\n\n" + filler + "= Late\n\nend\n", "Late", "Lath", true},
        {"the first of two like paragraphs", page + "same words\n\n" + filler + "same words\n\n", "same words", "some words",
         true},
        {"a labelled paragraph a link names", page + "#link(<far>)[go]\n\n" + filler + "target words <far>\n\n",
         "target words", "target wards", true},
        {"a paragraph over two pages", page + "w0 x y\n\nw1 x y\n\n" + long_words + "\n\n" + filler, "long3", "lung3", true},
        {"a paragraph added", page + filler, "w17 x y\n\n", "w17 x y\n\nnew one\n\n", false},
        {"a label added", page + filler, "w5 x y", "w5 x y <five>", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        memo::clear();
        std::string edited = row.source;
        ASSERT_NE(edited.find(row.from), std::string::npos);
        edited.replace(edited.find(row.from), std::strlen(row.from), row.to);
        CompiledPages before = compiled_pages(row.source);
        memo::set_enabled(false);
        CompiledPages after = compiled_pages(edited);
        memo::set_enabled(true);
        ASSERT_GT(after.document->pages().size(), 1u);

        // Every page counts as changed: the patch compares them all.
        std::vector<PatchPage> patch;
        for (std::size_t i = 0; i < after.walks.size(); ++i)
            patch.push_back(PatchPage{i < before.walks.size() ? &before.walks[i].events : &after.walks[i].events,
                                      &after.walks[i]});
        if (before.walks.size() != after.walks.size()) {
            EXPECT_FALSE(row.patched);
            continue;
        }
        const std::optional<PagedIntrospectorPtr> patched =
            introspect_patch(before.document->introspector(), patch);
        EXPECT_EQ(patched.has_value(), row.patched);
        if (patched) {
            EXPECT_EQ(index_dump(**patched), index_dump(after.document->introspector()));
        }

        // The compile after the edit, the last one's caches at hand.
        memo::clear();
        (void)compiled_pages(row.source);
        const CompiledPages again = compiled_pages(edited);
        EXPECT_EQ(index_dump(again.document->introspector()), index_dump(after.document->introspector()));
    }
}

// Hand-made pages for what a document seldom shows: a patch renames a link
// target with the element it names, refuses a location still named on a
// page left alone or moved onto one that stays, follows a chain of renames
// (a like element after the edited one takes its old count), and moves an
// element to where it starts now.
TEST(PageIntrospection, APatchRenamesOnlyWhatNothingElseNames) {
    // Page contents: each element n starts at y = 10 and ends keyed n; a
    // link, when given, points at its location.
    const auto page_of = [](uint64_t e, std::optional<uint64_t> link, double y) {
        Page page;
        page.frame = hard(100, 100);
        frame_push(page.frame, Point{Abs::zero(), Abs::pt(y)}, Tag::start(elem(e), false));
        frame_push(page.frame, Point{}, Tag::end(ploc(e), Hash128{e, 0}));
        if (link) frame_push(page.frame, Point{}, LinkItem{Destination(ploc(*link)), Size{}});
        return page;
    };
    struct Walked {
        CowVec<Page> pages;
        std::vector<IntrospectEvents> walks;
    };
    const auto walked = [&](std::initializer_list<std::pair<uint64_t, std::optional<uint64_t>>> list,
                            double last_y = 10) {
        Walked w;
        std::size_t n = 0;
        for (const auto& [e, link] : list) w.pages.push_back(page_of(e, link, ++n == list.size() ? last_y : 10));
        for (const Page& page : w.pages) {
            w.walks.emplace_back();
            introspect_frame_events(page.frame, Transform::identity(), w.walks.back());
        }
        return w;
    };
    const struct {
        const char* name;
        Walked before, after;
        std::vector<bool> changed;
        bool patched;
    } rows[] = {
        {"a target renamed with its link", walked({{1, 3}, {2, {}}, {3, {}}}), walked({{1, 9}, {2, {}}, {9, {}}}),
         {true, false, true}, true},
        {"a target still linked from a page left alone", walked({{1, 3}, {2, {}}, {3, {}}}),
         walked({{1, 3}, {2, {}}, {9, {}}}), {false, false, true}, false},
        {"a location moved onto one that stays", walked({{1, {}}, {2, {}}, {3, {}}}),
         walked({{1, {}}, {2, {}}, {2, {}}}), {false, false, true}, false},
        {"a chain of renames", walked({{1, 1}, {2, {}}, {3, {}}}), walked({{1, 1}, {3, {}}, {9, {}}}),
         {false, true, true}, true},
        {"an element moved on its page", walked({{1, {}}, {2, {}}, {3, {}}}), walked({{1, {}}, {2, {}}, {9, {}}}, 40),
         {false, false, true}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        memo::set_enabled(false);
        const PagedIntrospectorPtr base = introspect_pages(row.before.pages);
        const PagedIntrospectorPtr fresh = introspect_pages(row.after.pages);
        memo::set_enabled(true);
        std::vector<IntrospectEvents> now = row.after.walks;
        std::vector<PatchPage> patch;
        for (std::size_t i = 0; i < now.size(); ++i)
            patch.push_back(PatchPage{&row.before.walks[i].events, row.changed[i] ? &now[i] : nullptr});
        const std::optional<PagedIntrospectorPtr> patched = introspect_patch(*base, patch);
        ASSERT_EQ(patched.has_value(), row.patched);
        if (patched) {
            EXPECT_EQ(index_dump(**patched), index_dump(*fresh));
        }
    }
}

TEST(PageIntrospection, AnEmptyDocumentCountsOnePage) {
    EXPECT_EQ(introspect_pages(CowVec<Page>{})->page_count(), 1u);
}

Value mm_value(double v) { return Value(Length{Abs::from_raw(v * 360.0), Em::zero()}); }

// The one page of an empty run under a page set rule: its body size and
// left and top margins, in pt.
std::string blank_page(std::vector<std::pair<const char*, Value>> named) {
    testing::TestEngine t;
    Args args;
    for (auto& [name, value] : named) args.items.push_back(arg_named(name, std::move(value)));
    Styles settings = PageElem::kElement.set(t.engine, args).value();
    styles_mark_all(settings);
    const StyleChain styles(settings, nullptr);
    const std::vector<LaidOutPage> pages = layout_page_run(t.engine, {}, locator_root(), styles).value();
    EXPECT_EQ(pages.size(), 1u);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.3fx%.3f %.3f %.3f", pages[0].inner.size.width.to_pt(),
                  pages[0].inner.size.height.to_pt(), pages[0].margin.left.to_pt(), pages[0].margin.top.to_pt());
    return buf;
}

TEST(PageRun, SizesAndDefaultMargins) {
    memo::clear();
    // A4 with 25 mm margins.
    EXPECT_EQ(blank_page({}), "453.543x700.157 70.866 70.866");
    // 100 mm x 50 mm: 50 x 2.5 / 21 mm, about 5.952 mm.
    EXPECT_EQ(blank_page({{"width", mm_value(100)}, {"height", mm_value(50)}}), "249.719x107.987 16.873 16.873");
    // Flipped A4: the sides swap, the margins stay.
    EXPECT_EQ(blank_page({{"flipped", Value::boolean(true)}}), "700.157x453.543 70.866 70.866");
    // An explicit margin.
    EXPECT_EQ(blank_page({{"margin", mm_value(10)}}), "538.583x785.197 28.346 28.346");
}

// Every page's size and number, then its items' kinds and points, depth first.
void pages_fingerprint_into(const Frame& frame, std::string& out) {
    for (const PositionedItem& item : frame_items(frame)) {
        out += std::to_string(item.second.index()) + "@" + std::to_string(item.first.x.to_raw()) + "," +
               std::to_string(item.first.y.to_raw()) + " ";
        if (const GroupItem* g = std::get_if<GroupItem>(&item.second)) pages_fingerprint_into(g->frame, out);
    }
}

std::string compile_fingerprint(const std::string& source, std::size_t threads, bool memo_on) {
    set_layout_threads_for_testing(threads);
    memo::set_enabled(memo_on);
    memo::clear();
    testing::MemoryWorld world(source);
    world.add_font(testing::font_from_file(std::string(GLYVE_STORED_FONTS) + "/LibertinusSerif-Regular.otf"));
    const Warned warned = compile(world);
    set_layout_threads_for_testing(0);
    memo::set_enabled(true);
    std::string out;
    for (const SourceDiagnostic& w : warned.warnings) out += w.message.to_string() + "\n";
    if (!warned.ok()) return out + "failed";
    for (const Page& page : warned.document().pages()) {
        out += "page " + std::to_string(page.number) + " " + std::to_string(page.frame.size.width.to_raw()) + "\n";
        pages_fingerprint_into(page.frame, out);
        out += "\n";
    }
    return out;
}

// Forty runs of tagged paragraphs with a warning each: the pages and the
// warnings do not depend on the threads or on memoisation.
TEST(PageDocument, RunsOnManyThreadsAgreeWithOne) {
    std::string source;
    for (int n = 1; n <= 40; ++n) {
        source += "= Part " + std::to_string(n) + "\n#text(font: \"Nope" + std::to_string(n) + "\")[Text] #metadata(" +
                  std::to_string(n) + ") more.\n\n#pagebreak()\n";
    }
    const std::string one = compile_fingerprint(source, 1, true);
    EXPECT_NE(one.find("unknown font family: nope40"), std::string::npos);
    EXPECT_LT(one.find("nope1\n"), one.find("nope2\n"));
    EXPECT_EQ(compile_fingerprint(source, 8, true), one);
    EXPECT_EQ(compile_fingerprint(source, 8, false), one);
}

// A run that a page break closes is laid out while the rest of the document
// is realized, and the pages take that layout: on eight threads each run of
// the first pass is laid out once, none a second time from the memo.
TEST(PageDocument, ARunClosedByABreakIsLaidOutOnce) {
    const testing::TestLinesScope lines;
    std::string source;
    for (int n = 1; n <= 12; ++n)
        source += "Run " + std::to_string(n) + " #metadata(" + std::to_string(n) + ")\n#pagebreak()\n";
    source += "Last.";
    const auto page_run_stats = [] {
        for (const memo::CacheStats& c : memo::cache_stats())
            if (c.name == "layout page run") return std::pair(c.stats.hits, c.stats.misses);
        return std::pair<uint64_t, uint64_t>(0, 0);
    };
    set_layout_threads_for_testing(8);
    memo::clear();
    testing::MemoryWorld world(source);
    std::optional<std::pair<uint64_t, uint64_t>> first_pass;
    const Warned warned =
        detail::compile_with(world, [&](Engine& engine, const Content& content, StyleChain styles) {
            const auto before = page_run_stats();
            SourceResult<PagedDocumentRef> document = layout_document(engine, content, styles);
            const auto after = page_run_stats();
            if (!first_pass) first_pass.emplace(after.first - before.first, after.second - before.second);
            return document;
        });
    set_layout_threads_for_testing(0);
    ASSERT_TRUE(warned.ok());
    EXPECT_EQ(warned.document().pages().size(), 13u);
    ASSERT_TRUE(first_pass);
    EXPECT_EQ(first_pass->first, 0u);
    EXPECT_EQ(first_pass->second, 13u);
    EXPECT_EQ(compile_fingerprint(source, 8, true), compile_fingerprint(source, 1, true));
}

// The footers of a long run, laid out side by side, warn in page order and
// give the pages one thread gives, with and without memoisation.
TEST(PageDocument, FootersOfALongRunWarnInPageOrder) {
    std::string source =
        "#set page(height: 4cm, margin: 1cm, footer: context text(font: \"Nope\" + "
        "str(counter(page).get().first()))[p])\n";
    for (int n = 1; n <= 30; ++n) source += "Paragraph " + std::to_string(n) + ".\n#colbreak()\n";
    const std::string one = compile_fingerprint(source, 1, true);
    ASSERT_NE(one.find("unknown font family: nope30"), std::string::npos) << one;
    EXPECT_LT(one.find("nope1\n"), one.find("nope2\n"));
    EXPECT_LT(one.find("nope9\n"), one.find("nope10\n"));
    EXPECT_EQ(compile_fingerprint(source, 8, true), one);
    EXPECT_EQ(compile_fingerprint(source, 8, false), one);
}

// The warnings and errors of the last pass's layout call itself: the
// compile loop drops a failed pass's layout warnings.
struct LayoutMessages {
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
};

LayoutMessages last_layout_messages(const testing::MemoryWorld& world) {
    LayoutMessages out;
    (void)detail::compile_with(world, [&](Engine& engine, const Content& content, StyleChain styles) {
        Sink sink;
        Engine own{engine.world, engine.library, engine.introspector, engine.traced, TrackedSink(sink),
                   route_extend(route_track(engine.route))};
        SourceResult<PagedDocumentRef> document = layout_document(own, content, styles);
        out = {};
        for (const SourceDiagnostic& w : sink.warnings) out.warnings.push_back(w.message.to_string());
        if (!document)
            for (const SourceDiagnostic& e : document.error()) out.errors.push_back(e.message.to_string());
        return document;
    });
    return out;
}

// A footer failing on pages 12, 13 and 20 of a long run: the error is page
// 12's and the warnings are those of the footers before it, in page order,
// on one thread and on eight.
TEST(PageDocument, AFailingFooterStopsTheRunAtItsPage) {
    const testing::TestLinesScope lines;
    std::string source =
        "#set page(height: 4cm, margin: 1cm, footer: context {\n"
        "  let n = counter(page).get().first()\n"
        "  if n in (12, 13, 20) { \"fail:\" + str(n) } else { \"warn:\" + str(n) }\n"
        "})\n";
    for (int n = 1; n <= 30; ++n) source += "Paragraph " + std::to_string(n) + ".\n#colbreak()\n";
    std::vector<std::string> expected;
    for (int n = 1; n <= 11; ++n) expected.push_back("warn:" + std::to_string(n));
    for (const std::size_t threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        set_layout_threads_for_testing(threads);
        testing::MemoryWorld world(source);
        const LayoutMessages messages = last_layout_messages(world);
        set_layout_threads_for_testing(0);
        EXPECT_EQ(messages.errors, std::vector<std::string>{"fail:12"});
        EXPECT_EQ(messages.warnings, expected);
    }
}

// A warning word in each of three runs and a failing word after the one in
// run 2: run 2's error, and the warnings of all three runs in run order.
TEST(PageDocument, EveryRunsWarningsCountWhenOneFails) {
    const testing::TestLinesScope lines;
    for (const std::size_t threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        set_layout_threads_for_testing(threads);
        testing::MemoryWorld world(
            "A #\"warn:one\"\n#pagebreak()\nB #\"warn:two\" #\"fail:stop\"\n#pagebreak()\nC #\"warn:three\"");
        const LayoutMessages messages = last_layout_messages(world);
        set_layout_threads_for_testing(0);
        EXPECT_EQ(messages.errors, std::vector<std::string>{"fail:stop"});
        EXPECT_EQ(messages.warnings, (std::vector<std::string>{"warn:one", "warn:two", "warn:three"}));
    }
}

// The pages are assembled on the pool but numbered in order: a counter
// update failing on page 1 comes before a run failing later, and a run
// failing before the page with the update comes first.
TEST(PageDocument, TheFirstFailureInPageOrderIsTheError) {
    const testing::TestLinesScope lines;
    const struct {
        const char* source;
        const char* error;
    } rows[] = {
        {"A #counter(page).update(n => panic(\"first\"))\n#pagebreak()\nB #\"fail:later\"", "panicked with: first"},
        {"A #\"fail:first\"\n#pagebreak()\nB #counter(page).update(n => panic(\"later\"))", "fail:first"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.source);
        set_layout_threads_for_testing(8);
        const Warned warned = compile(testing::MemoryWorld(row.source));
        set_layout_threads_for_testing(0);
        ASSERT_FALSE(warned.ok());
        EXPECT_EQ(warned.errors().front().message.view(), row.error);
    }
}

// Every page of a compile dumped, after its warnings.
std::string compiled_dump(const testing::MemoryWorld& world) {
    const Warned warned = compile(world);
    std::string out;
    for (const SourceDiagnostic& w : warned.warnings) out += w.message.to_string() + "\n";
    if (!warned.ok()) return out + "failed: " + warned.errors().front().message.to_string();
    for (const Page& page : warned.document().pages()) out += frame_dump(page.frame) + "\n";
    return out;
}

uint64_t cache_hits(std::string_view name) {
    for (const memo::CacheStats& c : memo::cache_stats())
        if (c.name == name) return c.stats.hits;
    return 0;
}

uint64_t page_flow_hits() { return cache_hits("layout page flow"); }

// The body flow of a run is memoised apart from the run, whose footers
// change between the first pass and the second: each compile, and each
// compile after an edit, gives the pages a compile without memoisation
// gives, also when the body asks what the second pass answers otherwise.
TEST(PageRun, TheBodyFlowIsReusedOnlyWhereNothingItAskedChanged) {
    const testing::TestLinesScope lines;
    std::string filler;
    for (int i = 0; i < 30; ++i) filler += "w" + std::to_string(i) + " x y\n\n";
    const struct {
        const char* name;
        std::string source;
        bool body_hit; // the first compile's second pass keeps the body
    } rows[] = {
        {"footer", "#set page(height: 6cm, margin: 1cm, footer: context counter(page).display(\"1/1\", both: true))\n" +
                       filler,
         true},
        {"body asks", "#set page(height: 6cm, margin: 1cm)\n#block(context [pages #counter(page).final().first()])\n\n" + filler,
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        memo::clear();
        testing::MemoryWorld world(row.source);
        const uint64_t hits = page_flow_hits();
        const std::string cached = compiled_dump(world);
        EXPECT_EQ(page_flow_hits() - hits > 0, row.body_hit);
        memo::set_enabled(false);
        const std::string fresh = compiled_dump(world);
        memo::set_enabled(true);
        EXPECT_EQ(cached, fresh);
        EXPECT_EQ(fresh.find("failed"), std::string::npos) << fresh;

        std::string edited = row.source;
        edited.replace(edited.find("w17"), 3, "q17");
        world.set_file("/main.glv", edited);
        const std::string cached_edit = compiled_dump(world);
        memo::set_enabled(false);
        const std::string fresh_edit = compiled_dump(world);
        memo::set_enabled(true);
        EXPECT_EQ(cached_edit, fresh_edit);
        EXPECT_NE(cached_edit, cached);
        EXPECT_NE(fresh_edit.find("q17"), std::string::npos);
    }
    // The block shows the final page count.
    const testing::MemoryWorld asks(rows[1].source);
    const std::string count = std::to_string(compile(asks).document().pages().size());
    EXPECT_NE(compiled_dump(asks).find("\"pages\" "), std::string::npos);
    EXPECT_NE(compiled_dump(asks).find("\"" + count + "\" "), std::string::npos) << count;
}

// A long run's marginals are taken whole from the last compile's same pass
// after an edit that leaves the pages as they were, and laid out again when
// the pages change in number: either way the pages are those of a compile
// without memoisation.
TEST(PageRun, MarginalsAreTakenWholeWhileThePagesStayAsTheyWere) {
    const testing::TestLinesScope lines;
    std::string source =
        "#set page(height: 4cm, margin: 1cm, footer: context counter(page).display(\"1 / 1\", both: true))\n";
    for (int i = 0; i < 60; ++i) source += "w" + std::to_string(i) + " x\n\n";
    memo::clear();
    testing::MemoryWorld world(source);
    const std::string first = compiled_dump(world);
    const std::size_t pages = compile(world).document().pages().size();
    ASSERT_GE(pages, 20u);
    const auto same_as_fresh = [&](const std::string& cached) {
        memo::set_enabled(false);
        const std::string fresh = compiled_dump(world);
        memo::set_enabled(true);
        EXPECT_EQ(cached, fresh);
        EXPECT_EQ(fresh.find("failed"), std::string::npos) << fresh;
    };
    same_as_fresh(first);

    std::string edited = source;
    edited.replace(edited.find("w30 x"), 5, "q30 x");
    world.set_file("/main.glv", edited);
    const uint64_t hits = cache_hits("page run marginals");
    const std::string after_word = compiled_dump(world);
    EXPECT_GE(cache_hits("page run marginals") - hits, 2u);
    same_as_fresh(after_word);

    edited += "one\n\nmore\n\npage\n\nof\n\nwords\n\n";
    world.set_file("/main.glv", edited);
    const std::string longer = compiled_dump(world);
    EXPECT_GT(compile(world).document().pages().size(), pages);
    same_as_fresh(longer);
}

// A page flow composed again after an edit takes the regions the edit left
// alone from its last composition; the pages are those of a compile without
// memoisation, before and after the edit, whatever the edit moves, and
// whatever the flow holds.
TEST(PageRun, RegionsTheEditLeftAloneAreTakenAsTheyWere) {
    const testing::TestLinesScope lines;
    auto filler = [](int from, int to, const char* extra) {
        std::string s;
        for (int i = from; i < to; ++i) s += "w" + std::to_string(i) + " x y z" + extra + "\n\n";
        return s;
    };
    const std::string page = "#set page(height: 6cm, margin: 1cm)\n";
    const struct {
        const char* name;
        std::string source;
        const char* from;
        const char* to;
        // The edited compile takes some regions (none when every page after
        // the first starts elsewhere).
        bool reused;
    } rows[] = {
        {"a word changed", page + filler(0, 60, ""), "w31 ", "q31 ", true},
        {"a paragraph grows", page + filler(0, 60, ""), "w31 ", "w31 a b c d e f g h i j k ", true},
        {"a paragraph shrinks", page + filler(0, 60, ""), "w31 x y z", "w31", true},
        {"footnotes", page + filler(0, 20, " #footnote[n]") + filler(20, 50, ""), "w9 ", "q9 a b c ", true},
        {"a float", page + filler(0, 20, "") + "#place(top, float: true, block(height: 2cm))\n\n" + filler(20, 50, ""),
         "w35 ", "q35 ", true},
        {"two columns", "#set page(height: 6cm, margin: 1cm, columns: 2)\n" + filler(0, 80, ""), "w41 ", "q41 ", true},
        {"the body asks", page + "#block(context [pages #counter(page).final().first()])\n\n" + filler(0, 60, ""),
         "w31 ", "w31 a b c d e f g h i j k l m n o p q r s t u v ", true},
        {"the next page's first block", page + "#block(height: 3.2cm)\n\n#block(height: 1.0cm)\n\n" + filler(0, 30, ""),
         "height: 1.0cm", "height: 0.2cm", false},
        {"the first of equal paragraphs changed", page + [] {
             std::string same;
             for (int i = 0; i < 60; ++i) same += "same x y z\n\n";
             return same;
         }(),
         "same x", "diff x", true},
        {"long footnotes", page + filler(0, 30, " #footnote[a b c d e]"), "w17 ", "q17 ", true},
        {"a block over pages", page + filler(0, 10, "") + "#block(breakable: true)[" + filler(10, 40, "") + "]\n\n" +
                                   filler(40, 60, ""),
         "w5 ", "q5 ", true},
        // Thousands of children: their stamps are taken a stretch a task.
        {"a long flow", page + filler(0, 500, ""), "w250 ", "q250 ", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        memo::clear();
        testing::MemoryWorld world(row.source);
        const std::string first = compiled_dump(world);
        std::string edited = row.source;
        const std::size_t at = edited.find(row.from);
        ASSERT_NE(at, std::string::npos);
        edited.replace(at, std::strlen(row.from), row.to);
        world.set_file("/main.glv", edited);
        const uint64_t reused = flow_regions_reused_for_testing();
        const std::string cached = compiled_dump(world);
        EXPECT_EQ(flow_regions_reused_for_testing() > reused, row.reused);
        memo::set_enabled(false);
        const std::string fresh = compiled_dump(world);
        memo::set_enabled(true);
        EXPECT_EQ(cached, fresh);
        EXPECT_NE(cached, first);
        EXPECT_EQ(fresh.find("failed"), std::string::npos) << fresh;
        // And back: the first composition's regions serve again.
        world.set_file("/main.glv", row.source);
        EXPECT_EQ(compiled_dump(world), first);
    }
}

// The pages a block is broken over start and end with the block half laid
// out: an edit on the last page takes every page but the last two (the one
// before it looked at the edited line), those pages too, and gives the
// pages of a compile without memoisation.
TEST(PageRun, PagesOfABlockBrokenOverThemAreTakenAsTheyWere) {
    const testing::TestLinesScope lines;
    std::string source = "#set page(height: 6cm, margin: 1cm)\n";
    for (int i = 0; i < 10; ++i) source += "w" + std::to_string(i) + " x y z\n\n";
    source += "#block(breakable: true)[";
    for (int i = 10; i < 40; ++i) source += "w" + std::to_string(i) + " x y z\n\n";
    source += "]\n\n";
    for (int i = 40; i < 44; ++i) source += "w" + std::to_string(i) + " x y z\n\n";
    memo::clear();
    testing::MemoryWorld world(source);
    const std::size_t pages = compile(world).document().pages().size();
    ASSERT_GE(pages, 4u);
    std::string edited = source;
    edited.replace(edited.find("w43 "), 4, "q43 ");
    world.set_file("/main.glv", edited);
    const uint64_t reused = flow_regions_reused_for_testing();
    const std::string cached = compiled_dump(world);
    EXPECT_GE(flow_regions_reused_for_testing() - reused, pages - 2);
    memo::set_enabled(false);
    const std::string fresh = compiled_dump(world);
    memo::set_enabled(true);
    EXPECT_EQ(cached, fresh);
    EXPECT_NE(fresh.find("q43"), std::string::npos);
}

// A page flow long enough to be collected on the pool fails at a placement
// it rejects, before or after the paragraphs, on any number of threads.
TEST(PageRun, ARejectedPlacementFailsALongFlowWhereverItStands) {
    const testing::TestLinesScope lines;
    std::string paragraphs;
    for (int i = 0; i < 40; ++i) paragraphs += "p" + std::to_string(i) + " x\n\n";
    const std::string place = "#place(auto)[x]\n\n";
    for (const std::string& source : {place + paragraphs, paragraphs + place, paragraphs + place + paragraphs}) {
        for (std::size_t threads : {1u, 8u}) {
            SCOPED_TRACE(threads);
            set_layout_threads_for_testing(threads);
            const Warned warned = compile(testing::MemoryWorld(source));
            set_layout_threads_for_testing(0);
            ASSERT_FALSE(warned.ok());
            EXPECT_EQ(warned.errors().front().message.view(),
                      "automatic positioning is only available for floating placement");
        }
    }
}

} // namespace
} // namespace glyve
