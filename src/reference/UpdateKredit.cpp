#include "reference/UpdateKredit.h"

#include "platform/ui/KeyCode.h"
#include "store/ThreadState.h"

namespace fund::reference {

engines::FormWindowSpec UpdateKreditSpec() {
    engines::FormWindowSpec spec;
    spec.definition.file = store::FileId::Kredit;
    spec.definition.procedure = store::Procedure::UpdateKredit;
    spec.definition.insertTitle = "Добавить запись";
    spec.definition.changeTitle = "Изменить запись";
    spec.definition.confirmsDelete = false;
    spec.definition.dittoKey = ui::KeyCode::CtrlBackquote;
    spec.definition.dittoFields = {0};
    spec.label = QStringLiteral("UpdateKredit");
    spec.caption = QStringLiteral("Update the Kredit File");
    spec.tabCaption = QString();
    spec.fields = {{0, QStringLiteral("KRE:KREDIT:PROMPT"), QStringLiteral("Кредит:"),
                    QStringLiteral("KRE:KREDIT"), "@n_12"}};
    spec.okText = QStringLiteral("Ввод");
    spec.cancelText = QStringLiteral("Отмена");
    spec.size = QSize(160, 70);
    return spec;
}

int UpdateKredit(store::ThreadState& state, QWidget* parent) {
    return engines::FormDialog::run(state, UpdateKreditSpec(), parent);
}

} // namespace fund::reference
