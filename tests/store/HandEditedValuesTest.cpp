// Values a hand-edited data file holds that the record layout cannot: the program never
// changes them silently. A write that does not touch such a value leaves it in the file as
// it was and says so, naming the record and the field; a value the operator enters in its
// place is stored.

#include "StoreFixture.h"
#include "store/Guarded.h"
#include "store/OpenFiles.h"

#include <sqlite3.h>

using namespace fund;
using namespace fund::store;
using fund::testing::StoreTest;

namespace {

// Goes to the file through SQLite directly, past the driver, which is how a value that the record
// layout cannot hold gets in.
void sql(const std::filesystem::path& file, const std::string& statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // `error` is still null after a success; sqlite3_free accepts that.
    sqlite3_free(error);
    sqlite3_close(db);
}

std::string stored(const std::filesystem::path& file, const std::string& column) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    std::string out = "<none>";
    if (sqlite3_prepare_v2(db, ("SELECT " + column + " FROM Base WHERE NUM = 1").c_str(), -1, &stmt, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // Copied into the string before the statement is finalized, because SQLite's text pointer
        // is not valid after that.
        out = text ? text : "NULL";
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// `value` is pasted into the UPDATE, so text carries SQL quotes there, while `stored` has none and
// `named` shows it in double quotes.
struct HandEdit {
    const char* what;
    const char* column;
    const char* value; // as SQL
    const char* stored; // as the file gives it back
    const char* named;  // in the message
};

void PrintTo(const HandEdit& c, std::ostream* out) {
    *out << c.what;
}

const HandEdit handEdits[] = {
    {"rooms 300", "KOLKOM", "300", "300", "BAS:KOLKOM = 300"},
    {"floor -1", "ETAG", "-1", "-1", "BAS:ETAG = -1"},
    {"31-letter surname", "NOM", "'Константинопольская-Щербакова-Я'", "Константинопольская-Щербакова-Я",
     "BAS:NOM = \"Константинопольская-Щербакова-Я\""},
    {"letter outside the code page", "NOM", "'Ωмега'", "Ωмега", "BAS:NOM = \"Ωмега\""},
    {"credit of more digits", "KREDIT", "123456789", "123456789", "BAS:KREDIT = 123456789"},
};

class HandEditedValue : public StoreTest, public ::testing::WithParamInterface<HandEdit> {
protected:
    // Opened during construction and so before SetUp, which means BASE.db exists when addClient
    // and the direct edit need it.
    ProcedureFiles files{*state, Procedure::UpdateBase};

    void SetUp() override {
        addClient(1, "Иванов", 1000, 12);
        // The edit comes after addClient has stored a fitting record, and before the test reads
        // it.
        sql(dir.file("BASE.db"), std::string("UPDATE Base SET ") + GetParam().column + " = " + GetParam().value +
                                     " WHERE NUM = 1");
    }
    void readClient() {
        state->BAS.clear();
        state->BAS.NUM = 1;
        state->file(FileId::Base).get(Base::NUM_KEY);
        ASSERT_TRUE(state->error().ok());
        // Watching starts from the record as edited, so the later save does not take the edit for
        // a change by another station.
        state->file(FileId::Base).watch();
    }
};

} // namespace

TEST_P(HandEditedValue, SurvivesAnUnrelatedWriteAndIsReported) {
    readClient();
    // The read alone already lists the value, before anything is written.
    EXPECT_EQ(state->file(FileId::Base).unfitValues(), GetParam().named);
    // Changes a field that no case edits, so the save has no reason to touch the odd value.
    ASSERT_TRUE(state->BAS.PRENOM.setUtf8("Пётр"));
    ASSERT_EQ(GuardedRewrite(*state, FileId::Base), 0);
    EXPECT_EQ(stored(dir.file("BASE.db"), GetParam().column), GetParam().stored);
    EXPECT_EQ(stored(dir.file("BASE.db"), "PRENOM"), "Пётр");
    ASSERT_EQ(titlesShown(), (std::vector<std::string>{"Значения не помещаются в поля"}));
    EXPECT_NE(messages.shown()[0].text.find("клиента № 1"), std::string::npos) << messages.shown()[0].text;
    EXPECT_NE(messages.shown()[0].text.find(GetParam().named), std::string::npos) << messages.shown()[0].text;

    // and again on the next write, for the value is still there
    readClient();
    ASSERT_TRUE(state->BAS.PAPA.setUtf8("Ильич"));
    ASSERT_EQ(GuardedRewrite(*state, FileId::Base), 0);
    EXPECT_EQ(stored(dir.file("BASE.db"), GetParam().column), GetParam().stored);
    // One message for each save: the second write warns again, and nothing else was shown.
    EXPECT_EQ(messages.shown().size(), 2u);
}

TEST_P(HandEditedValue, AValueEnteredInItsPlaceIsStored) {
    readClient();
    const std::string column = GetParam().column;
    // The buffer fields have different types, so the replacement is chosen by column; the last
    // branch serves KOLKOM and ETAG.
    if (column == "NOM") {
        ASSERT_TRUE(state->BAS.NOM.setUtf8("Петров"));
    } else if (column == "KREDIT") {
        state->BAS.KREDIT = 5000;
    } else {
        (column == "KOLKOM" ? state->BAS.KOLKOM : state->BAS.ETAG) = 3;
    }
    ASSERT_EQ(GuardedRewrite(*state, FileId::Base), 0);
    // For KREDIT, for example, the file held 123456789, 5000 was entered, and the file must now
    // give back "5000".
    EXPECT_EQ(stored(dir.file("BASE.db"), column), column == "NOM" ? "Петров" : column == "KREDIT" ? "5000" : "3");
    EXPECT_TRUE(messages.shown().empty());
    // Checked without reading again: the save itself has to take the replaced value off the list.
    EXPECT_EQ(state->file(FileId::Base).unfitValues(), "");
}

INSTANTIATE_TEST_SUITE_P(Fields, HandEditedValue, ::testing::ValuesIn(handEdits));
