/*
 * Describes the credit form, which edits the single amount field of a Kredit record, and runs it
 * on the caller's state. The credit list uses the same declaration to start the form, so a change
 * here shows in both.
 */
#include "reference/UpdateKredit.h"

#include "platform/i18n/Tr.h"
#include "platform/ui/KeyCode.h"
#include "store/ThreadState.h"

namespace fund::reference {

engines::FormWindowDeclaration UpdateKreditDeclaration() {
    engines::FormWindowDeclaration declaration;
    declaration.definition.file = store::FileId::Kredit;
    declaration.definition.procedure = store::Procedure::UpdateKredit;
    declaration.definition.insertTitle = "Добавить запись";
    declaration.definition.changeTitle = "Изменить запись";
    declaration.definition.confirmsDelete = false;
    // The question is put together when asked, from the record then in the buffer; an amount of
    // 500000 gives its number between the wording and the question mark.
    declaration.definition.deleteQuestion = [](store::ThreadState& s) {
        return "Удалить кредит " + s.KRE.KREDIT.value().toString() + "?";
    };
    declaration.definition.dittoKey = ui::KeyCode::CtrlBackquote;
    // The form's only field is also its only ditto field.
    declaration.definition.dittoFields = {store::Kredit::KREDIT_FIELD};
    declaration.label = QStringLiteral("UpdateKredit");
    declaration.caption = fund::i18n::Tr::tr("Update the Kredit File");
    declaration.tabCaption = QString();
    declaration.fields = {{store::Kredit::KREDIT_FIELD, QStringLiteral("KRE:KREDIT:PROMPT"),
                           QStringLiteral("Кредит:"), QStringLiteral("KRE:KREDIT"), "@n_12"}};
    declaration.okText = QStringLiteral("Ввод");
    declaration.cancelText = QStringLiteral("Отмена");
    declaration.size = QSize(160, 70);
    return declaration;
}

int UpdateKredit(store::ThreadState& state, QWidget* parent) {
    return engines::FormDialog::run(state, UpdateKreditDeclaration(), parent);
}

} // namespace fund::reference
