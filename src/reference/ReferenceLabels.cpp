/*
 * Builds the button row that lists with Russian captions share, pairing each button's role with
 * its control label and caption, so such lists stay alike.
 */
#include "reference/ReferenceLabels.h"

namespace fund::reference::labels {

std::vector<engines::ListButtonDeclaration> russianListButtons() {
    using engines::ListButton;
    return {
        {ListButton::Select, select(), QStringLiteral("&Выбрать")},
        {ListButton::Insert, insert(), QStringLiteral("&Добавить")},
        {ListButton::Change, change(), QStringLiteral("&Изменить")},
        {ListButton::Delete, remove(), QStringLiteral("&Удалить")},
        {ListButton::Close, close(), QStringLiteral("Закрыть")},
    };
}

} // namespace fund::reference::labels
