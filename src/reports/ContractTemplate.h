#pragma once

// The wording of a contract printed on a plain sheet, from a template the fund may edit
// (src/reports/templates/README.txt): the working directory's copy of the file, else the one
// installed with the program (share/housingfund next to bin), else the one built in.

#include <string>

namespace fund::reports {

struct ContractTemplate {
    std::string title;    // centred lines at the top
    std::string preamble; // the text before the client's data
    std::string terms;    // the text after it
};

// `fileName` is "contract.txt" or "new-contract.txt".
ContractTemplate LoadContractTemplate(const std::string& fileName);

// `text` with the template's fields ({фамилия}) written as report fields ({BAS:NOM|@s20});
// a field it does not know, or a new building's field where `withVariant` is false, is
// shown as "(name?)", so the mistake shows on the page.
std::string ReportFields(const std::string& text, bool withVariant);

// Splits a template's text at its "---" lines; paragraphs (blank lines) are kept, the
// line breaks inside a paragraph become blanks.
ContractTemplate ParseContractTemplate(const std::string& text);

} // namespace fund::reports
