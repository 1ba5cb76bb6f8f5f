// The font book: infos in font-index order and the family map. Keys are the
// families lower-cased (full Unicode mapping), as `FontFamily` names are.
//
// One alias: the stored math faces call themselves "NewComputerModernMath"
// and carry no typographic family, while the text fallback list and the
// equation's font ask for "new computer modern math". Without the alias no
// formula would find its math font. The faces keep their own name and key;
// the alias only files the same indices under the second key, and only when
// the book holds such faces.

#include "glyve-library/src/text/font.hpp"

#include "glyve-utils/src/unicode.hpp"

namespace glyve {

namespace {

struct FamilyAlias {
    std::string_view key;
    std::string_view alias;
};

constexpr FamilyAlias kFamilyAliases[] = {
    {"newcomputermodernmath", "new computer modern math"},
};

std::string family_key(std::string_view family) {
    // Family names are short; the bound only guards against a hostile name
    // table (the lower-cased form is never longer than three times the name).
    if (auto lower = case_map(family, LetterCase::Lower, family.size() * 3 + 16)) return std::string(lower->view());
    return std::string(family);
}

} // namespace

FontBook FontBook::from_infos(std::vector<FontInfo> infos) {
    FontBook book;
    book.infos_ = std::move(infos);
    for (std::size_t i = 0; i < book.infos_.size(); ++i)
        book.families_[family_key(book.infos_[i].family)].push_back(static_cast<uint32_t>(i));
    for (const FamilyAlias& a : kFamilyAliases) {
        auto it = book.families_.find(a.key);
        if (it == book.families_.end()) continue;
        std::vector<uint32_t> indices = it->second;
        std::vector<uint32_t>& target = book.families_[std::string(a.alias)];
        target.insert(target.end(), indices.begin(), indices.end());
    }
    Sip13Hasher128 h;
    h.write_len(book.infos_.size());
    for (const FontInfo& info : book.infos_) info.hash(h);
    h.write_len(book.families_.size());
    for (const auto& [key, indices] : book.families_) {
        h.write_str(key);
        h.write_len(indices.size());
        for (uint32_t i : indices) h.write_u32(i);
    }
    book.hash_ = h.finish128();
    return book;
}

FontBook FontBook::from_fonts(std::span<const Font> fonts) {
    std::vector<FontInfo> infos;
    infos.reserve(fonts.size());
    for (const Font& font : fonts) infos.push_back(font.info());
    return from_infos(std::move(infos));
}

} // namespace glyve
