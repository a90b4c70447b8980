#pragma once

// The six record layouts of the data files. Each struct is the file's record buffer;
// members keep the field labels, in record order.

#include "store/RecordBinding.h"

#include <cstdint>
#include <string>

namespace fund::store {

using dates::Date;
using numbers::DecimalField;
using text::FixedString;
using Byte = std::uint8_t;

// One client of the queue.
struct Base final : BoundRecord<Base> {
    DecimalField<5, 0> NUM;
    Date DATA;
    FixedString<10> NUMK;
    FixedString<20> NOM;
    FixedString<20> PRENOM;
    FixedString<20> PAPA;
    DecimalField<5, 2> PLOB;
    DecimalField<5, 0> CENAM2;
    DecimalField<7, 0> SUM;
    Byte KOLKOM = 0;
    Byte ETAG = 0;
    FixedString<20> REGION;
    DecimalField<7, 0> SUM1;
    DecimalField<7, 0> KREDIT;
    DecimalField<3, 0> SKREDIT;
    FixedString<15> PASE;
    Date D_PASE;
    FixedString<70> VYDAN;
    FixedString<70> PROPISKA;
    Date D_PROPISKA;
    Byte SOCIAL = 0;
    Byte SDKOLKOM = 0;
    Byte SDETAG = 0;
    FixedString<20> SDREGION;
    DecimalField<5, 0> SDCENAM2;
    DecimalField<7, 0> SDSUM;
    DecimalField<5, 2> SDPLOB;
    Byte IND = 0;
    Byte SDIND = 0;
    Byte NOW = 0;
    Byte SD = 0;

    // keys, in declaration order
    static constexpr int NUM_KEY = 0;
    static constexpr int NOM_KEY = 1;
    static constexpr int KRE_KEY = 2;
    static constexpr int SKR_KEY = 3;
    static constexpr int DAT_KEY = 4;
    static constexpr int PODBOR_KEY = 5;

    // "№ 5 Иванов Иван Иванович", as the messages name a client.
    std::string numberAndName() const;

    static const std::vector<FieldBinding<Base>>& bindings();
    static const driver::FileDeclaration& declaration();
};

// One new-housing variant offered to a client.
struct Variant final : BoundRecord<Variant> {
    DecimalField<5, 0> NUM;
    FixedString<20> NASVANIE;
    FixedString<20> ADRES;
    DecimalField<5, 0> CENAM2;

    static constexpr int NUM_KEY = 0;
    // field positions, in record order
    static constexpr int NUM_FIELD = 0, NASVANIE_FIELD = 1, ADRES_FIELD = 2, CENAM2_FIELD = 3;

    static const std::vector<FieldBinding<Variant>>& bindings();
    static const driver::FileDeclaration& declaration();
};

// One new-building entry: a building, a floor and its apartment counts by rooms.
struct Novoe final : BoundRecord<Novoe> {
    FixedString<20> NASVANIE;
    FixedString<20> ADRES;
    FixedString<20> REGION;
    DecimalField<5, 0> CENAM2;
    Byte ETAG = 0;
    Byte K1 = 0, K2 = 0, K3 = 0, K4 = 0, K5 = 0;
    Byte KO1 = 0, KO2 = 0, KO3 = 0, KO4 = 0, KO5 = 0;

    static constexpr int NAS_KEY = 0;
    // field positions, in record order; K2..K5 follow K1, KO2..KO5 follow KO1
    static constexpr int NASVANIE_FIELD = 0, ADRES_FIELD = 1, REGION_FIELD = 2, CENAM2_FIELD = 3,
                         ETAG_FIELD = 4, K1_FIELD = 5, KO1_FIELD = 10;

    // Built and free counts for a room count 1..5 (nullptr otherwise).
    Byte* built(int rooms);
    Byte* remaining(int rooms);
    const Byte* remaining(int rooms) const;

    static const std::vector<FieldBinding<Novoe>>& bindings();
    static const driver::FileDeclaration& declaration();
};

// One district name.
struct Region final : BoundRecord<Region> {
    FixedString<20> REGION;

    static constexpr int REG_KEY = 0;
    static constexpr int REGION_FIELD = 0;

    static const std::vector<FieldBinding<Region>>& bindings();
    static const driver::FileDeclaration& declaration();
};

// One credit amount of the fund.
struct Kredit final : BoundRecord<Kredit> {
    DecimalField<13, 0> KREDIT;

    static constexpr int KRE_KEY = 0;
    static constexpr int KREDIT_FIELD = 0;

