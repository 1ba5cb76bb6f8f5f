/*
 * Compares the Unicode functions with hand-written cases and with conformance data read at run
 * time. The small parsers turn a data line into UTF-8 text plus byte offsets, because the
 * functions under test answer in bytes while the data counts characters. The bidi and line break
 * conformance tests also load a list of cases on which ICU is known to differ, and a listed case
 * has to differ, so the list can neither lack an entry nor keep a stale one. Count checks before
 * the loops keep an unreadable or shortened input from passing as success.
 */
#include "glyve-utils/src/unicode.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace glyve {
namespace {

// Mixes ASCII characters, which the inline fast paths answer, with others that go out of line, so
// both halves of the split predicates are exercised.
TEST(Unicode, Properties) {
    EXPECT_TRUE(is_xid_start(U'a'));
    EXPECT_FALSE(is_xid_start(U'1'));
    EXPECT_TRUE(is_xid_start(U'\u00e9'));
    EXPECT_TRUE(is_xid_start(U'\u4e2d'));
    EXPECT_TRUE(is_xid_continue(U'\u0301'));
    EXPECT_FALSE(is_xid_continue(U'-'));
    EXPECT_TRUE(is_white_space(U'\u00a0'));
    EXPECT_TRUE(is_white_space(U'\u2028'));
    EXPECT_FALSE(is_white_space(U'x'));
    EXPECT_TRUE(is_grapheme_extend(U'\u0301'));
    EXPECT_TRUE(is_default_ignorable(U'\u200b'));
    EXPECT_EQ(general_category(U'A'), GeneralCategory::UppercaseLetter);
    EXPECT_EQ(general_category(U'\u00ad'), GeneralCategory::Format);
    EXPECT_EQ(general_category(U'\U000E0080'), GeneralCategory::Unassigned);
    EXPECT_EQ(general_category(U'\uE000'), GeneralCategory::PrivateUse);
}

TEST(Unicode, CombiningClassAgreesWithTheUnicodeData) {
    // The data comes from the machine the test runs on; without it the test is skipped, not
    // failed.
    std::ifstream in("/usr/share/unicode/UnicodeData.txt");
    if (!in) GTEST_SKIP() << "no UnicodeData.txt";
    // One entry per code point up to U+10FFFF, preset to 0. Code points without a line of their
    // own, such as unassigned ones or the inside of a range given by its first and last lines,
    // therefore expect class 0.
    std::vector<uint8_t> expected(0x110000, 0);
    std::string line;
    std::size_t listed = 0;
    while (std::getline(in, line)) {
        // code;name;category;class;...
        const std::size_t a = line.find(';'), b = line.find(';', a + 1), c = line.find(';', b + 1);
        const std::size_t d = line.find(';', c + 1);
        if (d == std::string::npos) continue;
        // The code point is the hexadecimal text before the first semicolon, and the class is the
        // decimal text between the third and the fourth. A line beginning "0332;COMBINING LOW
        // LINE;Mn;220;" stores 220 at index 0x332.
        expected[std::stoul(line.substr(0, a), nullptr, 16)] = static_cast<uint8_t>(std::stoul(line.substr(c + 1, d - c - 1)));
        ++listed;
    }
    // A shortened file would leave most entries at 0 and blame the function for it, so the number
    // of parsed lines is checked first. The known value of U+0332 then shows that the right column
    // was read.
    ASSERT_GT(listed, 30000u);
    ASSERT_EQ(expected[0x0332], 220);
    std::size_t mismatches = 0;
    for (uint32_t c = 0; c < 0x110000; ++c) {
        // The counter moves only on a mismatch, since && evaluates it last. The first five are
        // reported one by one, and the total is checked after the loop.
        if (canonical_combining_class(c) != expected[c] && ++mismatches <= 5) ADD_FAILURE() << std::hex << c;
    }
    EXPECT_EQ(mismatches, 0u);
    // One past the last code point is outside the table, so it is asked separately; it has to
    // answer 0.
    EXPECT_EQ(canonical_combining_class(0x110000), 0);
}

// The two rules differ in the first character and in punctuation: "1a" and "-a" are label names
// but no identifiers, and so is "fig:chart-1" because of its colon. The empty text is neither.
TEST(Unicode, Identifiers) {
    struct Case {
        std::string_view text;
        bool ident;
        bool label;
    } cases[] = {
        {"_a", true, true},   {"a-b", true, true},  {"1a", false, true},   {"-a", false, true},
        {"", false, false},   {"été", true, true},  {"fig:chart-1", false, true},
        {"a b", false, false}, {"a/b", false, false}, {"_", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_ident(c.text), c.ident) << c.text;
        EXPECT_EQ(is_valid_label_name(c.text), c.label) << c.text;
    }
}

TEST(Unicode, Utf8RoundTripAndMalformedInput) {
    // One character for each UTF-8 length from 1 to 4 bytes. Decoding has to return the character
    // and stop exactly where the encoding ended.
    for (char32_t c : {U'a', U'\u00e9', U'\u20ac', U'\U0001F600'}) {
        char buf[4];
        const std::size_t n = encode_utf8(c, buf);
        std::size_t pos = 0;
        EXPECT_EQ(decode_utf8(std::string_view(buf, n), pos), c);
        EXPECT_EQ(pos, n);
    }
    // In order: a byte that can never start a sequence, a two-byte and a three-byte sequence cut
    // short, an overlong form of U+0000, and an encoded surrogate. Each one advances by a single
    // byte, even where more bytes of the bad sequence follow.
    const std::string_view bad[] = {"\xff", "\xc3", "\xe2\x82", "\xc0\x80", "\xed\xa0\x80"};
    for (std::string_view b : bad) {
        std::size_t pos = 0;
        EXPECT_EQ(decode_utf8(b, pos), U'\uFFFD');
        EXPECT_EQ(pos, 1u);
    }
}

// The counts follow from the cluster rules: a carriage return and its line feed are one cluster,
// so "a\r\nb" has 3; emoji joined by U+200D are one; regional indicators pair up from the left, so
// four of them make 2.
TEST(Unicode, GraphemeClusters) {
    struct Case {
        std::string_view text;
        std::size_t count;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"e\u0301", 1},
        {"a\r\nb", 3},
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},
        {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 2},
        {"x\u0308y", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(grapheme_count(c.text), c.count) << c.text;
    EXPECT_TRUE(is_single_grapheme("e\u0301"));
    EXPECT_FALSE(is_single_grapheme("ab"));
    // The letter takes 1 byte and the combining accent 2, so the cluster ends at byte 3, before
    // the "x".
    EXPECT_EQ(grapheme_end("e\u0301x", 0), 3u);
}

// Covers the three generic answers beside the real scripts: a digit and the ideographic full stop
// are Common, a combining accent is Inherited, and an unassigned character is Unknown.
TEST(UnicodeScript, OneByteOfTheScriptCode) {
    const struct {
        char32_t c;
        uint8_t script;
    } cases[] = {{U'a', kScriptLatin},      {U'1', kScriptCommon},        {U'\u00E9', kScriptLatin},
                 {U'\u4E2D', kScriptHan},   {U'\u3042', kScriptHiragana}, {U'\u30AB', kScriptKatakana},
                 {U'\u0301', kScriptInherited}, {U'\u3002', kScriptCommon}, {U'\U000E0080', kScriptUnknown}};
    for (const auto& c : cases) EXPECT_EQ(unicode_script(c.c), c.script) << std::hex << uint32_t(c.c);
}

// One line of Unicode's BidiCharacterTest.txt: the text as UTF-8 with the
// byte offset of every character, the paragraph direction, the resolved
// levels (-1 for the characters marked x) and the visual order.
struct BidiCase {
    std::string text;
    std::vector<uint32_t> starts; // one per character, then the text's end
    // 0 is left to right, 1 is right to left, and 2 lets the text decide. The first two can be
    // passed on as the base level as they are.
    int direction = 0;
    int paragraph_level = 0;
    std::vector<int> levels;
    // Character indices, not byte offsets, from left to right; characters whose level is -1 do not
    // appear.
    std::vector<std::size_t> order;
    // Set when some character is of class B and so ends a bidi paragraph. The conformance test
    // then compares levels only, because `bidi_line_runs` orders each paragraph's part on its own.
    bool has_separator = false;
    // The raw input line. It is the key that matches a case with the deviation list, so an entry
    // there has to be an exact copy, spaces included.
    std::string line;
};

// Empty parts between two separators are kept, but nothing follows a final separator: "a;;b;"
// gives "a", "" and "b". An empty string gives no parts.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep)) out.push_back(part);
    return out;
}

