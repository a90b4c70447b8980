#include "results/UpdatePodbor.h"

#include "engines/FormEngine.h"
#include "platform/ui/KeyCode.h"
#include "results/DeletePair.h"
#include "shell/Messages.h"
#include "store/ThreadState.h"

#include <array>

namespace fund::results {
namespace {

// "NUM1" -> "num 1:", "CENAM21" -> "cenam 21:": the label in lower case, its number set off.
QString promptOf(const std::string& label) {
    std::size_t digits = label.size();
    while (digits > 0 && label[digits - 1] >= '0' && label[digits - 1] <= '9') {
        --digits;
    }
    QString prompt = QString::fromStdString(label.substr(0, digits)).toLower();
    if (digits < label.size()) {
        prompt += QLatin1Char(' ') + QString::fromStdString(label.substr(digits));
    }
    return prompt + QLatin1Char(':');
}

// The pictures of the pair's fields, in field order.
constexpr std::array<const char*, 35> pictures = {
    "@n4",  "@n4",  "@n4",   "@d6.",  "@d6.",   "@s10",   "@s10",   "@s20",  "@s20",
    "@s20", "@s20", "@s20",  "@s20",  "@n6.2b", "@n6.2b", "@n_5b",  "@n_5b", "@n1",
    "@n1",  "@n2",  "@n2",   "@s20",  "@s20",   "@n1",    "@n1",    "@n2",   "@n2",
    "@s20", "@s20", "@n_5b", "@n_5b", "@n_6b",  "@n_6b",  "@n6.2b", "@n6.2b"};

constexpr int fieldsPerTab = 10;

} // namespace

engines::FormWindowDeclaration UpdatePodborDeclaration() {
    engines::FormWindowDeclaration declaration;
    declaration.definition.file = store::FileId::Podbor;
    declaration.definition.procedure = store::Procedure::UpdatePodbor;
    declaration.definition.confirmsDelete = false;
    declaration.definition.dittoKey = ui::KeyCode::CtrlApostrophe;
    declaration.definition.deleteRecord = DeletePair;
    declaration.label = QStringLiteral("UpdatePodbor");
    declaration.caption = QStringLiteral("Update the Podbor File");
    declaration.tabs = {{QStringLiteral("TAB:1"), QStringLiteral("General")},
                        {QStringLiteral("TAB:2"), QStringLiteral("General (cont.)")},
                        {QStringLiteral("TAB:3"), QStringLiteral("General (cont. 2 )")},
                        {QStringLiteral("TAB:4"), QStringLiteral("General (cont. 3 )")}};
    const auto& fields = store::Podbor::declaration().fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int field = static_cast<int>(i);
        const QString name = QStringLiteral("POD:") + QString::fromStdString(fields[i].label);
        engines::FormFieldDeclaration f;
        f.field = field;
        f.promptLabel = name + QStringLiteral(":PROMPT");
        f.prompt = promptOf(fields[i].label);
        f.entryLabel = name;
        f.picture = pictures.at(i);
        f.tab = field / fieldsPerTab;
        declaration.fields.push_back(std::move(f));
        declaration.definition.dittoFields.push_back(field);
    }
    declaration.okText = QStringLiteral("OK");
    declaration.cancelText = QStringLiteral("Cancel");
    declaration.helpText = QStringLiteral("Help");
    declaration.size = QSize(200, 200);
    // The field window shows only behind the refusal: pairs come from the matching run.
    declaration.opened = [](engines::FormDialog& form) {
        const int request = form.engine().formState().receivedRequest;
        store::ThreadState& state = form.threadState();
        if (request == store::InsertRecord) {
            shell::ShowWarning(state.error(), 19);
        } else if (request == store::ChangeRecord) {
            shell::ShowWarning(state.error(), 20);
        }
        form.engine().cancelPressed();
    };
    return declaration;
}

int UpdatePodbor(store::ThreadState& state, QWidget* parent) {
    return engines::FormDialog::run(state, UpdatePodborDeclaration(), parent);
}

} // namespace fund::results