    static const std::vector<FieldBinding<Kredit>>& bindings();
    static const driver::FileDeclaration& declaration();
};

// One matched pair: client 1 receives the housing client 2 hands over. The two copies
// of each value stand side by side.
struct Podbor final : BoundRecord<Podbor> {
    DecimalField<5, 0> N;
    DecimalField<5, 0> NUM1;
    DecimalField<5, 0> NUM2;
    Date DATA1, DATA2;
    FixedString<10> NUMK1, NUMK2;
    FixedString<20> NOM1, NOM2;
    FixedString<20> PRENOM1, PRENOM2;
    FixedString<20> PAPA1, PAPA2;
    DecimalField<5, 2> PLOB1, PLOB2;
    DecimalField<5, 0> CENAM21, CENAM22;
    Byte KOLKOM1 = 0, KOLKOM2 = 0;
    Byte ETAG1 = 0, ETAG2 = 0;
    FixedString<20> REGION1, REGION2;
    Byte SDKOLKOM1 = 0, SDKOLKOM2 = 0;
    Byte SDETAG1 = 0, SDETAG2 = 0;
    FixedString<20> SDREGION1, SDREGION2;
    DecimalField<5, 0> SDCENAM21, SDCENAM22;
    DecimalField<7, 0> SDSUM1, SDSUM2;
    DecimalField<5, 2> SDPLOB1, SDPLOB2;

    static constexpr int N_KEY = 0;
    static constexpr int N_FIELD = 0, NUM1_FIELD = 1, NUM2_FIELD = 2;

    static const std::vector<FieldBinding<Podbor>>& bindings();
    static const driver::FileDeclaration& declaration();
};

// One entry of the change log: who changed which record how, chained to the entry before
// it by HASH so that an entry edited or removed outside the program is found.
struct Zhurnal final : BoundRecord<Zhurnal> {
    DecimalField<12, 0> NOMER; // 1, 2, 3... in commit order
    Date DATA;                 // local date of the change
    FixedString<12> VREMYA;    // local time, "HH:MM:SS.zzz"
    FixedString<40> HOST;      // workstation
    FixedString<40> OPERATOR;  // desktop user
    FixedString<40> ACTOR;     // the window or run that made the change
    FixedString<10> FILE;      // "Base", "Podbor"...
    FixedString<8> ACTION;     // "add", "rewrite", "delete", "run"
    DecimalField<18, 0> RECNO; // the record's identity in its file
    DecimalField<5, 0> NUM;    // client (first client of a pair)
    DecimalField<5, 0> NUM2;   // second client of a pair
    DecimalField<5, 0> N;      // pair number
    FixedString<20> NASVANIE;  // building
    Byte ETAG = 0;             // floor
    FixedString<200> POLYA;    // the changed fields, " KREDIT SKREDIT "
    DecimalField<7, 0> POZ1;   // client's place in the queue before (0: not in it)
    DecimalField<7, 0> POZ2;   // and after
    FixedString<16000> IZMEN;  // one line per field: label, old, new (tab-separated)
    FixedString<64> HASH;      // SHA-256 over this entry and the previous HASH, hex

    static constexpr int NOMER_KEY = 0; // newest first
    static constexpr int NUM_KEY = 1;   // by client, newest first

    static const std::vector<FieldBinding<Zhurnal>>& bindings();
    static const driver::FileDeclaration& declaration();
};

// One link of the stored plan of moves: a client, what they receive, what they hand over
// and to whom. The record with chain number 0 holds the plan's own figures.
struct Cepochka final : BoundRecord<Cepochka> {
    DecimalField<5, 0> N; // chain or ring, from 1
    Byte STEP = 0;        // place of the link in it, from 1
    Byte RING = 0;        // 1 ring, 0 chain from a new apartment
    DecimalField<5, 0> NUM;
    FixedString<20> NOM;
    DecimalField<5, 0> FROMNUM; // whose apartment NUM receives; 0 a new one
    FixedString<20> NASVANIE;   // building of the new apartment
    FixedString<20> ADRES;
    Byte NOW = 0; // the client's state when planned
    Byte KOLKOM = 0;
    Byte ETAG = 0;
    FixedString<20> REGION;
    DecimalField<5, 0> TONUM; // who receives NUM's apartment; 0 the fund or nobody
    Byte SD = 0;
    Byte SDKOLKOM = 0;
    Byte SDETAG = 0;
    FixedString<20> SDREGION;
    // the plan's figures, in its record 0
    Byte RINGS = 0; // ring limit
    Byte MOVES = 0; // chain limit
    DecimalField<5, 0> UNLIMITED;
    Date DATA;

    static constexpr int N_KEY = 0;

    static const std::vector<FieldBinding<Cepochka>>& bindings();
    static const driver::FileDeclaration& declaration();
};

} // namespace fund::store