// Reads lines of five fields separated by semicolons: the code points in hexadecimal, the
// direction, the paragraph level, the levels and the visual order. Comments, blank lines and lines
// with fewer fields are passed over. A file that cannot be opened gives an empty vector without an
// error, so callers check the size.
std::vector<BidiCase> read_bidi_cases(const std::string& path) {
    std::ifstream in(path);
    std::vector<BidiCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> fields = split(line, ';');
        if (fields.size() < 5) continue;
        BidiCase c;
        c.line = line;
        std::stringstream chars(fields[0]);
        std::string hex;
        while (chars >> hex) {
            const auto cp = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
            char buf[4];
            // The offset is taken before the character is appended. "0061 05D0" becomes 3 bytes
            // with the starts 0 and 1, and the closing entry added after the loop is 3.
            c.starts.push_back(static_cast<uint32_t>(c.text.size()));
            // `encode_utf8` fills the buffer while the arguments are evaluated, so the bytes are
            // in place when `append` reads them.
            c.text.append(buf, encode_utf8(cp, buf));
            c.has_separator = c.has_separator || bidi_class(cp) == BidiClass::B;
        }
        // The extra entry lets loops use starts[i + 1] as the end of character i, for the last
        // character too.
        c.starts.push_back(static_cast<uint32_t>(c.text.size()));
        c.direction = std::stoi(fields[1]);
        c.paragraph_level = std::stoi(fields[2]);
        std::stringstream levels(fields[3]);
        std::string level;
        while (levels >> level) c.levels.push_back(level == "x" ? -1 : std::stoi(level));
        std::stringstream order(fields[4]);
        std::size_t index = 0;
        while (order >> index) c.order.push_back(index);
        cases.push_back(std::move(c));
    }
    return cases;
}

