/*
 * Builds the field table and the file declaration of each record struct, along with a few record
 * helpers. A declaration is made on first use from the struct's bindings and its list of keys, and
 * later calls return the same object. Order carries meaning in both lists: the place of a binding
 * is the field number that key parts and the _FIELD constants use, and the place of a key is its
 * _KEY constant. Moving an entry therefore means checking the literal key parts here and the
 * constants in the header.
 */
#include "store/Records.h"

namespace fund::store {
namespace {

// The label of a member is its name.
#define FUND_FIELD(Rec, Name) field<&Rec::Name>(#Name)

// A unique key is also made the primary one, so a file should pass unique for one key at most.
// Base, Podbor, Zhurnal and Cepochka have such a key; the other files have none and accept
// duplicates in their keys.
driver::KeyDeclaration key(const char* label, std::vector<driver::KeyPart> parts, bool unique = false) {
    driver::KeyDeclaration k;
    k.label = label;
    k.parts = std::move(parts);
    k.unique = unique;
    k.primary = unique;
    return k;
}

// Fields are taken from Rec's bindings, so the numbers in the key parts must count positions in
// that same table.
template <class Rec>
driver::FileDeclaration makeDeclaration(const char* label, const char* prefix, const char* diskName,
                                        std::vector<driver::KeyDeclaration> keys) {
    driver::FileDeclaration declaration;
    declaration.label = label;
    declaration.prefix = prefix;
    declaration.diskName = diskName;
    declaration.fields = fieldDeclarations<Rec>();
    declaration.keys = std::move(keys);
    return declaration;
}

// Finds a field's position by label, which keeps a key correct when fields are moved. In Base, NUM
// gives 0 and KREDIT gives 13. The result is -1 for an unknown label, which is no valid key part,
// so the label must match a binding exactly.
int f(const std::vector<driver::FieldDeclaration>& fields, const char* label) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].label == label) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

const std::vector<FieldBinding<Base>>& Base::bindings() {
    // Follows the member order of the struct. Base has no _FIELD constants; its keys and the flag
    // rewrite in the pair deletion look fields up by label.
    static const std::vector<FieldBinding<Base>> b = {
        FUND_FIELD(Base, NUM),      FUND_FIELD(Base, DATA),       FUND_FIELD(Base, NUMK),
        FUND_FIELD(Base, NOM),      FUND_FIELD(Base, PRENOM),     FUND_FIELD(Base, PAPA),
        FUND_FIELD(Base, PLOB),     FUND_FIELD(Base, CENAM2),     FUND_FIELD(Base, SUM),
        FUND_FIELD(Base, KOLKOM),   FUND_FIELD(Base, ETAG),       FUND_FIELD(Base, REGION),
        FUND_FIELD(Base, SUM1),     FUND_FIELD(Base, KREDIT),     FUND_FIELD(Base, SKREDIT),
        FUND_FIELD(Base, PASE),     FUND_FIELD(Base, D_PASE),     FUND_FIELD(Base, VYDAN),
        FUND_FIELD(Base, PROPISKA), FUND_FIELD(Base, D_PROPISKA), FUND_FIELD(Base, SOCIAL),
        FUND_FIELD(Base, SDKOLKOM), FUND_FIELD(Base, SDETAG),     FUND_FIELD(Base, SDREGION),
        FUND_FIELD(Base, SDCENAM2), FUND_FIELD(Base, SDSUM),      FUND_FIELD(Base, SDPLOB),
        FUND_FIELD(Base, IND),      FUND_FIELD(Base, SDIND),      FUND_FIELD(Base, NOW),
        FUND_FIELD(Base, SD),
    };
    return b;
}

std::string Base::numberAndName() const {
    std::string out = "№ " + NUM.value().toString() + " " + NOM.utf8();
    // An empty part is skipped together with its space: number 5 with NOM Иванов, no PRENOM and
    // PAPA Иванович gives "№ 5 Иванов Иванович".
    for (const std::string& part : {PRENOM.utf8(), PAPA.utf8()}) {
        if (!part.empty()) {
            out += ' ' + part;
        }
    }
    return out;
}

