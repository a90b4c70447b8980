#include "queue/UpdateBase.h"

#include "platform/driver/File.h"
#include "platform/i18n/Tr.h"
#include "platform/ui/KeyCode.h"
#include "queue/ClientDeleteQuestion.h"
#include "queue/NumberNewClient.h"
#include "reference/BrowseRegion.h"
#include "store/ThreadState.h"

#include <memory>

namespace fund::queue {
namespace {

using engines::FormFieldDeclaration;
using engines::FormFieldKind;
using numbers::Decimal;
using District = text::FixedString<20> store::Base::*;

constexpr int MainTab = 0;
constexpr int WantedTab = 1;
constexpr int HandedOverTab = 2;

int fieldOf(const char* label) {
    return store::Base::declaration().fieldIndex(label);
}

const Decimal* decimalOf(const picture::Value& value) {
    return std::get_if<Decimal>(&value);
}

Decimal totalFor(const store::Base& client, const Decimal& pricePerMetre) {
    return (client.PLOB.value() * pricePerMetre).rescaled(0);
}

// 0 for no area: a handed-over apartment without an area has no price per square metre.
Decimal handedOverPriceFor(const store::Base& client, const Decimal& total) {
    return Decimal::divide(total, client.SDPLOB.value(), 0).value_or(Decimal());
}

std::string refusal(const char* field, const Decimal& value, int digits) {
    return "Значение \"" + std::string(field) + "\" " + value.toString() + " длиннее " +
           std::to_string(digits) + " цифр и не может быть сохранено. Исправьте введенные данные.";
}

// Area times the price may need more digits than the total holds: the price is refused.
std::string checkPrice(store::ThreadState& state, const picture::Value& value) {
    const Decimal* price = decimalOf(value);
    if (price == nullptr) {
        return {};
    }
    const Decimal total = totalFor(state.BAS, *price);
    return total.fits(decltype(state.BAS.SUM)::digits, 0)
               ? std::string()
               : refusal("Общая стоимость", total, decltype(state.BAS.SUM)::digits);
}

std::string checkHandedOverTotal(store::ThreadState& state, const picture::Value& value) {
    const Decimal* total = decimalOf(value);
    if (total == nullptr) {
        return {};
    }
    const Decimal price = handedOverPriceFor(state.BAS, *total);
    return price.fits(decltype(state.BAS.SDCENAM2)::digits, 0)
               ? std::string()
               : refusal("Стоимость м.кв.", price, decltype(state.BAS.SDCENAM2)::digits);
}

// Matching and booking know apartments of 1 to 5 rooms; 0 leaves the wish open.
std::string checkRooms(store::ThreadState&, const picture::Value& value) {
    const Decimal* rooms = decimalOf(value);
    return rooms == nullptr || *rooms <= Decimal(5)
               ? std::string()
               : "Количество комнат " + rooms->toString() + " больше 5: квартиры бывают от 1 до 5 комнат.";
}

std::string checkFlag(store::ThreadState&, const picture::Value& value) {
    const Decimal* flag = decimalOf(value);
    return flag == nullptr || *flag == Decimal(0) || *flag == Decimal(1)
               ? std::string()
               : "Признак может быть только 0 или 1, а не " + flag->toString() + ".";
}

FormFieldDeclaration checked(FormFieldDeclaration f,
                             std::string (*check)(store::ThreadState&, const picture::Value&)) {
    f.check = check;
    return f;
}

void computeTotal(store::ThreadState& state) {
    // checkPrice has made sure that it fits
    (void)state.BAS.SUM.assign(totalFor(state.BAS, state.BAS.CENAM2.value()));
}

void computeFirstPayment(store::ThreadState& state) {
    (void)state.BAS.SUM1.assign(state.BAS.SUM.value() - state.BAS.KREDIT.value());
}

void computeHandedOverPrice(store::ThreadState& state) {
    (void)state.BAS.SDCENAM2.assign(handedOverPriceFor(state.BAS, state.BAS.SDSUM.value()));
}

void markHandedOver(store::ThreadState& state) {
    const store::Base& b = state.BAS;
    state.BAS.SD = b.SDKOLKOM != 0 && b.SDETAG != 0 && !b.SDREGION.isBlank() ? 1 : 0;
}

// A district the district file does not know (a blank one included) is picked from the
// district list; a cancelled pick leaves the field as it was.
void lookUpDistrict(store::ThreadState& state, QWidget* form, District district) {
    driver::File& regions = state.file(store::FileId::Region);
    state.REG.REGION = state.BAS.*district;
    regions.get(store::Region::REG_KEY);
    if (state.error().ok()) {
        return;
    }
    state.REG.REGION = state.BAS.*district; // the list opens at the nearest district
    if (reference::SelectRegion(state, form) == store::RequestCompleted) {
        state.BAS.*district = state.REG.REGION;
    }
}

FormFieldDeclaration entry(int tab, const char* label, const char* prompt, std::string picture) {
    FormFieldDeclaration f;
    f.field = fieldOf(label);
    f.entryLabel = QStringLiteral("BAS:") + QString::fromUtf8(label);
    f.promptLabel = f.entryLabel + QStringLiteral(":PROMPT");
    f.prompt = fund::i18n::Tr::tr(prompt); // the Russian prompts have no entry and stay as they are
    f.picture = std::move(picture);
    f.tab = tab;
    return f;
}

FormFieldDeclaration display(int tab, const char* label, const char* prompt, std::string picture,
                             bool emphasized) {
    FormFieldDeclaration f = entry(tab, label, prompt, std::move(picture));
    f.kind = FormFieldKind::Display;
    f.emphasized = emphasized;
    return f;
}

std::vector<FormFieldDeclaration> fields() {
    std::vector<FormFieldDeclaration> out{
        entry(MainTab, "NUM", "№:", "@n4"),
        entry(MainTab, "NUMK", "№ контракта:", "@s10"),
        entry(MainTab, "DATA", "Дата контракта:", "@d6."),
        entry(MainTab, "NOM", "Фамилия:", "@s20"),
        entry(MainTab, "PRENOM", "Имя:", "@s20"),
        entry(MainTab, "PAPA", "Отчество:", "@s20"),
        checked(entry(MainTab, "SDIND", FUND_TRANSLATE_NOOP("Fund", "sdind:"), "@n1"), checkFlag),
        checked(entry(MainTab, "IND", FUND_TRANSLATE_NOOP("Fund", "ind:"), "@n1"), checkFlag),
        entry(MainTab, "PASE", "№ паспорта:", "@s15"),
        entry(MainTab, "D_PASE", "Дата выдачи:", "@d6."),
        entry(MainTab, "VYDAN", "Кем выдан:", "@s70"),
        entry(MainTab, "PROPISKA", "Место прописки:", "@s70"),
        entry(MainTab, "D_PROPISKA", "Дата прописки:", "@d6."),
    };
    FormFieldDeclaration social = entry(MainTab, "SOCIAL", "Социальное положение", "@n1");
    social.kind = FormFieldKind::Option;
    social.options = {{QStringLiteral("BAS:SOCIAL:1"), QStringLiteral("Работн.бюджетной сферы"), 1},
                      {QStringLiteral("BAS:SOCIAL:2"), QStringLiteral("Другие"), 2}};
    out.push_back(std::move(social));

    FormFieldDeclaration newOnly = entry(WantedTab, "NOW", "Только новое жилье", "@n1");
    newOnly.kind = FormFieldKind::CheckBox;
    out.push_back(std::move(newOnly));
    out.push_back(entry(WantedTab, "PLOB", "Общая площадь:", "@n6.2b"));
    FormFieldDeclaration price = entry(WantedTab, "CENAM2", "Стоимость м.кв.:", "@n_5b");
    price.check = checkPrice;
    price.accepted = computeTotal;
    out.push_back(std::move(price));
    out.push_back(display(WantedTab, "SUM", "Общая стоимость:", "@n_7b", true));
    out.push_back(checked(entry(WantedTab, "KOLKOM", "Количество комнат:", "@n1b"), checkRooms));
    out.push_back(entry(WantedTab, "ETAG", "Этаж:", "@n2b"));
    FormFieldDeclaration district = entry(WantedTab, "REGION", "Район:", "@s20");
    district.selected = [](store::ThreadState& state, QWidget* form) {
        lookUpDistrict(state, form, &store::Base::REGION);
    };
    out.push_back(std::move(district));
    FormFieldDeclaration credit = entry(WantedTab, "KREDIT", "Сумма кредита:", "@n_7b");
    credit.accepted = computeFirstPayment;
    out.push_back(std::move(credit));
    out.push_back(entry(WantedTab, "SKREDIT", "Срок кредита (мес):", "@n3b"));
    out.push_back(display(WantedTab, "SUM1", "Сумма первого взноса:", "@n_6b", true));

    out.push_back(entry(HandedOverTab, "SDPLOB", "Общая площадь:", "@n6.2b"));
    FormFieldDeclaration handedOverTotal = entry(HandedOverTab, "SDSUM", "Общая стоимость:", "@n_7b");
    handedOverTotal.check = checkHandedOverTotal;
    handedOverTotal.accepted = computeHandedOverPrice;
    out.push_back(std::move(handedOverTotal));
    out.push_back(display(HandedOverTab, "SDCENAM2", "Стоимость м.кв.:", "@n_5b", true));
    out.push_back(checked(entry(HandedOverTab, "SDKOLKOM", "Количество комнат:", "@n1b"), checkRooms));
    out.push_back(entry(HandedOverTab, "SDETAG", "Этаж:", "@n2b"));
    FormFieldDeclaration handedOverDistrict = entry(HandedOverTab, "SDREGION", "Район:", "@s20");
    handedOverDistrict.selected = [](store::ThreadState& state, QWidget* form) {
        lookUpDistrict(state, form, &store::Base::SDREGION);
    };
    out.push_back(std::move(handedOverDistrict));
    out.push_back(display(HandedOverTab, "SD", "", "@n1", false));
    return out;
}

} // namespace

engines::FormWindowDeclaration UpdateBaseDeclaration() {
    engines::FormWindowDeclaration declaration;
    declaration.definition.file = store::FileId::Base;
    declaration.definition.procedure = store::Procedure::UpdateBase;
    declaration.definition.insertTitle = "Добавить запись";
    declaration.definition.changeTitle = "Изменить запись";
    declaration.definition.confirmsDelete = false;
    declaration.definition.deleteQuestion = ClientDeleteQuestion;
    declaration.definition.dittoKey = ui::KeyCode::CtrlBackquote;
    declaration.fields = fields();
    for (const FormFieldDeclaration& f : declaration.fields) {
        if (f.kind == FormFieldKind::Entry) {
            declaration.definition.dittoFields.push_back(f.field);
        }
    }
    // the record the form added when it opened
    auto added = std::make_shared<std::string>();
    declaration.definition.prime = [added](store::ThreadState& state) {
        *added = NumberNewClient(state);
        return !added->empty();
    };
    declaration.definition.saveInsert = [added](store::ThreadState& state) {
        return SaveNewClient(state, *added);
    };
    declaration.definition.removeAdded = [added](store::ThreadState& state) {
        if (!added->empty()) {
            RemoveNewClient(state, *added);
        }
    };
    declaration.okSelected = markHandedOver;
    declaration.definition.settle = markHandedOver;
    declaration.label = QStringLiteral("UpdateBase");
    declaration.caption = fund::i18n::Tr::tr("Update the Base File");
    declaration.tabs = {{QStringLiteral("TAB:1"), QStringLiteral("Главная")},
                        {QStringLiteral("TAB:2"), QStringLiteral("Покупаемое жилье")},
                        {QStringLiteral("TAB:3"), QStringLiteral("Сдаваемое жилье")}};
    declaration.okText = QStringLiteral("Ввод");
    declaration.cancelText = QStringLiteral("Отмена");
    declaration.size = QSize(260, 200);
    return declaration;
}

int UpdateBase(store::ThreadState& state, QWidget* parent) {
    return engines::FormDialog::run(state, UpdateBaseDeclaration(), parent);
}

} // namespace fund::queue
