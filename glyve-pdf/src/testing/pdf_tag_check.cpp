// pdf-tag-check FILE: the marked content of every page, as qpdf's content
// stream parser reads it, one line per operator:
//
//   page 1
//   BDC /Artifact <<  /Type /Background >>
//   EMC
//   pattern P1
//   ...
//
// Tiling patterns a page uses are listed after it, nested ones after
// theirs. A stream whose BDC and EMC do not balance prints "unbalanced"
// and the tool exits with status 1; an unreadable file exits with 2.
//
// pdf-tag-check --problems FILE: what accessibility asks of the file
// instead, one "problem:" line each, then "problems N" (status 1 for any):
// figures and formulas without /Alt, annotations without /Contents, and
// content of a page drawn outside every marked-content sequence.
//
// pdf-tag-check --structure FILE: the structure tree's wiring, as an
// accessibility validator reads it: every marked-content id of a page is
// claimed by exactly one element through the parent tree, and that
// element's /K points back to (page, id); no /K names content a page lacks;
// marked content outside every sequence with an id is an artifact; every
// link annotation has /StructParent, and the Link it names holds an /OBJR
// to it; every element's /P is the element above it; every /S is a
// standard type or role-mapped to one; the catalog has /MarkInfo with
// /Marked true and /Lang. One "problem:" line each, then
// "N checked, N problems" (status 1 for any).
// qpdf's own pointer type is not used here.
#define POINTERHOLDER_TRANSITION 4
#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace {

// Follows the nesting of marked content through a content stream. Operands arrive before their
// operator, so they are collected until it comes and dropped after it. Depth and counts are never
// reset, so each stream needs an instance of its own.
class Marks : public QPDFObjectHandle::ParserCallbacks {
public:
    void handleObject(QPDFObjectHandle obj) override {
        if (!obj.isOperator()) {
            operands_.push_back(obj);
            return;
        }
        const std::string op = obj.getOperatorValue();
        if (op == "BDC" || op == "BMC") {
            std::string line = op;
            // The operands follow the operator in the printed line, though they precede it in the
            // stream: `/P << /MCID 0 >> BDC` prints as `BDC /P << /MCID 0 >>`.
            for (QPDFObjectHandle& o : operands_) line += " " + o.unparse();
            if (!quiet_) std::cout << line << "\n";
            ++depth_;
        } else if (op == "EMC") {
            if (!quiet_) std::cout << "EMC\n";
            // A surplus EMC settles the verdict for good and leaves the depth at 0. With a plain
            // count, an EMC followed by a BDC would cancel out and pass.
            if (depth_ == 0) balanced_ = false;
            else --depth_;
        } else if (depth_ == 0 && painting(op)) {
            ++unmarked_;
        }
        // Done for drawing operators too, or their operands would turn up in the next BDC line.
        operands_.clear();
    }
    void set_quiet() { quiet_ = true; }
    int unmarked() const { return unmarked_; }
    void handleEOF() override {}
    // The flag catches an EMC too many, the depth a sequence still open at the end, so the answer
    // counts once the whole stream is parsed.
    bool balanced() const { return balanced_ && depth_ == 0; }

private:
    // Operators that put marks on the page; ending a path with `n` does not.
    static bool painting(const std::string& op) {
        // `Do` counts once for the object it draws, whose own content is not entered. `BI` stands
        // for a whole inline image, so `ID` and `EI` are left out to avoid counting it again.
        static const std::set<std::string> ops = {"Tj", "TJ", "'", "\"", "Do", "sh", "BI", "f", "F", "f*",
                                                  "B", "B*", "b", "b*", "S", "s"};
        return ops.count(op) > 0;
    }

    std::vector<QPDFObjectHandle> operands_;
    int depth_ = 0;
    bool balanced_ = true;
    bool quiet_ = false;
    int unmarked_ = 0;
};

