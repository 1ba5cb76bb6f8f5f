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
            std::cout << line << "\n";
            ++depth_;
        } else if (op == "EMC") {
            std::cout << "EMC\n";
            if (depth_ == 0) balanced_ = false;
            else --depth_;
        }
        operands_.clear();
    }
    void handleEOF() override {}
    bool balanced() const { return balanced_ && depth_ == 0; }

private:
    std::vector<QPDFObjectHandle> operands_;
    int depth_ = 0;
    bool balanced_ = true;
};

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
    if (argc != 2) {
        std::cerr << "usage: pdf-tag-check FILE\n";
        return 2;
    }
    try {
        QPDF pdf;
        pdf.processFile(argv[1]);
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