const driver::FileDeclaration& Base::declaration() {
    // The lambda lets the field list be built once for all the label lookups. The language runs a
    // static initializer once, even when several threads arrive together.
    static const driver::FileDeclaration s = [] {
        const auto fields = fieldDeclarations<Base>();
        // The keys must stay in the order of NUM_KEY = 0 to PODBOR_KEY = 5. PODBOR_KEY compares
        // KREDIT, then SKREDIT, DATA and SOCIAL, and last SD, where true asks for descending
        // order.
        return makeDeclaration<Base>(
            "Base", "BAS", "BASE",
            {key("NUM_KEY", {{f(fields, "NUM")}}, true), key("NOM_KEY", {{f(fields, "NOM")}}),
             key("KRE_KEY", {{f(fields, "KREDIT")}}), key("SKR_KEY", {{f(fields, "SKREDIT")}}),
             key("DAT_KEY", {{f(fields, "DATA")}}),
             key("PODBOR_KEY", {{f(fields, "KREDIT")},
                                {f(fields, "SKREDIT")},
                                {f(fields, "DATA")},
                                {f(fields, "SOCIAL")},
                                {f(fields, "SD"), true}})});
    }();
    return s;
}

const std::vector<FieldBinding<Variant>>& Variant::bindings() {
    static const std::vector<FieldBinding<Variant>> b = {
        FUND_FIELD(Variant, NUM), FUND_FIELD(Variant, NASVANIE), FUND_FIELD(Variant, ADRES),
        FUND_FIELD(Variant, CENAM2)};
    return b;
}

const driver::FileDeclaration& Variant::declaration() {
    // Part 0 is NUM. The key is not unique, so one client can have several variants.
    static const driver::FileDeclaration s =
        makeDeclaration<Variant>("Variant", "VAR", "VARIANT", {key("NUM_KEY", {{0}})});
    return s;
}

// Returns the address of the member itself, so writing through it changes this record buffer. For
// 3 rooms the index is 2, which is K3; 0 and 6 give nullptr, which the caller must test for.
Byte* Novoe::built(int rooms) {
    Byte* counts[] = {&K1, &K2, &K3, &K4, &K5};
    return rooms >= 1 && rooms <= 5 ? counts[rooms - 1] : nullptr;
}

Byte* Novoe::remaining(int rooms) {
    // Same mapping as in built, over the second set of counts: 1 room gives KO1 and 5 rooms give
    // KO5.
    Byte* counts[] = {&KO1, &KO2, &KO3, &KO4, &KO5};
    return rooms >= 1 && rooms <= 5 ? counts[rooms - 1] : nullptr;
}

const Byte* Novoe::remaining(int rooms) const {
    // Dropping const is harmless to the record because the other overload only takes addresses,
    // and the result is const again.
    return const_cast<Novoe*>(this)->remaining(rooms);
}

const std::vector<FieldBinding<Novoe>>& Novoe::bindings() {
    // Each run of five counts must stay unbroken, because the header fixes only its start. K1 is
    // field 5 and KO1 is field 10, so the counts for 3 rooms are fields 7 and 12.
    static const std::vector<FieldBinding<Novoe>> b = {
        FUND_FIELD(Novoe, NASVANIE), FUND_FIELD(Novoe, ADRES), FUND_FIELD(Novoe, REGION),
        FUND_FIELD(Novoe, CENAM2),   FUND_FIELD(Novoe, ETAG),  FUND_FIELD(Novoe, K1),
        FUND_FIELD(Novoe, K2),       FUND_FIELD(Novoe, K3),    FUND_FIELD(Novoe, K4),
        FUND_FIELD(Novoe, K5),       FUND_FIELD(Novoe, KO1),   FUND_FIELD(Novoe, KO2),
        FUND_FIELD(Novoe, KO3),      FUND_FIELD(Novoe, KO4),   FUND_FIELD(Novoe, KO5)};
    return b;
}