// Works in two passes: figures and formulas are found among all objects of the file, without
// walking the structure tree, and then the pages are read for annotations and unmarked drawing.
int problems(QPDF& pdf) {
    int found = 0;
    for (QPDFObjectHandle obj : pdf.getAllObjects()) {
        if (!obj.isDictionary() || !obj.getKey("/Type").isNameAndEquals("/StructElem")) continue;
        QPDFObjectHandle type = obj.getKey("/S");
        if ((type.isNameAndEquals("/Figure") || type.isNameAndEquals("/Formula")) && !obj.hasKey("/Alt")) {
            std::cout << "problem: " << type.getName() << " without /Alt\n";
            ++found;
        }
    }
    int n = 0;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        ++n;
        QPDFObjectHandle annots = page.getObjectHandle().getKey("/Annots");
        // The array test sits in the loop condition, so a page without /Annots, where getKey gives
        // null, simply runs no rounds.
        for (int i = 0; annots.isArray() && i < annots.getArrayNItems(); ++i) {
            if (annots.getArrayItem(i).hasKey("/Contents")) continue;
            std::cout << "problem: an annotation of page " << n << " without /Contents\n";
            ++found;
        }
        Marks marks;
        marks.set_quiet();
        page.parseContents(&marks);
        // A page adds one problem however often it draws: five stray fills give one line with the
        // number 5 and raise the total by 1.
        if (marks.unmarked() > 0) {
            std::cout << "problem: page " << n << " draws " << marks.unmarked() << " times outside marked content\n";
            ++found;
        }
    }
    std::cout << "problems " << found << "\n";
    return found == 0 ? 0 : 1;
}

// The marked-content ids of one page's content, and the sequences that
// neither carry an id nor lie inside one that does, by their tag.
class Ids : public QPDFObjectHandle::ParserCallbacks {
public:
    // The page's /Properties resources, or null if there are none.
    explicit Ids(QPDFObjectHandle properties) : properties_(std::move(properties)) {}

    void handleObject(QPDFObjectHandle obj) override {
        if (!obj.isOperator()) {
            operands_.push_back(obj);
            return;
        }
        const std::string op = obj.getOperatorValue();
        if (op == "BDC" || op == "BMC") {
            bool with_id = false;
            if (op == "BDC" && operands_.size() == 2) {
                QPDFObjectHandle dict = operands_[1];
                // A property list may be inline, as in `/P << /MCID 3 >> BDC`, or named, as in `/P
                // /MC0 BDC`. The name is looked up so that both forms yield the id.
                if (dict.isName() && properties_.isDictionary()) dict = properties_.getKey(dict.getName());
                if (dict.isDictionary() && dict.getKey("/MCID").isInteger()) {
                    with_id = true;
                    const long long id = dict.getKey("/MCID").getIntValue();
                    // Ids 4, 4, 4 leave one 4 in the set and two entries in repeated, so each
                    // extra use is reported.
                    if (!ids.insert(id).second) repeated.push_back(id);
                }
            }
            const std::string tag = operands_.empty() || !operands_[0].isName() ? "?" : operands_[0].getName();
            const bool covering = with_id || tag == "/Artifact";
            // Tested before this sequence is counted, so covered_ speaks of the enclosing ones. A
            // /Span without an id passes inside a /P that has one, and is listed when nothing
            // covers it.
            if (!covering && covered_ == 0) untagged.push_back(tag);
            // EMC does not say what it closes, so the kind of each open sequence is kept to know
            // whether closing it lowers covered_.
            open_.push_back(covering);
            if (covering) ++covered_;
        } else if (op == "EMC" && !open_.empty()) {
            if (open_.back()) --covered_;
            open_.pop_back();
        }
        operands_.clear();
    }
    void handleEOF() override {}

    std::set<long long> ids;
    std::vector<long long> repeated;
    std::vector<std::string> untagged;

private:
    QPDFObjectHandle properties_;
    std::vector<QPDFObjectHandle> operands_;
    // Whether each open sequence has an id or is an artifact.
    std::vector<bool> open_;
    // The number of true entries in open_, so that cover from any outer level shows in one
    // comparison.
    int covered_ = 0;
};

// The values of a number tree, by key.
void number_tree(QPDFObjectHandle node, std::map<long long, QPDFObjectHandle>& out, std::set<QPDFObjGen>& seen) {
    // Stopping at a node already visited keeps /Kids that loop back from recursing forever. Direct
    // nodes are not recorded, as they have no object number to be known by.
    if (!node.isDictionary() || (node.isIndirect() && !seen.insert(node.getObjGen()).second)) return;
    QPDFObjectHandle nums = node.getKey("/Nums");
    // /Nums alternates keys and values: [0 A 1 B] gives 0 to A and 1 to B. A last key without a
    // value is skipped, and a key met again replaces the earlier value.
    for (int i = 0; nums.isArray() && i + 1 < nums.getArrayNItems(); i += 2) {
        if (nums.getArrayItem(i).isInteger()) out[nums.getArrayItem(i).getIntValue()] = nums.getArrayItem(i + 1);
    }
    QPDFObjectHandle kids = node.getKey("/Kids");
    for (int i = 0; kids.isArray() && i < kids.getArrayNItems(); ++i) number_tree(kids.getArrayItem(i), out, seen);
}

