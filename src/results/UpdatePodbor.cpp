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

engines::FormWindowSpec UpdatePodborSpec() {
    engines::FormWindowSpec spec;
    spec.definition.file = store::FileId::Podbor;
    spec.definition.procedure = store::Procedure::UpdatePodbor;
    spec.definition.confirmsDelete = false;
    spec.definition.dittoKey = ui::KeyCode::CtrlApostrophe;
    spec.definition.deleteRecord = DeletePair;
    spec.label = QStringLiteral("UpdatePodbor");
    spec.caption = QStringLiteral("Update the Podbor File");
    spec.tabs = {{QStringLiteral("TAB:1"), QStringLiteral("General")},
                 {QStringLiteral("TAB:2"), QStringLiteral("General (cont.)")},
                 {QStringLiteral("TAB:3"), QStringLiteral("General (cont. 2 )")},
                 {QStringLiteral("TAB:4"), QStringLiteral("General (cont. 3 )")}};
    const auto& fields = store::Podbor::spec().fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int field = static_cast<int>(i);
        const QString name = QStringLiteral("POD:") + QString::fromStdString(fields[i].label);
        engines::FormFieldSpec f;
        f.field = field;
        f.promptLabel = name + QStringLiteral(":PROMPT");
        f.prompt = promptOf(fields[i].label);
        f.entryLabel = name;
        f.picture = pictures.at(i);
        f.tab = field / fieldsPerTab;
        spec.fields.push_back(std::move(f));
        spec.definition.dittoFields.push_back(field);
    }
    spec.okText = QStringLiteral("OK");
    spec.cancelText = QStringLiteral("Cancel");
    spec.helpText = QStringLiteral("Help");
    spec.size = QSize(200, 200);
    // The field window shows only behind the refusal: pairs come from the matching run.
    spec.opened = [](engines::FormDialog& form) {
        const int request = form.engine().formState().receivedRequest;
        store::ThreadState& state = form.threadState();
        if (request == store::InsertRecord) {
            shell::ShowWarning(state.error(), 19);
        } else if (request == store::ChangeRecord) {
            shell::ShowWarning(state.error(), 20);
        }
        form.engine().cancelPressed();
    };
    return spec;
}

int UpdatePodbor(store::ThreadState& state, QWidget* parent) {
    return engines::FormDialog::run(state, UpdatePodborSpec(), parent);
}

} // namespace fund::results
