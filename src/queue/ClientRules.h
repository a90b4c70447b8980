#pragma once

// The client form's rules without its window, so that whatever else stores clients (the
// import from a spreadsheet) checks and computes them exactly as the form does.

#include "platform/numbers/Decimal.h"
#include "platform/picture/Picture.h"

#include <span>
#include <string>
#include <string_view>

namespace fund::store {
struct Base;
}

namespace fund::queue {

// One field of the form: its label in the record, its prompt and its picture.
struct ClientField {
    const char* label;
    const char* prompt;
    const char* picture;
};

// Every field of the client form, in control order.
std::span<const ClientField> clientFormFields();
// The form's field of that label; nullptr when the form has none.
const ClientField* clientField(std::string_view label);

// Area times the price must fit the total's seven digits: empty, or why the price is refused.
std::string checkPrice(const store::Base& client, const picture::Value& price);
// The handed-over total over its area must fit the price per metre's five digits.
std::string checkHandedOverTotal(const store::Base& client, const picture::Value& total);

// Matching and booking know apartments of 1 to 5 rooms; 0 leaves the wish open.
std::string checkRooms(const picture::Value& rooms);
// A pair flag is 0 or 1.
std::string checkFlag(const picture::Value& flag);

// The values the form computes, each from the fields it names.
void computeTotal(store::Base& client);           // SUM := PLOB * CENAM2
void computeFirstPayment(store::Base& client);    // SUM1 := SUM - KREDIT
void computeHandedOverPrice(store::Base& client); // SDCENAM2 := SDSUM / SDPLOB (0 without area)
void markHandedOver(store::Base& client);         // SD := rooms, floor and district handed over
// All four, in the order the form's save computes them.
void computeClient(store::Base& client);

} // namespace fund::queue