// Expects the name with its slash, as getName returns it. The second set counts just for PDF 2.0,
// so /Title needs a role mapping in a 1.7 file.
bool standard_type(const std::string& s, bool pdf2) {
    static const std::set<std::string> v17 = {
        "/Document", "/Part",  "/Art",   "/Sect",  "/Div",   "/BlockQuote", "/Caption", "/TOC",   "/TOCI",
        "/Index",    "/NonStruct", "/Private", "/P", "/H",   "/H1",   "/H2",    "/H3",    "/H4",    "/H5",
        "/H6",       "/L",     "/LI",    "/Lbl",   "/LBody", "/Table", "/TR",   "/TH",    "/TD",    "/THead",
        "/TBody",    "/TFoot", "/Span",  "/Quote", "/Note",  "/Reference", "/BibEntry", "/Code", "/Link",
        "/Annot",    "/Ruby",  "/RB",    "/RT",    "/RP",    "/Warichu", "/WT", "/WP",    "/Figure", "/Formula",
        "/Form"};
    static const std::set<std::string> v20 = {"/DocumentFragment", "/Aside", "/Title", "/FENote", "/Sub",
                                              "/Em", "/Strong", "/Artifact"};
    return v17.count(s) > 0 || (pdf2 && v20.count(s) > 0);
}