const driver::FileDeclaration& Novoe::declaration() {
    // Parts 0 and 4 are NASVANIE and ETAG, so the floors of one building sort together in
    // ascending order.
    static const driver::FileDeclaration s =
        makeDeclaration<Novoe>("Novoe", "NOV", "NOVOE", {key("NAS_KEY", {{0}, {4}})});
    return s;
}

const std::vector<FieldBinding<Region>>& Region::bindings() {
    static const std::vector<FieldBinding<Region>> b = {FUND_FIELD(Region, REGION)};
    return b;
}

const driver::FileDeclaration& Region::declaration() {
    // The only field is also the only key, which gives the names in sorted order.
    static const driver::FileDeclaration s =
        makeDeclaration<Region>("Region", "REG", "REGION", {key("REG_KEY", {{0}})});
    return s;
}

const std::vector<FieldBinding<Kredit>>& Kredit::bindings() {
    static const std::vector<FieldBinding<Kredit>> b = {FUND_FIELD(Kredit, KREDIT)};
    return b;
}

const driver::FileDeclaration& Kredit::declaration() {
    // Base has a KREDIT field as well; the prefixes KRE and BAS keep the two apart where fields
    // are bound by name.
    static const driver::FileDeclaration s =
        makeDeclaration<Kredit>("Kredit", "KRE", "KREDIT", {key("KRE_KEY", {{0}})});
    return s;
}

const std::vector<FieldBinding<Podbor>>& Podbor::bindings() {
    // N, NUM1 and NUM2 must stay first, as N_FIELD, NUM1_FIELD and NUM2_FIELD are 0, 1 and 2.
    // After them each value of side 1 is followed directly by that of side 2.
    static const std::vector<FieldBinding<Podbor>> b = {
        FUND_FIELD(Podbor, N),         FUND_FIELD(Podbor, NUM1),      FUND_FIELD(Podbor, NUM2),
        FUND_FIELD(Podbor, DATA1),     FUND_FIELD(Podbor, DATA2),     FUND_FIELD(Podbor, NUMK1),
        FUND_FIELD(Podbor, NUMK2),     FUND_FIELD(Podbor, NOM1),      FUND_FIELD(Podbor, NOM2),
        FUND_FIELD(Podbor, PRENOM1),   FUND_FIELD(Podbor, PRENOM2),   FUND_FIELD(Podbor, PAPA1),
        FUND_FIELD(Podbor, PAPA2),     FUND_FIELD(Podbor, PLOB1),     FUND_FIELD(Podbor, PLOB2),
        FUND_FIELD(Podbor, CENAM21),   FUND_FIELD(Podbor, CENAM22),   FUND_FIELD(Podbor, KOLKOM1),
        FUND_FIELD(Podbor, KOLKOM2),   FUND_FIELD(Podbor, ETAG1),     FUND_FIELD(Podbor, ETAG2),
        FUND_FIELD(Podbor, REGION1),   FUND_FIELD(Podbor, REGION2),   FUND_FIELD(Podbor, SDKOLKOM1),
        FUND_FIELD(Podbor, SDKOLKOM2), FUND_FIELD(Podbor, SDETAG1),   FUND_FIELD(Podbor, SDETAG2),
        FUND_FIELD(Podbor, SDREGION1), FUND_FIELD(Podbor, SDREGION2), FUND_FIELD(Podbor, SDCENAM21),
        FUND_FIELD(Podbor, SDCENAM22), FUND_FIELD(Podbor, SDSUM1),    FUND_FIELD(Podbor, SDSUM2),
        FUND_FIELD(Podbor, SDPLOB1),   FUND_FIELD(Podbor, SDPLOB2)};
    return b;
}

const driver::FileDeclaration& Podbor::declaration() {
    // Only N is a key. Finding the pairs of a client by NUM1 or NUM2 therefore takes a pass over
    // the file, as the pair deletion does.
    static const driver::FileDeclaration s =
        makeDeclaration<Podbor>("Podbor", "POD", "PODBOR", {key("N_KEY", {{0}}, true)});
    return s;
}

