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
// qpdf's own pointer type is not used here.
#define POINTERHOLDER_TRANSITION 4
#include <cstdio>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace {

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
            for (QPDFObjectHandle& o : operands_) line += " " + o.unparse();
            if (!quiet_) std::cout << line << "\n";
            ++depth_;
        } else if (op == "EMC") {
            if (!quiet_) std::cout << "EMC\n";
            if (depth_ == 0) balanced_ = false;
            else --depth_;
        } else if (depth_ == 0 && painting(op)) {
            ++unmarked_;
        }
        operands_.clear();
    }
    void set_quiet() { quiet_ = true; }
    int unmarked() const { return unmarked_; }
    void handleEOF() override {}
    bool balanced() const { return balanced_ && depth_ == 0; }

private:
    // Operators that put marks on the page; ending a path with `n` does not.
    static bool painting(const std::string& op) {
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
        for (int i = 0; annots.isArray() && i < annots.getArrayNItems(); ++i) {
            if (annots.getArrayItem(i).hasKey("/Contents")) continue;
            std::cout << "problem: an annotation of page " << n << " without /Contents\n";
            ++found;
        }
        Marks marks;
        marks.set_quiet();
        page.parseContents(&marks);
        if (marks.unmarked() > 0) {
            std::cout << "problem: page " << n << " draws " << marks.unmarked() << " times outside marked content\n";
            ++found;
        }
    }
    std::cout << "problems " << found << "\n";
    return found == 0 ? 0 : 1;
}

bool patterns(QPDFObjectHandle resources, std::set<QPDFObjGen>& seen) {
    bool ok = true;
    if (!resources.isDictionary() || !resources.hasKey("/Pattern")) return ok;
    QPDFObjectHandle dict = resources.getKey("/Pattern");
    if (!dict.isDictionary()) return ok;
    for (const std::string& key : dict.getKeys()) {
        QPDFObjectHandle pattern = dict.getKey(key);
        if (!pattern.isStream() || !seen.insert(pattern.getObjGen()).second) continue;
        std::cout << "pattern " << key.substr(1) << "\n";
        Marks marks;
        QPDFObjectHandle::parseContentStream(pattern, &marks);
        if (!marks.balanced()) {
            std::cout << "unbalanced\n";
            ok = false;
        }
        ok = patterns(pattern.getDict().getKey("/Resources"), seen) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    const bool check_problems = argc == 3 && std::string(argv[1]) == "--problems";
    if (argc != 2 && !check_problems) {
        std::cerr << "usage: pdf-tag-check [--problems] FILE\n";
        return 2;
    }
    try {
        QPDF pdf;
        pdf.processFile(argv[argc - 1]);
        if (check_problems) return problems(pdf);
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
            ok = patterns(page.getAttribute("/Resources", false), seen) && ok;
        }
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
}