// Gathers claims from the structure tree, then compares them with what the pages draw, and last
// looks for claims no page met. The order matters: the claim maps must be complete before a page
// is judged, and drawn before the final loop. One checked item can give several problems, so found
// is no share of checked.
int structure(QPDF& pdf) {
    int checked = 0;
    int found = 0;
    const auto problem = [&](const std::string& what) {
        std::cout << "problem: " << what << "\n";
        ++found;
    };
    QPDFObjectHandle catalog = pdf.getRoot();
    QPDFObjectHandle mark_info = catalog.getKey("/MarkInfo");
    ++checked;
    if (!mark_info.isDictionary() || !mark_info.getKey("/Marked").isBool() || !mark_info.getKey("/Marked").getBoolValue())
        problem("the catalog has no /MarkInfo with /Marked true");
    ++checked;
    if (!catalog.getKey("/Lang").isString()) problem("the catalog has no /Lang");
    QPDFObjectHandle root = catalog.getKey("/StructTreeRoot");
    ++checked;
    if (!root.isDictionary()) {
        problem("no /StructTreeRoot");
        // Without a tree there is nothing to compare, so the summary line is printed here before
        // leaving early.
        std::cout << checked << " checked, " << found << " problems\n";
        return 1;
    }
    // A string comparison is enough for versions of the form digit, point, digit: "1.7" sorts
    // before "2.0".
    const bool pdf2 = pdf.getPDFVersion() >= "2.0";
    QPDFObjectHandle roles = root.getKey("/RoleMap");

    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    std::map<QPDFObjGen, int> page_number;
    for (std::size_t i = 0; i < pages.size(); ++i) page_number[pages[i].getObjectHandle().getObjGen()] = int(i) + 1;
    // Falls back to "no page" for a direct object or one outside the page list, so that a message
    // can be made for any claim.
    const auto page_name = [&](QPDFObjectHandle pg) {
        auto it = pg.isIndirect() ? page_number.find(pg.getObjGen()) : page_number.end();
        return it == page_number.end() ? std::string("no page") : "page " + std::to_string(it->second);
    };

    // Every element from the root down: what its /K claims, by (page, id),
    // and the annotations its /OBJR entries name.
    std::map<std::pair<QPDFObjGen, long long>, std::vector<QPDFObjGen>> claims;
    std::map<QPDFObjGen, std::vector<QPDFObjGen>> objr_claims;
    std::set<QPDFObjGen> seen;
    std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>> stack;  // (node, expected /P)
    // Sorts out one element's /K: content ids and object references become claims, while child
    // elements go on the stack with node as the /P they should have. pg is the element's /Pg, used
    // for bare ids and for an /MCR that names no page itself.
    const auto push_kids = [&](QPDFObjectHandle node, QPDFObjectHandle k, QPDFObjectHandle pg) {
        std::vector<QPDFObjectHandle> kids;
        if (k.isArray()) kids = k.getArrayAsVector();
        else if (!k.isNull()) kids.push_back(k);
        // Pushed in reverse because the stack hands out the last entry first: kids A, B, C go in
        // as C, B, A and are visited in document order.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            QPDFObjectHandle kid = *it;
            if (kid.isInteger()) {
                if (!pg.isDictionary()) problem("an element claims marked content " + kid.unparse() + " without /Pg");
                else claims[{pg.getObjGen(), kid.getIntValue()}].push_back(node.getObjGen());
            } else if (kid.isDictionary() && kid.getKey("/Type").isNameAndEquals("/MCR")) {
                QPDFObjectHandle kpg = kid.hasKey("/Pg") ? kid.getKey("/Pg") : pg;
                if (!kpg.isDictionary() || !kid.getKey("/MCID").isInteger()) problem("an /MCR without page or id");
                else claims[{kpg.getObjGen(), kid.getKey("/MCID").getIntValue()}].push_back(node.getObjGen());
            } else if (kid.isDictionary() && kid.getKey("/Type").isNameAndEquals("/OBJR")) {
                objr_claims[kid.getKey("/Obj").getObjGen()].push_back(node.getObjGen());
            } else if (kid.isDictionary()) {
                stack.emplace_back(kid, node);
            } else {
                problem("a /K entry that is no element, id or reference: " + kid.unparse());
            }
        }
    };
    // The root passes no page, so a bare id directly under it is reported as lacking /Pg.
    push_kids(root, root.getKey("/K"), QPDFObjectHandle::newNull());
    while (!stack.empty()) {
        // Copied out and not bound by reference, since pop_back destroys the entry and push_kids
        // may reallocate the stack.
        auto [elem, parent] = stack.back();
        stack.pop_back();
        ++checked;
        // Not descending a second time also ends loops in /K. A direct element is refused because
        // the comparisons below tell elements apart by object number.
        if (!elem.isIndirect() || !seen.insert(elem.getObjGen()).second) {
            problem("an element reached twice or not an object of its own");
            continue;
        }
        // For a top-level element the parent is the structure tree root itself.
        if (!elem.getKey("/P").isIndirect() || elem.getKey("/P").getObjGen() != parent.getObjGen())
            problem("an element whose /P is not the element above it");
        QPDFObjectHandle s = elem.getKey("/S");
        if (!s.isName()) {
            problem("an element without /S");
        } else {
            std::string type = s.getName();
            std::set<std::string> mapped;
            // Follows chains: /Chapter mapped to /Part1 mapped to /Sect ends at the standard
            // /Sect. The set of names already replaced stops a circle such as /A to /B to /A,
            // which is then reported under the element's own /S.
            while (!standard_type(type, pdf2) && roles.isDictionary() && roles.getKey(type).isName() &&
                   mapped.insert(type).second)
                type = roles.getKey(type).getName();
            if (!standard_type(type, pdf2)) problem("type " + s.getName() + " is neither standard nor role-mapped to one");
        }
        push_kids(elem, elem.getKey("/K"), elem.getKey("/Pg"));
    }

    std::map<long long, QPDFObjectHandle> parents;
    std::set<QPDFObjGen> seen_nodes;
    number_tree(root.getKey("/ParentTree"), parents, seen_nodes);
    // An element that claims the same content twice is in the list twice, so it fails here as two
    // different claimants would.
    const auto claimed_by = [](const std::vector<QPDFObjGen>& who, QPDFObjectHandle elem) {
        return who.size() == 1 && elem.isIndirect() && who[0] == elem.getObjGen();
    };

    std::set<std::pair<QPDFObjGen, long long>> drawn;
    for (QPDFPageObjectHelper& page : pages) {
        QPDFObjectHandle page_obj = page.getObjectHandle();
        const std::string name = page_name(page_obj);
        // Read as a page attribute, so resources inherited from the page tree are found too; a
        // plain getKey on the page would miss them.
        QPDFObjectHandle resources = page.getAttribute("/Resources", false);
        Ids ids(resources.isDictionary() ? resources.getKey("/Properties") : QPDFObjectHandle::newNull());
        page.parseContents(&ids);
        for (long long id : ids.repeated) problem(name + " draws marked content " + std::to_string(id) + " twice");
        for (const std::string& tag : ids.untagged) problem(name + ": marked content " + tag + " outside tagged content is no artifact");
        QPDFObjectHandle key = page_obj.getKey("/StructParents");
        QPDFObjectHandle array;
        // count comes first because operator[] would add an entry for a missing key, and a later
        // lookup would then find it.
        if (key.isInteger() && parents.count(key.getIntValue())) array = parents[key.getIntValue()];
        if (!ids.ids.empty() && !array.isArray()) problem(name + " has marked content and no parent-tree array");
        for (long long id : ids.ids) {
            ++checked;
            drawn.insert({page_obj.getObjGen(), id});
            // The id is the index into the page's array, so id 2 reads the third entry. An id past
            // the end becomes null and is reported just below.
            QPDFObjectHandle elem = array.isArray() && id < array.getArrayNItems() ? array.getArrayItem(int(id))
                                                                                    : QPDFObjectHandle::newNull();
            const std::string what = name + " marked content " + std::to_string(id);
            if (!elem.isDictionary() || !elem.getKey("/Type").isNameAndEquals("/StructElem")) {
                problem(what + " has no element in the parent tree");
                continue;
            }
            // The parent tree leads from content to element, the claims from element to content;
            // both ways must meet in the same single element.
            auto it = claims.find({page_obj.getObjGen(), id});
            if (it == claims.end() || !claimed_by(it->second, elem))
                problem(what + " is claimed by " + std::to_string(it == claims.end() ? 0 : it->second.size()) +
                        " elements, not by the parent tree's alone");
        }
        QPDFObjectHandle annots = page_obj.getKey("/Annots");
        for (int i = 0; annots.isArray() && i < annots.getArrayNItems(); ++i) {
            QPDFObjectHandle annot = annots.getArrayItem(i);
            if (!annot.getKey("/Subtype").isNameAndEquals("/Link")) continue;
            ++checked;
            // Counts places in /Annots, other kinds included: a link after two widgets is link
            // annotation 3.
            const std::string what = name + " link annotation " + std::to_string(i + 1);
            QPDFObjectHandle sp = annot.getKey("/StructParent");
            if (!sp.isInteger() || !parents.count(sp.getIntValue())) {
                problem(what + " has no /StructParent in the parent tree");
                continue;
            }
            QPDFObjectHandle elem = parents[sp.getIntValue()];
            if (!elem.isDictionary() || !elem.getKey("/S").isNameAndEquals("/Link"))
                problem(what + " is held by no Link");
            auto it = objr_claims.find(annot.getObjGen());
            if (it == objr_claims.end() || !claimed_by(it->second, elem))
                problem(what + " has no /OBJR in its Link alone");
        }
    }
    // The opposite direction: ids that elements claim but pages do not draw. These raise found
    // without raising checked.
    for (const auto& [at, who] : claims) {
        if (drawn.count(at) == 0) {
            QPDFObjectHandle pg = pdf.getObject(at.first);
            problem("an element claims marked content " + std::to_string(at.second) + " that " + page_name(pg) +
                    " does not draw");
        }
    }
    std::cout << checked << " checked, " << found << " problems\n";
    return found == 0 ? 0 : 1;
}

