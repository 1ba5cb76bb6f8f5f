/*
 * Writes non-negative integers as numerals of many scripts and styles. One table gives each system
 * its names, the kind of rule it follows and the symbols for that rule. numeral_prepare looks up
 * the row, refuses numbers the system cannot write and returns a form; format_in_numeral_system
 * then appends the numeral to a string by the rule for the form's kind. The second step relies on
 * the checks of the first, so a form has to come from numeral_prepare. numeral_write runs both and
 * falls back to decimal digits on an error.
 */
#include "glyve-notation/src/numerals.hpp"

#include <array>
#include <string>

namespace glyve {

namespace {

using Sv = std::string_view;

// Digit tables hold the symbol for d at index d, with zero first, since the positional rule uses
// each decimal digit as the index.
constexpr Sv kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr Sv kEasternArabic[] = {"٠", "١", "٢", "٣", "٤", "٥", "٦", "٧", "٨", "٩"};
constexpr Sv kPersian[] = {"۰", "۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹"};
constexpr Sv kDevanagari[] = {"०", "१", "२", "३", "४", "५", "६", "७", "८", "९"};
constexpr Sv kTibetan[] = {"༠", "༡", "༢", "༣", "༤", "༥", "༦", "༧", "༨", "༩"};
constexpr Sv kBengali[] = {"০", "১", "২", "৩", "৪", "৫", "৬", "৭", "৮", "৯"};

// The index is the number itself, from 0 to 50. The table's length is also the upper limit in
// numeral_prepare, so 51 is refused.
constexpr Sv kCircled[] = {"⓪", "①", "②", "③", "④", "⑤", "⑥", "⑦", "⑧", "⑨", "⑩", "⑪", "⑫",
                           "⑬", "⑭", "⑮", "⑯", "⑰", "⑱", "⑲", "⑳", "㉑", "㉒", "㉓", "㉔", "㉕",
                           "㉖", "㉗", "㉘", "㉙", "㉚", "㉛", "㉜", "㉝", "㉞", "㉟", "㊱", "㊲", "㊳",
                           "㊴", "㊵", "㊶", "㊷", "㊸", "㊹", "㊺", "㊻", "㊼", "㊽", "㊾", "㊿"};
static_assert(std::size(kCircled) == 51);
constexpr Sv kDoubleCircled[] = {"⓵", "⓶", "⓷", "⓸", "⓹", "⓺", "⓻", "⓼", "⓽", "⓾"};

// In an alphabetic table the length is the base: with 26 letters, 26 is z and 27 is aa. Adding an
// entry therefore changes the longer numerals too.
constexpr Sv kLowerLatin[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                              "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
constexpr Sv kUpperLatin[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                              "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
constexpr Sv kHiraganaAiueo[] = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ", "し",
                                 "す", "せ", "そ", "た", "ち", "つ", "て", "と", "な", "に", "ぬ", "ね",
                                 "の", "は", "ひ", "ふ", "へ", "ほ", "ま", "み", "む", "め", "も", "や",
                                 "ゆ", "よ", "ら", "り", "る", "れ", "ろ", "わ", "を", "ん"};
static_assert(std::size(kHiraganaAiueo) == 46);
// The iroha order keeps ゐ and ゑ and has no ん, while the aiueo table has ん without the other two.
// So 47 is す here but ああ there.
constexpr Sv kHiraganaIroha[] = {"い", "ろ", "は", "に", "ほ", "へ", "と", "ち", "り", "ぬ", "る", "を",
                                 "わ", "か", "よ", "た", "れ", "そ", "つ", "ね", "な", "ら", "む", "う",
                                 "ゐ", "の", "お", "く", "や", "ま", "け", "ふ", "こ", "え", "て", "あ",
                                 "さ", "き", "ゆ", "め", "み", "し", "ゑ", "ひ", "も", "せ", "す"};
static_assert(std::size(kHiraganaIroha) == 47);
constexpr Sv kKatakanaAiueo[] = {"ア", "イ", "ウ", "エ", "オ", "カ", "キ", "ク", "ケ", "コ", "サ", "シ",
                                 "ス", "セ", "ソ", "タ", "チ", "ツ", "テ", "ト", "ナ", "ニ", "ヌ", "ネ",
                                 "ノ", "ハ", "ヒ", "フ", "ヘ", "ホ", "マ", "ミ", "ム", "メ", "モ", "ヤ",
                                 "ユ", "ヨ", "ラ", "リ", "ル", "レ", "ロ", "ワ", "ヲ", "ン"};
static_assert(std::size(kKatakanaAiueo) == 46);
constexpr Sv kKatakanaIroha[] = {"イ", "ロ", "ハ", "ニ", "ホ", "ヘ", "ト", "チ", "リ", "ヌ", "ル", "ヲ",
                                 "ワ", "カ", "ヨ", "タ", "レ", "ソ", "ツ", "ネ", "ナ", "ラ", "ム", "ウ",
                                 "ヰ", "ノ", "オ", "ク", "ヤ", "マ", "ケ", "フ", "コ", "エ", "テ", "ア",
                                 "サ", "キ", "ユ", "メ", "ミ", "シ", "ヱ", "ヒ", "モ", "セ", "ス"};
static_assert(std::size(kKatakanaIroha) == 47);
constexpr Sv kKoreanJamo[] = {"ㄱ", "ㄴ", "ㄷ", "ㄹ", "ㅁ", "ㅂ", "ㅅ", "ㅇ", "ㅈ", "ㅊ", "ㅋ", "ㅌ", "ㅍ", "ㅎ"};
constexpr Sv kKoreanSyllable[] = {"가", "나", "다", "라", "마", "바", "사", "아", "자", "차", "카", "타", "파", "하"};
// The fifth entry carries a zero width joiner, which gives the letter its joining shape even when
// it stands alone. The system is alphabetic, not additive, so 29 is أأ.
constexpr Sv kArabicAbjad[] = {"أ", "ب", "ج", "د", "ه\u200d", "و", "ز", "ح", "ط", "ي", "ك", "ل", "م", "ن",
                               "س", "ع", "ف", "ص", "ق", "ر", "ش", "ت", "ث", "خ", "ذ", "ض", "ظ", "غ"};
static_assert(std::size(kArabicAbjad) == 28);
constexpr Sv kBengaliLetter[] = {"ক", "খ", "গ", "ঘ", "ঙ", "চ", "ছ", "জ", "ঝ", "ঞ", "ট", "ঠ", "ড", "ঢ", "ণ", "ত",
                                 "থ", "দ", "ধ", "ন", "প", "ফ", "ব", "ভ", "ম", "য", "র", "ল", "শ", "ষ", "স", "হ"};
static_assert(std::size(kBengaliLetter) == 32);
constexpr Sv kSymbols[] = {"*", "†", "‡", "§", "¶", "‖"};

// Additive tables must run from the largest value down, because the writer takes each value as
// often as it fits before moving on. Subtractive pairs such as cm and iv are entries of their own,
// so 1994 comes out as m, cm, xc, iv. An entry for zero has to be last, where numeral_prepare and
// the writer look for it.
constexpr AdditiveSymbol kLowerRoman[] = {
    {"m̅", 1000000}, {"d̅", 500000}, {"c̅", 100000}, {"l̅", 50000}, {"x̅", 10000}, {"v̅", 5000}, {"i̅v̅", 4000},
    {"m", 1000},      {"cm", 900},    {"d", 500},     {"cd", 400},   {"c", 100},    {"xc", 90},   {"l", 50},
    {"xl", 40},       {"x", 10},      {"ix", 9},      {"v", 5},      {"iv", 4},     {"i", 1},     {"n", 0}};
constexpr AdditiveSymbol kUpperRoman[] = {
    {"M̅", 1000000}, {"D̅", 500000}, {"C̅", 100000}, {"L̅", 50000}, {"X̅", 10000}, {"V̅", 5000}, {"I̅V̅", 4000},
    {"M", 1000},      {"CM", 900},    {"D", 500},     {"CD", 400},   {"C", 100},    {"XC", 90},   {"L", 50},
    {"XL", 40},       {"X", 10},      {"IX", 9},      {"V", 5},      {"IV", 4},     {"I", 1},     {"N", 0}};
// The values 1 to 9 have their own entries for ones, tens, hundreds and thousands, so up to 9999
// no entry is used twice: 241 is σμα. Above that the largest one repeats, and 18 000 is ͵θ͵θ.
constexpr AdditiveSymbol kLowerGreek[] = {
    {"͵θ", 9000}, {"͵η", 8000}, {"͵ζ", 7000}, {"͵ϛ", 6000}, {"͵ε", 5000}, {"͵δ", 4000}, {"͵γ", 3000}, {"͵β", 2000},
    {"͵α", 1000}, {"ϡ", 900},   {"ω", 800},   {"ψ", 700},   {"χ", 600},   {"φ", 500},   {"υ", 400},   {"τ", 300},
    {"σ", 200},   {"ρ", 100},   {"ϟ", 90},    {"π", 80},    {"ο", 70},    {"ξ", 60},    {"ν", 50},    {"μ", 40},
    {"λ", 30},    {"κ", 20},    {"ι", 10},    {"θ", 9},     {"η", 8},     {"ζ", 7},     {"στ", 6},    {"ε", 5},
    {"δ", 4},     {"γ", 3},     {"β", 2},     {"α", 1},     {"𐆊", 0}};
static_assert(std::size(kLowerGreek) == 37);
constexpr AdditiveSymbol kUpperGreek[] = {
    {"͵Θ", 9000}, {"͵Η", 8000}, {"͵Ζ", 7000}, {"͵Ϛ", 6000}, {"͵Ε", 5000}, {"͵Δ", 4000}, {"͵Γ", 3000}, {"͵Β", 2000},
    {"͵Α", 1000}, {"Ϡ", 900},   {"Ω", 800},   {"Ψ", 700},   {"Χ", 600},   {"Φ", 500},   {"Υ", 400},   {"Τ", 300},
    {"Σ", 200},   {"Ρ", 100},   {"Ϟ", 90},    {"Π", 80},    {"Ο", 70},    {"Ξ", 60},    {"Ν", 50},    {"Μ", 40},
    {"Λ", 30},    {"Κ", 20},    {"Ι", 10},    {"Θ", 9},     {"Η", 8},     {"Ζ", 7},     {"ΣΤ", 6},    {"Ε", 5},
    {"Δ", 4},     {"Γ", 3},     {"Β", 2},     {"Α", 1},     {"𐆊", 0}};
static_assert(std::size(kUpperGreek) == 37);
constexpr AdditiveSymbol kLowerArmenian[] = {
    {"ք", 9000}, {"փ", 8000}, {"ւ", 7000}, {"ց", 6000}, {"ր", 5000}, {"տ", 4000}, {"վ", 3000}, {"ս", 2000},
    {"ռ", 1000}, {"ջ", 900},  {"պ", 800},  {"չ", 700},  {"ո", 600},  {"շ", 500},  {"ն", 400},  {"յ", 300},
    {"մ", 200},  {"ճ", 100},  {"ղ", 90},   {"ձ", 80},   {"հ", 70},   {"կ", 60},   {"ծ", 50},   {"խ", 40},
    {"լ", 30},   {"ի", 20},   {"ժ", 10},   {"թ", 9},    {"ը", 8},    {"է", 7},    {"զ", 6},    {"ե", 5},
    {"դ", 4},    {"գ", 3},    {"բ", 2},    {"ա", 1}};
static_assert(std::size(kLowerArmenian) == 36);
constexpr AdditiveSymbol kUpperArmenian[] = {
    {"Ք", 9000}, {"Փ", 8000}, {"Ւ", 7000}, {"Ց", 6000}, {"Ր", 5000}, {"Տ", 4000}, {"Վ", 3000}, {"Ս", 2000},
    {"Ռ", 1000}, {"Ջ", 900},  {"Պ", 800},  {"Չ", 700},  {"Ո", 600},  {"Շ", 500},  {"Ն", 400},  {"Յ", 300},
    {"Մ", 200},  {"Ճ", 100},  {"Ղ", 90},   {"Ձ", 80},   {"Հ", 70},   {"Կ", 60},   {"Ծ", 50},   {"Խ", 40},
    {"Լ", 30},   {"Ի", 20},   {"Ժ", 10},   {"Թ", 9},    {"Ը", 8},    {"Է", 7},    {"Զ", 6},    {"Ե", 5},
    {"Դ", 4},    {"Գ", 3},    {"Բ", 2},    {"Ա", 1}};
static_assert(std::size(kUpperArmenian) == 36);
// 15 and 16 are written as 9 + 6 and 9 + 7, since 10 + 5 and 10 + 6 would spell forms of the
// divine name. Their entries must stand before 10, or the writer would take י first. So 115 is
// קטו. Beyond 400 the ת repeats: 900 is תתק.
constexpr AdditiveSymbol kHebrew[] = {
    {"ת", 400}, {"ש", 300}, {"ר", 200}, {"ק", 100}, {"צ", 90}, {"פ", 80}, {"ע", 70}, {"ס", 60}, {"נ", 50},
    {"מ", 40},  {"ל", 30},  {"כ", 20},  {"יט", 19}, {"יח", 18}, {"יז", 17}, {"טז", 16}, {"טו", 15}, {"י", 10},
    {"ט", 9},   {"ח", 8},   {"ז", 7},   {"ו", 6},   {"ה", 5},   {"ד", 4},   {"ג", 3},   {"ב", 2},   {"א", 1}};
static_assert(std::size(kHebrew) == 27);

// The kind decides which span is filled: additive for the additive kind, neither for Chinese,
// which has its characters in ChineseScript, and symbols for the others. The spans view constant
// tables, so copies of them stay valid.
struct SystemInfo {
    Sv debug_name;
    Sv symbol;
    Sv name;
    NumeralKind kind;
    std::span<const Sv> symbols;
    std::span<const AdditiveSymbol> additive;
};

// info uses the enumerator's value as the index, so the rows must stand in the order of
// NumeralSystem. A swapped pair would still compile and write the wrong numerals.
constexpr std::array<SystemInfo, kNumeralSystemCount> kSystems = {{
    {"Arabic", "1", "arabic", NumeralKind::Positional, kDigits, {}},
    {"CircledArabic", "①", "arabic.o", NumeralKind::FixedFromZero, kCircled, {}},
    {"DoubleCircledArabic", "⓵", "arabic.oo", NumeralKind::FixedFromOne, kDoubleCircled, {}},
    {"LowerLatin", "a", "latin", NumeralKind::Alphabetic, kLowerLatin, {}},
    {"UpperLatin", "A", "Latin", NumeralKind::Alphabetic, kUpperLatin, {}},
    {"LowerRoman", "i", "roman", NumeralKind::Additive, {}, kLowerRoman},
    {"UpperRoman", "I", "Roman", NumeralKind::Additive, {}, kUpperRoman},
    {"LowerGreek", "α", "greek", NumeralKind::Additive, {}, kLowerGreek},
    {"UpperGreek", "Α", "Greek", NumeralKind::Additive, {}, kUpperGreek},
    {"LowerArmenian", "ա", "armenian", NumeralKind::Additive, {}, kLowerArmenian},
    {"UpperArmenian", "Ա", "Armenian", NumeralKind::Additive, {}, kUpperArmenian},
    {"Hebrew", "א", "hebrew", NumeralKind::Additive, {}, kHebrew},
    {"LowerSimplifiedChinese", "一", "chinese.simple", NumeralKind::Chinese, {}, {}},
    {"UpperSimplifiedChinese", "壹", "Chinese.simple", NumeralKind::Chinese, {}, {}},
    {"LowerTraditionalChinese", "", "chinese.trad", NumeralKind::Chinese, {}, {}},
    {"UpperTraditionalChinese", "", "Chinese.trad", NumeralKind::Chinese, {}, {}},
    {"HiraganaAiueo", "あ", "hiragana.aiueo", NumeralKind::Alphabetic, kHiraganaAiueo, {}},
    {"HiraganaIroha", "い", "hiragana.iroha", NumeralKind::Alphabetic, kHiraganaIroha, {}},
    {"KatakanaAiueo", "ア", "katakana.aiueo", NumeralKind::Alphabetic, kKatakanaAiueo, {}},
    {"KatakanaIroha", "イ", "katakana.iroha", NumeralKind::Alphabetic, kKatakanaIroha, {}},
    {"KoreanJamo", "ㄱ", "korean.jamo", NumeralKind::Alphabetic, kKoreanJamo, {}},
    {"KoreanSyllable", "가", "korean.syllable", NumeralKind::Alphabetic, kKoreanSyllable, {}},
    {"EasternArabic", "١", "arabic.eastern", NumeralKind::Positional, kEasternArabic, {}},
    {"ArabicAbjad", "أ", "arabic.abjad", NumeralKind::Alphabetic, kArabicAbjad, {}},
    {"Persian", "۱", "persian", NumeralKind::Positional, kPersian, {}},
    {"Devanagari", "१", "devanagari", NumeralKind::Positional, kDevanagari, {}},
    {"Tibetan", "༡", "tibetan", NumeralKind::Positional, kTibetan, {}},
    {"Bengali", "১", "bengali", NumeralKind::Positional, kBengali, {}},
    {"BengaliLetters", "ক", "bengali.letter", NumeralKind::Alphabetic, kBengaliLetter, {}},
    {"Symbols", "*", "symbol", NumeralKind::Symbolic, kSymbols, {}},
}};

const SystemInfo& info(NumeralSystem system) noexcept { return kSystems[static_cast<std::size_t>(system)]; }

Str zero_message(NumeralSystem system) {
    return Str("the numeral system `" + std::string(info(system).name) + "` cannot represent zero");
}

Str too_large_message(NumeralSystem system, uint64_t number) {
    return Str("the number " + std::to_string(number) + " is too large to be represented with the `" +
               std::string(info(system).name) + "` numeral system");
}

// The number of symbols the additive form writes, stopping early once it
// passes the bound.
uint64_t additive_symbol_count(std::span<const AdditiveSymbol> table, uint64_t n) {
    // Makes the same walk as the additive branch of format_in_numeral_system without writing: 1994
    // in Roman numerals counts 4. A result above the bound may be cut short and says just that the
    // limit is passed.
    uint64_t count = 0;
    for (const AdditiveSymbol& s : table) {
        if (s.value == 0 || s.value > n) continue;
        count += n / s.value;
        n %= s.value;
        if (count > kNumeralMaxSymbols) break;
    }
    return count;
}

// Chinese numerals. Within a group of up to four digits a run of zeros
// before a non-zero digit is one 零, trailing zeros write nothing, and a
// leading 一十 is shortened to 十 in lower case when nothing stands before
// the group (10 is 十, 100 010 is 十万零一十). Above 9 999 the groups of four
// digits get the units 万 亿 兆 京 (萬 億 in traditional script), zero groups
// are left out, and a 零 joins a group to the part after it when the group
// just below is under 1 000.
struct ChineseScript {
    std::array<Sv, 10> digits;
    std::array<Sv, 3> units;      // ten, hundred, thousand
    // groups[k - 1] belongs to the k-th group of four digits above the lowest. Four are enough, as
    // the largest uint64_t has 20 digits, or five groups.
    std::array<Sv, 4> groups;     // 10^4, 10^8, 10^12, 10^16
};

constexpr ChineseScript kSimplifiedLower{{"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"},
                                         {"十", "百", "千"},
                                         {"万", "亿", "兆", "京"}};
constexpr ChineseScript kSimplifiedUpper{{"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"},
                                         {"拾", "佰", "仟"},
                                         {"万", "亿", "兆", "京"}};
constexpr ChineseScript kTraditionalLower{{"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"},
                                          {"十", "百", "千"},
                                          {"萬", "億", "兆", "京"}};
constexpr ChineseScript kTraditionalUpper{{"零", "壹", "貳", "參", "肆", "伍", "陸", "柒", "捌", "玖"},
                                          {"拾", "佰", "仟"},
                                          {"萬", "億", "兆", "京"}};

// Writes one group, which must be below 10 000 because n / 1000 indexes the digits without a
// modulo. top says that no higher group comes before this one. 1005 gives 一千零五: the two zeros set
// one flag, and the 5 writes it out.
std::string chinese_group(const ChineseScript& script, bool upper, uint64_t n, bool top) {
    std::string out;
    const uint64_t digits[4] = {n / 1000, n / 100 % 10, n / 10 % 10, n % 10};
    bool pending_zero = false;
    for (int i = 0; i < 4; ++i) {
        const uint64_t d = digits[i];
        if (d == 0) {
            // Leading zeros are not marked here; write_chinese adds the 零 that joins groups.
            // Trailing zeros set the flag but no digit follows to write it, so 1200 is 一千二百.
            if (!out.empty()) pending_zero = true;
            continue;
        }
        if (pending_zero) out += script.digits[0];
        pending_zero = false;
        // 15 is 十五, but 110 is 一百一十 because out already holds the hundreds, and upper case writes
        // 10 as 壹拾.
        const bool short_ten = i == 2 && d == 1 && out.empty() && top && !upper;
        if (!short_ten) out += script.digits[d];
        if (i < 3) out += script.units[2 - i];
    }
    return out;
}

// Splits the number into groups of four digits, lowest first, and puts each higher group in front
// of the text so far. 20 005 splits into 5 and 2: 五 is written first, then 二万零 goes before it.
void write_chinese(const NumeralRepresentation& form, std::string& out) {
    const ChineseScript& script = form.traditional ? (form.upper ? kTraditionalUpper : kTraditionalLower)
                                                   : (form.upper ? kSimplifiedUpper : kSimplifiedLower);
    uint64_t n = form.number;
    // The loop below would find no groups for 0 and write nothing.
    if (n == 0) {
        out += script.digits[0];
        return;
    }
    uint64_t groups[5] = {};
    std::size_t count = 0;
    while (n > 0) {
        groups[count++] = n % 10000;
        n /= 10000;
    }
    std::string written = groups[0] == 0 ? std::string() : chinese_group(script, form.upper, groups[0], count == 1);
    for (std::size_t k = 1; k < count; ++k) {
        // A zero group loses its unit as well, but still counts as the group below the next one:
        // 100 000 005 is 一亿零五, because groups[1] is 0.
        if (groups[k] == 0) continue;
        std::string part = chinese_group(script, form.upper, groups[k], k + 1 == count);
        part += script.groups[k - 1];
        // The check on written keeps a 零 from ending the number, so 120 000 is 十二万.
        if (groups[k - 1] < 1000 && !written.empty()) part += script.digits[0];
        written = part + written;
    }
    out += written;
}


} // namespace

std::string_view numeral_system_symbol(NumeralSystem system) noexcept {
    // 一 and 壹 are the same in both scripts, so the traditional systems show the symbols of the
    // simplified ones. Looking such a symbol up gives the simplified system.
    if (system == NumeralSystem::LowerTraditionalChinese) return info(NumeralSystem::LowerSimplifiedChinese).symbol;
    if (system == NumeralSystem::UpperTraditionalChinese) return info(NumeralSystem::UpperSimplifiedChinese).symbol;
    return info(system).symbol;
}

std::string_view numeral_system_name(NumeralSystem system) noexcept { return info(system).name; }

std::string_view numeral_system_debug_name(NumeralSystem system) noexcept { return info(system).debug_name; }

// Compares bytes, so Latin A and Greek Α find different systems though they look the same. An
// empty argument matches no row.
std::optional<NumeralSystem> numeral_system_of_symbol(std::string_view ch) noexcept {
    for (std::size_t s = 0; s < kNumeralSystemCount; ++s) {
        if (!kSystems[s].symbol.empty() && kSystems[s].symbol == ch) return static_cast<NumeralSystem>(s);
    }
    return std::nullopt;
}

// Each kind refuses the numbers that would make the writer index outside its table, produce
// nothing or pass the symbol limit. The error is a message that names the system.
Result<NumeralRepresentation, Str> numeral_prepare(NumeralSystem system, uint64_t number) {
    const SystemInfo& s = info(system);
    NumeralRepresentation form;
    form.kind = s.kind;
    form.symbols = s.symbols;
    form.additive = s.additive;
    form.number = number;
    switch (s.kind) {
    case NumeralKind::Positional: break;
    case NumeralKind::Chinese:
        form.traditional =
            system == NumeralSystem::LowerTraditionalChinese || system == NumeralSystem::UpperTraditionalChinese;
        form.upper = system == NumeralSystem::UpperSimplifiedChinese || system == NumeralSystem::UpperTraditionalChinese;
        break;
    case NumeralKind::FixedFromZero:
        if (number >= s.symbols.size()) return err(too_large_message(system, number));
        break;
    case NumeralKind::FixedFromOne:
        if (number == 0) return err(zero_message(system));
        if (number > s.symbols.size()) return err(too_large_message(system, number));
        break;
    // There is no upper limit: the smallest alphabetic table has 14 symbols, so the largest
    // uint64_t takes at most 17 letters.
    case NumeralKind::Alphabetic:
        if (number == 0) return err(zero_message(system));
        break;
    case NumeralKind::Symbolic: {
        if (number == 0) return err(zero_message(system));
        const uint64_t size = s.symbols.size();
        // Divides rounding up to get the number of repeats, 2 for the number 7 and six symbols.
        // Testing the remainder cannot wrap, even for numbers near the top of uint64_t.
        if (number / size + (number % size != 0) > kNumeralMaxSymbols) return err(too_large_message(system, number));
        break;
    }
    case NumeralKind::Additive:
        if (number == 0) {
            // A table that can write zero ends in an entry with value 0, as Roman and Greek do;
            // the last value in Armenian and Hebrew is 1.
            if (s.additive.back().value != 0) return err(zero_message(system));
            break;
        }
        if (additive_symbol_count(s.additive, number) > kNumeralMaxSymbols) return err(too_large_message(system, number));
        break;
    }
    return form;
}

// Appends to out and keeps what it already holds. The number is used without checks: zero would
// wrap around at n - 1 in the FixedFromOne and Symbolic branches.
void format_in_numeral_system(const NumeralRepresentation& form, std::string& out) {
    uint64_t n = form.number;
    switch (form.kind) {
    case NumeralKind::Positional: {
        const std::string digits = std::to_string(n);
        for (char d : digits) out += form.symbols[static_cast<std::size_t>(d - '0')];
        return;
    }
    case NumeralKind::Alphabetic: {
        // Bijective base: 1 is the first letter, size the last, size + 1 two first letters.
        const uint64_t size = form.symbols.size();
        // Filled from the last letter backwards, so it is read in reverse. 64 places suffice for
        // any base of two or more.
        Sv letters[64];
        std::size_t count = 0;
        while (n > 0) {
            // Shifting 1..size to 0..size - 1 gives a system without a zero letter. With 26
            // letters, 28 becomes 27, which stores b and carries 1; that becomes 0 and stores a,
            // so the numeral is ab.
            --n;
            letters[count++] = form.symbols[n % size];
            n /= size;
        }
        while (count > 0) out += letters[--count];
        return;
    }
    case NumeralKind::Additive:
        // The loop below skips the zero entry, so 0 needs its own branch to write anything.
        if (n == 0) {
            out += form.additive.back().symbol;
            return;
        }
        for (const AdditiveSymbol& s : form.additive) {
            if (s.value == 0 || s.value > n) continue;
            for (uint64_t k = n / s.value; k > 0; --k) out += s.symbol;
            n %= s.value;
        }
        return;
    case NumeralKind::Symbolic: {
        const uint64_t size = form.symbols.size();
        // The position within a round of symbols picks the symbol, and the number of rounds begun
        // gives the repeats: 8 has 7 % 6 = 1, the †, and 13 / 6 = 2 of them.
        const Sv symbol = form.symbols[(n - 1) % size];
        for (uint64_t k = (n + size - 1) / size; k > 0; --k) out += symbol;
        return;
    }
    case NumeralKind::FixedFromZero: out += form.symbols[n]; return;
    case NumeralKind::FixedFromOne: out += form.symbols[n - 1]; return;
    case NumeralKind::Chinese: write_chinese(form, out); return;
    }
}

// Has no error result: a refused number is written in plain decimal digits and the message is
// dropped, so 51 in the circled system comes out as 51.
std::string numeral_write(NumeralSystem system, uint64_t number) {
    Result<NumeralRepresentation, Str> form = numeral_prepare(system, number);
    if (!form) return std::to_string(number);
    std::string out;
    format_in_numeral_system(*form, out);
    return out;
}

} // namespace glyve