// The character indices of the line [0, end) in visual order, left to
// right, without those marked x.
std::vector<std::size_t> visual_order(const BidiCase& c, const BidiInfo& info) {
    // Turns byte runs back into character indices. The runs arrive in visual order, but the
    // characters inside a run are collected in logical order and still have to be turned round
    // when the level is odd. `c.levels` must have one entry per character.
    SmallVec<VisualRun, 8> runs;
    bidi_line_runs(info, 0, c.starts.back(), runs);
    std::vector<std::size_t> out;
    for (const VisualRun& run : runs) {
        std::vector<std::size_t> chars;
        for (std::size_t i = 0; i + 1 < c.starts.size(); ++i)
            if (c.starts[i] >= run.start && c.starts[i] < run.end && c.levels[i] >= 0) chars.push_back(i);
        if (run.level % 2 == 1) std::reverse(chars.begin(), chars.end());
        out.insert(out.end(), chars.begin(), chars.end());
    }
    return out;
}

TEST(Bidi, ConformanceOfLevelsAndVisualOrder) {
    const std::vector<BidiCase> cases = read_bidi_cases("/usr/share/unicode/BidiCharacterTest.txt");
    // Unlike the combining class test, this one fails when the data cannot be read.
    ASSERT_GT(cases.size(), 90'000u);
    std::vector<std::string> deviations;
    // The deviation list has the same format as the conformance data, so the same reader serves
    // both.
    for (const BidiCase& c : read_bidi_cases(std::string(GLYVE_UTILS_TESTDATA) + "/icu-bidi-deviations.txt"))
        deviations.push_back(c.line);
    ASSERT_FALSE(deviations.empty());
    std::size_t checked = 0;
    std::size_t failures = 0;
    std::size_t deviating = 0;
    for (const BidiCase& c : cases) {
        // Direction 2 asks for a level found from the text, while `bidi_analyse` takes an imposed
        // level of 0 or 1.
        if (c.direction > 1) continue;
        ++checked;
        const BidiInfo info = bidi_analyse(c.text, static_cast<uint8_t>(c.direction));
        ASSERT_EQ(info.levels.size(), c.text.size());
        // The emptiness test comes first because `front` on an empty vector is undefined.
        bool ok = !info.paragraphs.empty() && info.paragraphs.front().level == c.paragraph_level;
        for (std::size_t i = 0; i < c.levels.size(); ++i) {
            if (c.levels[i] < 0) continue;
            // Every byte of the character has to carry its level, not just the first one.
            for (uint32_t b = c.starts[i]; b < c.starts[i + 1]; ++b) ok = ok && info.levels[b] == c.levels[i];
        }
        if (!c.has_separator) ok = ok && visual_order(c, info) == c.order;
        // A listed case has to fail and any other has to pass. When ICU starts to agree with a
        // listed case, its line has to leave the list.
        if (std::find(deviations.begin(), deviations.end(), c.line) != deviations.end()) {
            EXPECT_FALSE(ok) << "ICU now agrees on " << c.line;
            ++deviating;
        } else if (!ok && ++failures <= 5) {
            ADD_FAILURE() << c.line;
        }
    }
    EXPECT_EQ(failures, 0u);
    // Every listed line has to turn up among the checked cases. An entry with direction 2, or one
    // that matches no line of the data, makes the counts differ.
    EXPECT_EQ(deviating, deviations.size());
    EXPECT_GT(checked, 60'000u);
}

TEST(Bidi, PlainLeftToRightAgreesWithTheAlgorithm) {
    const std::vector<BidiCase> cases = read_bidi_cases(std::string(GLYVE_UTILS_TESTDATA) + "/bidi-plain-ltr-sample.txt");
    ASSERT_EQ(cases.size(), 1000u);
    for (const BidiCase& c : cases) {
        // The shortcut claims level 0 without running the algorithm; the full analysis of the same
        // text then has to confirm it.
        ASSERT_TRUE(bidi_is_plain_ltr(c.text)) << c.text;
        const BidiInfo info = bidi_analyse(c.text, 0);
        for (std::size_t i = 0; i < c.levels.size(); ++i) {
            if (c.levels[i] >= 0) {
                EXPECT_EQ(c.levels[i], 0);
            }
            // Also covers the characters marked x, for which the data itself states no level.
            EXPECT_EQ(info.levels[c.starts[i]], 0) << c.text;
        }
    }
    // Each class that needs the algorithm is caught, also behind ASCII.
    for (const char* text : {"abc \u05d0", "x\u0627", "1\u0660", "a\u202bb", "a\u2067b\u2069", "a\u202c", "a\u2069"})
        EXPECT_FALSE(bidi_is_plain_ltr(text)) << text;
    // Accented letters, Han characters, a fraction and a combining mark lie outside ASCII but are
    // of left-to-right or neutral classes, so they do not force the full algorithm.
    EXPECT_TRUE(bidi_is_plain_ltr("caf\u00e9 123 \u6f22\u5b57 \u00bd\u0301"));
}

TEST(Bidi, ParagraphsAndBytes) {
    // An Arabic word in Latin text, then a paragraph separator: both bidi
    // paragraphs take the imposed level, and each byte its character's.
    const std::string text = "ab \u0627\u0644\nc\U0001F600";
    // The bytes are: "ab" 0 to 1, the space 2, two Arabic letters 3 to 6, the line feed 7, "c" 8
    // and the emoji 9 to 12.
    const BidiInfo info = bidi_analyse(text, 1);
    ASSERT_EQ(info.paragraphs.size(), 2u);
    EXPECT_EQ(info.paragraphs[0].start, 0u);
    EXPECT_EQ(info.paragraphs[0].end, 8u); // after the line feed
    EXPECT_EQ(info.paragraphs[1].start, 8u);
    EXPECT_EQ(info.paragraphs[1].end, text.size());
    EXPECT_EQ(info.paragraphs[1].level, 1);
    // With base level 1 the Latin letters rise to 2, while the Arabic letters, the space and the
    // line feed stay at 1. The emoji is neutral and ends its paragraph, so its four bytes take the
    // base level 1.
    const std::vector<uint8_t> expected = {2, 2, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1};
    EXPECT_EQ(info.levels, expected);
    SmallVec<VisualRun, 8> runs;
    // Ending at byte 7 leaves the line feed out of the line.
    bidi_line_runs(info, 0, 7, runs);
    ASSERT_EQ(runs.size(), 2u);
    // Right to left: the space and the Arabic word first, then "ab".
    EXPECT_EQ(runs[0].start, 2u);
    EXPECT_EQ(runs[0].end, 7u);
    EXPECT_EQ(runs[0].level, 1);
    EXPECT_EQ(runs[1].start, 0u);
    EXPECT_EQ(runs[1].end, 2u);
    EXPECT_EQ(runs[1].level, 2);
    // A line across both paragraphs gets each one's runs in turn.
    bidi_line_runs(info, 0, static_cast<uint32_t>(text.size()), runs);
    std::vector<std::array<uint32_t, 3>> got;
    for (const VisualRun& r : runs) got.push_back({r.start, r.end, r.level});
    // The line feed now belongs to the first run, which therefore ends at 8 instead of 7. In the
    // second paragraph the emoji comes before "c", as the base direction is right to left.
    const std::vector<std::array<uint32_t, 3>> want = {{2, 8, 1}, {0, 2, 2}, {9, 13, 1}, {8, 9, 2}};
    EXPECT_EQ(got, want);
    // `runs` still holds four entries here, so this also shows that an empty line clears the
    // output.
    bidi_line_runs(info, 4, 4, runs);
    EXPECT_TRUE(runs.empty());
    const BidiInfo empty = bidi_analyse("", 0);
    EXPECT_TRUE(empty.levels.empty());
}


// Collects every opportunity, with 0 and the end of the text included. The iterator refers to the
// caller's text, which outlives it here.
std::vector<std::size_t> line_breaks(std::string_view text, LineSegmenter segmenter) {
    std::vector<std::size_t> out;
    LineBreakIter iter(text, segmenter);
    while (const std::optional<std::size_t> at = iter.next()) out.push_back(*at);
    return out;
}

// One line of Unicode's LineBreakTest.txt: the text and the byte offsets of
// its breaks after the start (the end included).
struct LineBreakCase {
    // Serves as the key for the deviation list. Leaving out the comment lets an entry match
    // whatever its comment says.
    std::string sequence; // the line up to its comment, trimmed
    std::string text;
    std::vector<std::size_t> breaks;
};

// Strips spaces and tabs only. A string of nothing else becomes empty, which the reader uses to
// pass over blank and comment lines.
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    std::size_t start = 0;
    while (start < s.size() && (s[start] == ' ' || s[start] == '\t')) ++start;
    return s.substr(start);
}

// Each line alternates marks and hexadecimal code points, where "÷" allows a break and "×" forbids
// one. "× 0061 × 0020 ÷ 0062 ÷" gives the text "a b" with the breaks 2 and 3.
std::vector<LineBreakCase> read_line_break_cases(const std::string& path) {
    std::ifstream in(path);
    std::vector<LineBreakCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        // Without a '#', `find` answers npos and `substr` keeps the whole line.
        const std::string sequence = trimmed(line.substr(0, line.find('#')));
        if (sequence.empty()) continue;
        LineBreakCase c;
        c.sequence = sequence;
        std::stringstream tokens(sequence);
        std::string token;
        while (tokens >> token) {
            if (token == "\u00f7") {
                // The size of the text so far is the byte offset of the break. A mark before the
                // first character is left out, as `breaks` does not record the start.
                if (!c.text.empty()) c.breaks.push_back(c.text.size());
            } else if (token != "\u00d7") {
                char buf[4];
                c.text.append(buf, encode_utf8(static_cast<char32_t>(std::stoul(token, nullptr, 16)), buf));
            }
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

// A break falls after the space in "w1 234" (byte 3) and after the hyphen in "a-b" (byte 2). The
// empty text has one opportunity, not two, since its start and its end are the same offset.
TEST(LineSegmenter, LettersAndDigitsAloneBreakOnlyAtTheirEnds) {
    // Letters and digits glue to each other, so these skip ICU; the texts
    // around them that do not are its answers.
    const std::vector<std::pair<std::string, std::vector<std::size_t>>> cases = {
        {"w1234", {0, 5}}, {"A", {0, 1}}, {"9z9", {0, 3}},
        {"w1 234", {0, 3, 6}}, {"a-b", {0, 2, 3}}, {"", {0}},
    };
    for (const auto& [text, want] : cases) {
        EXPECT_EQ(line_breaks(text, LineSegmenter::Default), want) << text;
        EXPECT_EQ(line_breaks(text, LineSegmenter::ChineseJapanese), want) << text;
    }
}

TEST(LineSegmenter, BothAgreeWithTheConformanceTestSaveTheirDeviations) {
    const std::vector<LineBreakCase> cases = read_line_break_cases("/usr/share/unicode/auxiliary/LineBreakTest.txt");
    ASSERT_GT(cases.size(), 7'000u);
    std::vector<std::string> deviations;
    for (const LineBreakCase& c :
         read_line_break_cases(std::string(GLYVE_UTILS_TESTDATA) + "/icu-line-break-deviations.txt"))
        deviations.push_back(c.sequence);
    // The deviations stay a small share of the test.
    EXPECT_LE(deviations.size() * 100, cases.size());
    for (LineSegmenter segmenter : {LineSegmenter::Default, LineSegmenter::ChineseJapanese}) {
    // The counters start anew for each segmenter, so every listed deviation has to show up with
    // both of them.
    std::size_t failures = 0;
    std::size_t deviating = 0;
    for (const LineBreakCase& c : cases) {
        std::vector<std::size_t> got = line_breaks(c.text, segmenter);
        // Guards the calls to `front` and `erase` below, which need at least one element.
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front(), 0u);
        // The iterator reports the start of the text but the parsed cases do not, so the leading 0
        // goes before the comparison.
        got.erase(got.begin());
        const bool ok = got == c.breaks;
        if (std::find(deviations.begin(), deviations.end(), c.sequence) != deviations.end()) {
            EXPECT_FALSE(ok) << "ICU now agrees on " << c.sequence;
            ++deviating;
        } else if (!ok && ++failures <= 5) {
            ADD_FAILURE() << c.sequence;
        }
    }
    EXPECT_EQ(failures, 0u);
    EXPECT_EQ(deviating, deviations.size());
    }
}

// Thai needs a dictionary to find its words. The test fixes no exact positions, only that some
// breaks lie inside the text and that none splits a character.
TEST(LineSegmenter, ThaiBreaksBetweenWordsWithoutSpaces) {
    // "I like to eat Thai food": five words, no spaces.
    const std::string text = "\u0e09\u0e31\u0e19\u0e0a\u0e2d\u0e1a\u0e01\u0e34\u0e19\u0e2d\u0e32\u0e2b\u0e32\u0e23"
                             "\u0e44\u0e17\u0e22";
    const std::vector<std::size_t> breaks = line_breaks(text, LineSegmenter::Default);
    EXPECT_GT(breaks.size(), 3u); // 0, the end and at least two between words
    // Each of the 17 Thai characters takes 3 bytes, so a character boundary is a multiple of 3 and
    // the text ends at 51.
    for (std::size_t b : breaks) EXPECT_TRUE(b % 3 == 0) << b; // on character boundaries
    EXPECT_EQ(breaks.back(), text.size());
}

// Only the exact codes "ja" and "zh" choose the Chinese/Japanese segmenter; the three-letter "zho"
// gets the default one.
TEST(LineSegmenter, ChoiceAndIterationBasics) {
    const struct {
        std::optional<std::string_view> lang;
        LineSegmenter want;
    } cases[] = {{"ja", LineSegmenter::ChineseJapanese}, {"zh", LineSegmenter::ChineseJapanese},
                 {"jv", LineSegmenter::Default},         {std::nullopt, LineSegmenter::Default},
                 {"en", LineSegmenter::Default},         {"zho", LineSegmenter::Default}};
    for (const auto& c : cases) EXPECT_EQ(line_segmenter_for(c.lang), c.want) << (c.lang ? *c.lang : "none");
    EXPECT_EQ(line_breaks("", LineSegmenter::Default), (std::vector<std::size_t>{0}));
    EXPECT_EQ(line_breaks("ab cd", LineSegmenter::ChineseJapanese), (std::vector<std::size_t>{0, 3, 5}));
    // The conditional Japanese starter (small ka) never starts a line with
    // the Chinese/Japanese segmenter.
    const std::string kana = "\u3042\u3041\u3042";
    // Each character takes 3 bytes and the small one begins at byte 3, so 3 is the offset that has
    // to be absent.
    EXPECT_EQ(line_breaks(kana, LineSegmenter::ChineseJapanese), (std::vector<std::size_t>{0, 6, 9}));
    // An iteration inside another one's walk takes its own iterator.
    LineBreakIter outer("a b c", LineSegmenter::Default);
    std::vector<std::size_t> got;
    while (const std::optional<std::size_t> at = outer.next()) {
        got.push_back(*at);
        EXPECT_EQ(line_breaks("x y", LineSegmenter::Default), (std::vector<std::size_t>{0, 2, 3}));
    }
    EXPECT_EQ(got, (std::vector<std::size_t>{0, 2, 4, 5}));
}

TEST(LineSegmenter, EachPrototypeIsBuiltOnceUnderConcurrentFirstUsers) {
    // Under ctest every test runs in a process of its own, so these threads
    // are the first users.
    for (LineSegmenter segmenter : {LineSegmenter::Default, LineSegmenter::ChineseJapanese}) {
        std::vector<std::thread> threads;
        std::atomic<int> ready{0};
        std::atomic<std::size_t> total{0};
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([&] {
                ready.fetch_add(1);
                // Each thread spins until all eight have arrived, so that their first uses fall as
                // close together as possible and compete for the one-time initialisation.
                while (ready.load() < 8) {
                }
                // "one two three" has the opportunities 0, 4, 8 and 13, so each thread adds 4 and
                // the sum is 32.
                total.fetch_add(line_breaks("one two three", segmenter).size());
            });
        }
        // The threads hold references to `ready` and `total`, which end with this pass of the
        // loop, so they have to be joined before that and before the sum is read.
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(total.load(), 8u * 4u);
        EXPECT_EQ(line_segmenter_builds_for_testing(segmenter), 1u);
    }
}

// Checks the classes a reader might not expect, such as CM for the isolate control U+2066 and CJ
// for a small kana, then the one-to-one lower-casing and the word pieces.
TEST(Unicode, LineBreakClassesCaseAndWordPieces) {
    const struct {
        char32_t c;
        LineBreakClass cls;
    } classes[] = {{U'\n', LineBreakClass::LF},      {U'\r', LineBreakClass::CR},     {U'\u2028', LineBreakClass::BK},
                   {U'\u0085', LineBreakClass::NL},  {U'\u00a0', LineBreakClass::GL}, {U'\u2060', LineBreakClass::WJ},
                   {U'\u200d', LineBreakClass::ZWJ}, {U'\u0301', LineBreakClass::CM}, {U'\u2066', LineBreakClass::CM},
                   {U'a', LineBreakClass::AL},       {U'\u3041', LineBreakClass::CJ}};
    for (const auto& c : classes)
        EXPECT_EQ(line_break_class(c.c), c.cls) << std::hex << static_cast<uint32_t>(c.c);
    EXPECT_EQ(simple_lowercase(U'A'), U'a');
    EXPECT_EQ(simple_lowercase(U'\u00c9'), U'\u00e9');
    EXPECT_EQ(simple_lowercase(U'\u0130'), U'i'); // simple, not the full two-character form
    // A character without a lower-case mapping of its own comes back unchanged.
    EXPECT_EQ(simple_lowercase(U'\u00df'), U'\u00df');
    EXPECT_TRUE(is_alphabetic(U'\u00e9'));
    EXPECT_FALSE(is_alphabetic(U'\''));

    std::vector<std::string_view> pieces;
    const std::string_view text = "don't stop, x1y2 caf\u00e9";
    // The callback only stores views into `text` and segments nothing itself, as
    // `for_each_word_piece` requires. The offsets are bytes, so the accented last word ends at the
    // size of the text.
    word_boundaries(text, [&](std::size_t a, std::size_t b) { pieces.push_back(text.substr(a, b - a)); });
    // An apostrophe between letters does not split a word, and letters and digits hold together,
    // while the comma and each space are pieces of their own.
    const std::vector<std::string_view> want = {"don't", " ", "stop", ",", " ", "x1y2", " ", "caf\u00e9"};
    EXPECT_EQ(pieces, want);
    pieces.clear();
    // An empty text has no pieces, so the callback is never called, not even with an empty range.
    word_boundaries("", [&](std::size_t a, std::size_t b) { pieces.push_back(text.substr(a, b - a)); });
    EXPECT_TRUE(pieces.empty());
}

} // namespace
} // namespace glyve
