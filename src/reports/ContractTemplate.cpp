/*
 * Turns an editable text file into the three wordings of a contract and translates the field names
 * in them. Loading takes the first candidate file that has any text and splits it into title,
 * preamble and terms, with the names still in braces. ReportFields replaces those names later,
 * when the layout is built, because only then is it known whether a building's fields may be used.
 */
#include "reports/ContractTemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <array>
#include <sstream>
#include <string_view>
#include <utility>

namespace fund::reports {
namespace {

// The name is what stands between the braces in a template; the field is the complete replacement,
// braces included.
struct TemplateField {
    const char* name;
    const char* field;
};

// Names are compared exactly, so letter case and blanks count. The size must match the number of
// entries: a larger one would leave null names for ReportFields to compare with.
constexpr std::array<TemplateField, 27> fields{{
    {"номер договора", "{BAS:NUMK|@s10}"},
    {"дата договора", "{BAS:DATA|@d6.}"},
    {"фамилия", "{BAS:NOM|@s20}"},
    {"имя", "{BAS:PRENOM|@s20}"},
    {"отчество", "{BAS:PAPA|@s20}"},
    {"паспорт", "{BAS:PASE|@s15}"},
    {"кем выдан", "{BAS:VYDAN|@s70}"},
    {"дата выдачи", "{BAS:D_PASE|@d6.}"},
    {"прописка", "{BAS:PROPISKA|@s70}"},
    {"дата прописки", "{BAS:D_PROPISKA|@d6.}"},
    {"комнат", "{BAS:KOLKOM|@n1}"},
    {"этаж", "{BAS:ETAG|@n2}"},
    {"район", "{BAS:REGION|@s20}"},
    {"площадь", "{BAS:PLOB|@n6.2b}"},
    {"цена м2", "{BAS:CENAM2|@n_5b}"},
    {"первый взнос", "{BAS:SUM1|@n_6b}"},
    {"кредит", "{BAS:KREDIT|@n_7b}"},
    {"срок кредита", "{BAS:SKREDIT|@n3}"},
    {"сдаваемые комнаты", "{BAS:SDKOLKOM|@n1}"},
    {"сдаваемый этаж", "{BAS:SDETAG|@n2}"},
    {"сдаваемый район", "{BAS:SDREGION|@s20}"},
    {"сдаваемая площадь", "{BAS:SDPLOB|@n6.2b}"},
    {"сдаваемая цена м2", "{BAS:SDCENAM2|@n_5b}"},
    {"сдаваемая цена общая", "{BAS:SDSUM|@n_7b}"},
    {"дом", "{VAR:NASVANIE|@s20}"},
    {"адрес дома", "{VAR:ADRES|@s20}"},
    {"цена м2 дома", "{VAR:CENAM2|@n_5b}"},
}};

// A missing, unreadable or empty file gives the same empty result, which the loader takes as a
// reason to try the next place.
std::string readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll().toStdString();
}

// Paragraphs separated by blank lines, their inner line breaks made blanks.
std::string paragraphs(const std::string& part) {
    std::istringstream in(part);
    std::string out;
    std::string line;
    bool blankBefore = false;
    while (std::getline(in, line)) {
        // The file is read without newline translation, so CRLF endings leave a '\r' here. It must
        // go before the blank test, or an empty line would count as text.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.find_first_not_of(' ') == std::string::npos) {
            // Blank lines before the first text are ignored, and several in a row make one break.
            blankBefore = !out.empty();
            continue;
        }
        if (!out.empty()) {
            // The separator is chosen when the next text arrives, so none is left at the end:
            // lines "a", "b", "", "c" give "a b", an empty line, then "c".
            out += blankBefore ? "\n\n" : " ";
        }
        out += line;
        blankBefore = false;
    }
    return out;
}

} // namespace

ContractTemplate ParseContractTemplate(const std::string& text) {
    std::array<std::string, 3> parts;
    std::size_t part = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Only a line of exactly three dashes separates; with a trailing blank it is ordinary
        // text. A text without separators becomes all title.
        if (line == "---" || line == "---\r") {
            // Stays at the last part, so after a third separator the text still joins the terms
            // and the dashes are dropped.
            part = std::min<std::size_t>(part + 1, parts.size() - 1);
            continue;
        }
        parts[part] += line + "\n";
    }
    ContractTemplate t;
    // the title keeps its lines: each is centred on its own
    std::istringstream title(parts[0]);
    while (std::getline(title, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.find_first_not_of(' ') != std::string::npos) {
            t.title += (t.title.empty() ? "" : "\n") + line;
        }
    }
    t.preamble = paragraphs(parts[1]);
    t.terms = paragraphs(parts[2]);
    return t;
}

ContractTemplate LoadContractTemplate(const std::string& fileName) {
    const QString name = QString::fromStdString(fileName);
    const QString candidates[] = {
        QDir::current().filePath(name),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/housingfund/") + name),
        QStringLiteral(":/templates/") + name,
    };
    // The order is the precedence, and an empty copy does not hide the ones after it.
    for (const QString& path : candidates) {
        const std::string text = readFile(path);
        if (!text.empty()) {
            return ParseContractTemplate(text);
        }
    }
    // With no text found anywhere, all three parts are empty.
    return {};
}

std::string ReportFields(const std::string& text, bool withVariant) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find('{', i);
        // Without an opening brace close is also npos, so one test covers both a text with no more
        // fields and a brace never closed; the rest is then copied as it stands.
        const std::size_t close = open == std::string::npos ? open : text.find('}', open);
        if (close == std::string::npos) {
            out += text.substr(i);
            break;
        }
        out += text.substr(i, open - i);
        const std::string name = text.substr(open + 1, close - open - 1);
        std::string replaced = "(" + name + "?)"; // unknown: shown, never read as a field
        for (const TemplateField& f : fields) {
            // Characters 1 to 4 of the field, after its brace, are the file prefix. Without a
            // variant {дом} fails this test and prints as "(дом?)".
            if (name == f.name && (withVariant || std::string_view(f.field).substr(1, 4) != "VAR:")) {
                replaced = f.field;
            }
        }
        out += replaced;
        // Goes on after the closing brace of the source, so the braces of an inserted field are
        // not taken for a name again.
        i = close + 1;
    }
    return out;
}

} // namespace fund::reports