// Returns false if a pattern listed by this call, nested ones included, is unbalanced. seen is
// shared over all pages, so a pattern used on pages 1 and 3 is listed once, after page 1, and
// resources that lead back to their own pattern end there.
bool patterns(QPDFObjectHandle resources, std::set<QPDFObjGen>& seen) {
    bool ok = true;
    if (!resources.isDictionary() || !resources.hasKey("/Pattern")) return ok;
    QPDFObjectHandle dict = resources.getKey("/Pattern");
    if (!dict.isDictionary()) return ok;
    for (const std::string& key : dict.getKeys()) {
        QPDFObjectHandle pattern = dict.getKey(key);
        // Shading patterns are plain dictionaries with no content to parse, so they are passed
        // over.
        if (!pattern.isStream() || !seen.insert(pattern.getObjGen()).second) continue;
        std::cout << "pattern " << key.substr(1) << "\n";
        Marks marks;
        QPDFObjectHandle::parseContentStream(pattern, &marks);
        if (!marks.balanced()) {
            std::cout << "unbalanced\n";
            ok = false;
        }
        // The call stands left of && so that nested patterns are still listed once ok is false.
        ok = patterns(pattern.getDict().getKey("/Resources"), seen) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    const bool check_problems = argc == 3 && std::string(argv[1]) == "--problems";
    const bool check_structure = argc == 3 && std::string(argv[1]) == "--structure";
    if (argc != 2 && !check_problems && !check_structure) {
        std::cerr << "usage: pdf-tag-check [--problems | --structure] FILE\n";
        return 2;
    }
    try {
        QPDF pdf;
        // The path is the last argument with or without a mode in front.
        pdf.processFile(argv[argc - 1]);
        if (check_problems) return problems(pdf);
        if (check_structure) return structure(pdf);
        bool ok = true;
        std::set<QPDFObjGen> seen;
        int n = 0;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            std::cout << "page " << ++n << "\n";
            Marks marks;
            page.parseContents(&marks);
            if (!marks.balanced()) {
                std::cout << "unbalanced\n";
                ok = false;
            }
            // Called before ok is consulted, so an unbalanced page does not hide its patterns.
            ok = patterns(page.getAttribute("/Resources", false), seen) && ok;
        }
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        // Also reached when qpdf throws in the middle of a check, so lines printed before that
        // remain on standard output.
        std::cerr << e.what() << "\n";
        return 2;
    }
}