const std::vector<FieldBinding<Zhurnal>>& Zhurnal::bindings() {
    static const std::vector<FieldBinding<Zhurnal>> b = {
        FUND_FIELD(Zhurnal, NOMER),    FUND_FIELD(Zhurnal, DATA),     FUND_FIELD(Zhurnal, VREMYA),
        FUND_FIELD(Zhurnal, HOST),     FUND_FIELD(Zhurnal, OPERATOR), FUND_FIELD(Zhurnal, ACTOR),
        FUND_FIELD(Zhurnal, FILE),     FUND_FIELD(Zhurnal, ACTION),   FUND_FIELD(Zhurnal, RECNO),
        FUND_FIELD(Zhurnal, NUM),      FUND_FIELD(Zhurnal, NUM2),     FUND_FIELD(Zhurnal, N),
        FUND_FIELD(Zhurnal, NASVANIE), FUND_FIELD(Zhurnal, ETAG),     FUND_FIELD(Zhurnal, POLYA),
        FUND_FIELD(Zhurnal, POZ1),     FUND_FIELD(Zhurnal, POZ2),     FUND_FIELD(Zhurnal, IZMEN),
        FUND_FIELD(Zhurnal, HASH)};
    return b;
}

const driver::FileDeclaration& Zhurnal::declaration() {
    static const driver::FileDeclaration s = [] {
        const auto fields = fieldDeclarations<Zhurnal>();
        // With entries 1, 2 and 3 for clients 5, 7 and 5, NOMER_KEY lists 3, 2, 1, while NUM_KEY
        // lists 3 and 1 under client 5 and then 2 under client 7.
        return makeDeclaration<Zhurnal>("Zhurnal", "ZHU", "ZHURNAL",
                                        // newest first, as the log is read
                                        {key("NOMER_KEY", {{f(fields, "NOMER"), true}}, true),
                                         key("NUM_KEY", {{f(fields, "NUM")}, {f(fields, "NOMER"), true}})});
    }();
    return s;
}

const std::vector<FieldBinding<Cepochka>>& Cepochka::bindings() {
    // N and STEP must stay at positions 0 and 1, which the key names by number.
    static const std::vector<FieldBinding<Cepochka>> b = {
        FUND_FIELD(Cepochka, N),        FUND_FIELD(Cepochka, STEP),     FUND_FIELD(Cepochka, RING),
        FUND_FIELD(Cepochka, NUM),      FUND_FIELD(Cepochka, NOM),      FUND_FIELD(Cepochka, FROMNUM),
        FUND_FIELD(Cepochka, NASVANIE), FUND_FIELD(Cepochka, ADRES),    FUND_FIELD(Cepochka, NOW),
        FUND_FIELD(Cepochka, KOLKOM),   FUND_FIELD(Cepochka, ETAG),     FUND_FIELD(Cepochka, REGION),
        FUND_FIELD(Cepochka, TONUM),    FUND_FIELD(Cepochka, SD),       FUND_FIELD(Cepochka, SDKOLKOM),
        FUND_FIELD(Cepochka, SDETAG),   FUND_FIELD(Cepochka, SDREGION), FUND_FIELD(Cepochka, RINGS),
        FUND_FIELD(Cepochka, MOVES),    FUND_FIELD(Cepochka, UNLIMITED), FUND_FIELD(Cepochka, DATA)};
    return b;
}

// The key sorts links by N and then by STEP, such as (1, 1), (1, 2), (2, 1), and being unique it
// allows one link for each place.
const driver::FileDeclaration& Cepochka::declaration() {
    // the plan's record 0 (chain 0, step 0) has no entry in the key, so lists skip it
    static const driver::FileDeclaration s =
        makeDeclaration<Cepochka>("Cepochka", "CEP", "CEPOCHKA", {key("N_KEY", {{0}, {1}}, true)});
    return s;
}

#undef FUND_FIELD

} // namespace fund::store
