/*
 * Checks client values before they are stored and computes the fields that follow from others. A
 * check takes the value just entered together with the record as it stands, and returns an empty
 * string or the refusal to show. The arithmetic functions then write into the record and ignore
 * whether the result fitted, so the matching check has to come first. Check and computation share
 * one helper, which keeps the figure tested equal to the figure stored.
 */
#include "queue/ClientRules.h"

#include "platform/text/Tr.h"
#include "store/Records.h"

#include <algorithm>

namespace fund::queue {
namespace {

using numbers::Decimal;

// The order is the form's control order, so a new field goes where its control stands. Labels are
// matched by clientField, character for character.
const ClientField fields[] = {
    {"NUM", "№:", "@n4"},
    {"NUMK", "№ контракта:", "@s10"},
    {"DATA", "Дата контракта:", "@d6."},
    {"NOM", "Фамилия:", "@s20"},
    {"PRENOM", "Имя:", "@s20"},
    {"PAPA", "Отчество:", "@s20"},
    {"SDIND", FUND_TRANSLATE_NOOP("Fund", "sdind:"), "@n1"},
    {"IND", FUND_TRANSLATE_NOOP("Fund", "ind:"), "@n1"},
    {"PASE", "№ паспорта:", "@s15"},
    {"D_PASE", "Дата выдачи:", "@d6."},
    {"VYDAN", "Кем выдан:", "@s70"},
    {"PROPISKA", "Место прописки:", "@s70"},
    {"D_PROPISKA", "Дата прописки:", "@d6."},
    {"SOCIAL", "Социальное положение", "@n1"},
    {"NOW", "Только новое жилье", "@n1"},
    {"PLOB", "Общая площадь:", "@n6.2b"},
    {"CENAM2", "Стоимость м.кв.:", "@n_5b"},
    {"SUM", "Общая стоимость:", "@n_7b"},
    {"KOLKOM", "Количество комнат:", "@n1b"},
    {"ETAG", "Этаж:", "@n2b"},
    {"REGION", "Район:", "@s20"},
    {"KREDIT", "Сумма кредита:", "@n_7b"},
    {"SKREDIT", "Срок кредита (мес):", "@n3b"},
    {"SUM1", "Сумма первого взноса:", "@n_6b"},
    {"SDPLOB", "Общая площадь:", "@n6.2b"},
    {"SDSUM", "Общая стоимость:", "@n_7b"},
    {"SDCENAM2", "Стоимость м.кв.:", "@n_5b"},
    {"SDKOLKOM", "Количество комнат:", "@n1b"},
    {"SDETAG", "Этаж:", "@n2b"},
    {"SDREGION", "Район:", "@s20"},
    {"SD", "", "@n1"},
};

// Null when the value holds something other than a number; each check then has nothing to refuse.
const Decimal* decimalOf(const picture::Value& value) {
    return std::get_if<Decimal>(&value);
}

// Rounded to whole units because SUM is tested without decimals: 52.35 square metres at 1001 make
// 52402.35, kept as 52402.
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

} // namespace

std::span<const ClientField> clientFormFields() {
    return fields;
}

// The pointer leads into the static table, so it stays valid and must not be freed.
const ClientField* clientField(std::string_view label) {
    const auto* found = std::find_if(std::begin(fields), std::end(fields),
                                     [label](const ClientField& f) { return f.label == label; });
    return found == std::end(fields) ? nullptr : found;
}

// The area comes from the record, the price from the argument; the record's own CENAM2 is not
// looked at, as it may still hold the former price.
std::string checkPrice(const store::Base& client, const picture::Value& value) {
    const Decimal* price = decimalOf(value);
    if (price == nullptr) {
        return {};
    }
    const Decimal total = totalFor(client, *price);
    // The limit follows the field's type. With seven digits, 100 square metres at 99999 give
    // 9999900 and pass; 101 give 10099899 and are refused.
    return total.fits(decltype(client.SUM)::digits, 0)
               ? std::string()
               : refusal("Общая стоимость", total, decltype(client.SUM)::digits);
}

std::string checkHandedOverTotal(const store::Base& client, const picture::Value& value) {
    const Decimal* total = decimalOf(value);
    if (total == nullptr) {
        return {};
    }
    // A small area can push the price over its limit even when the total fits: 5200000 over 52
    // square metres is 100000, one digit more than the five allowed.
    const Decimal price = handedOverPriceFor(client, *total);
    return price.fits(decltype(client.SDCENAM2)::digits, 0)
               ? std::string()
               : refusal("Стоимость м.кв.", price, decltype(client.SDCENAM2)::digits);
}

std::string checkRooms(const picture::Value& value) {
    const Decimal* rooms = decimalOf(value);
    // The null test comes first, so the refusal branch can dereference the pointer.
    return rooms == nullptr || *rooms <= Decimal(5)
               ? std::string()
               : "Количество комнат " + rooms->toString() + " больше 5: квартиры бывают от 1 до 5 комнат.";
}

std::string checkFlag(const picture::Value& value) {
    const Decimal* flag = decimalOf(value);
    return flag == nullptr || *flag == Decimal(0) || *flag == Decimal(1)
               ? std::string()
               : "Признак может быть только 0 или 1, а не " + flag->toString() + ".";
}

void computeTotal(store::Base& client) {
    // checkPrice has made sure that it fits
    (void)client.SUM.assign(totalFor(client, client.CENAM2.value()));
}

// Works from the SUM already in the record, so computeTotal must have run: 500000 less a credit of
// 300000 leaves 200000.
void computeFirstPayment(store::Base& client) {
    (void)client.SUM1.assign(client.SUM.value() - client.KREDIT.value());
}

void computeHandedOverPrice(store::Base& client) {
    (void)client.SDCENAM2.assign(handedOverPriceFor(client, client.SDSUM.value()));
}

void markHandedOver(store::Base& client) {
    // All three are needed: 2 rooms on floor 3 with a blank district give 0. Area and price play
    // no part.
    client.SD = client.SDKOLKOM != 0 && client.SDETAG != 0 && !client.SDREGION.isBlank() ? 1 : 0;
}

// The total must precede the first payment, which is derived from it; the last two read nothing
// computed here.
void computeClient(store::Base& client) {
    computeTotal(client);
    computeFirstPayment(client);
    computeHandedOverPrice(client);
    markHandedOver(client);
}

} // namespace fund::queue
