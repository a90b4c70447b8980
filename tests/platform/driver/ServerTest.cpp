// The data on a database server: the settings that choose it, and what only a server can
// do wrong (not there, connection lost) or must do besides (tell other workstations, keep
// operators off the tables' structure). The rest of the driver's behaviour is shown by the
// same tests as on the files, run a second time on the server.

#include "ChildProcess.h"
#include "ClientFile.h"
#include "TestServer.h"
#include "platform/driver/Position.h"
#include "platform/driver/ServerAddress.h"
#include "platform/driver/ServerCopy.h"
#include "platform/driver/ServerSetup.h"
#include "platform/text/Cp1251.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <thread>

namespace fund::driver::testing {
namespace {

using fund::testing::testsOnServer;

void writeSettings(const std::filesystem::path& directory, const std::string& text) {
    std::ofstream(directory / settingsFileName) << text;
}

struct AddressCase {
    const char* url;
    const char* schema;
    bool usable;
};

class AddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressTest, PasswordsAndOddSchemaNamesAreRefused) {
    ServerAddress address;
    address.url = GetParam().url;
    address.schema = GetParam().schema;
    EXPECT_EQ(checkServerAddress(address).empty(), GetParam().usable) << address.url << " " << address.schema;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressTest,
    ::testing::Values(AddressCase{"postgresql://fund@db.office/fund?sslmode=require", "fund", true},
                      AddressCase{"postgresql:///fund?host=/run/postgresql", "fund_2", true},
                      AddressCase{"host=db dbname=fund", "fund", true},
                      AddressCase{"postgresql://fund:secret@db/fund", "fund", false},
                      AddressCase{"postgresql://db/fund?password=secret", "fund", false},
                      AddressCase{"host=db password=secret", "fund", false},
                      AddressCase{"postgresql://db/fund", "fund\"; DROP", false},
                      AddressCase{"", "fund", false}));

TEST(ServerSettingsTest, ADirectoryWithoutSettingsKeepsItsFilesAndOneWithThemNamesTheServer) {
    TempDir dir;
    if (!testsOnServer()) {
        EXPECT_FALSE(serverFor(dir.path()));
    }
    writeSettings(dir.path(),
                  "# the office server\n[fund]\ndatabase = postgresql://db.office/fund\nschema = east\n");
    const std::optional<ServerAddress> address = serverFor(dir.path());
    ASSERT_TRUE(address);
    EXPECT_EQ(address->url, "postgresql://db.office/fund");
    EXPECT_EQ(address->schema, "east");
    EXPECT_TRUE(address->problem.empty());
}

TEST(ServerSettingsTest, ASettingsFileWithAPasswordIsReportedNeverUsedNorPassedOver) {
    TempDir dir;
    writeSettings(dir.path(), "database = postgresql://fund:secret@db.office/fund\n");
    Connection connection(dir.path());
    GenericRecord record(clientDeclaration());
    File file(connection, clientDeclaration(), record);
    file.open();
    EXPECT_EQ(connection.errorCode(), FileSystemError);
    EXPECT_NE(connection.error().driverText.find("~/.pgpass"), std::string::npos);
    EXPECT_EQ(connection.error().driverText.find("secret"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "CLIENT.db")); // no fallback to the files
}

TEST(ServerSettingsTest, AServerThatIsNotThereIsReportedAndNothingElseHappens) {
    TempDir dir;
    writeSettings(dir.path(),
                  "database = postgresql:///fund?host=" + (dir.path() / "nowhere").string() + "\n");
    Connection connection(dir.path());
    GenericRecord record(clientDeclaration());
    File file(connection, clientDeclaration(), record);
    file.open();
    EXPECT_EQ(connection.errorCode(), FileSystemError);
    EXPECT_NE(connection.error().driverText.find("cannot connect to the database server"), std::string::npos)
        << connection.error().driverText;
    file.create();
    EXPECT_EQ(connection.errorCode(), FileSystemError);
}

// --- on a real server

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsOnServer()) {
            GTEST_SKIP() << "runs on the database server only";
        }
        station = std::make_unique<ClientStation>(dir.path());
    }

    // A libpq session of its own, as an administrator would have.
    PGconn* admin() {
        PGconn* conn = PQconnectdb(std::getenv("FUND_TEST_DATABASE"));
        EXPECT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
        return conn;
    }

    bool run(PGconn* conn, const std::string& sql) {
        PGresult* result = PQexec(conn, sql.c_str());
        const bool ok =
            PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        PQclear(result);
        return ok;
    }

    std::string schema() const { return serverFor(dir.path())->schema; }

    TempDir dir;
    std::unique_ptr<ClientStation> station;
};

TEST_F(ServerTest, AnotherWorkstationsCommitShowsInTheChangeCounterWithinHalfASecond) {
    ClientStation other(dir.path());
    const std::uint32_t before = station->file.changeCounter();
    other.add(client(1, "Новый"));
    const auto start = std::chrono::steady_clock::now();
    while (station->file.changeCounter() == before &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NE(station->file.changeCounter(), before);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST_F(ServerTest, ALostConnectionIsReportedUndoesTheTransactionAndTheNextCallReconnects) {
    // named, so that only this workstation's session is cut off
    ServerAddress address = *serverFor(dir.path());
    address.url +=
        std::string(address.url.find('?') == std::string::npos ? "?" : "&") + "application_name=" + schema();
    writeSettings(dir.path(), settingsText(address));
    ClientStation named(dir.path());
    named.add(client(1, "Первый"));
    File* files[] = {&named.file};
    named.connection.beginTransaction(files, 2);
    ASSERT_EQ(named.connection.errorCode(), 0);
    named.add(client(2, "Второй"));

    PGconn* conn = admin();
    ASSERT_TRUE(
        run(conn, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '" +
                      schema() + "'"));
    PQfinish(conn);

    named.connection.commit();
    EXPECT_EQ(named.connection.errorCode(), FileSystemError);
    EXPECT_NE(named.connection.error().driverText.find("lost"), std::string::npos)
        << named.connection.error().driverText;
    EXPECT_FALSE(named.connection.inTransaction());

    EXPECT_EQ(station->file.records(), 1); // the server rolled the second client back
    named.record.clear();
    named.record.setNumber(NUM, 1);
    named.file.get(NUM_KEY);
    EXPECT_EQ(named.connection.errorCode(), 0) << named.connection.error().driverText;
    EXPECT_EQ(take(named.record).nom, "Первый");
}

TEST_F(ServerTest, AWorkstationKilledInTheMiddleOfATransactionLeavesNothingBehind) {
    station->add(client(1, "Первый"));
    {
        fund::testing::ChildProcess child([&](fund::testing::ChildProcess& self) {
            ClientStation killed(dir.path(), false);
            File* files[] = {&killed.file};
            killed.connection.beginTransaction(files, 2);
            killed.add(client(2, "Второй"));
            killed.add(client(3, "Третий"));
            self.ready();
            self.waitForGo(); // killed before it commits
        });
        ASSERT_TRUE(child.waitReady());
        child.kill();
        child.wait();
    }
    // the server rolls the dead session back and frees its locks: the next writer goes at once
    File* files[] = {&station->file};
    station->connection.beginTransaction(files, 2);
    ASSERT_EQ(station->connection.errorCode(), 0) << station->connection.error().driverText;
    station->connection.rollback();
    EXPECT_EQ(station->file.records(), 1);
    station->add(client(2, "Второй"));
    EXPECT_EQ(station->connection.errorCode(), 0);
}

std::vector<Client> allClients(ClientStation& station) {
    std::vector<Client> clients;
    station.file.setPhysicalOrder();
    for (station.file.next(); station.connection.errorCode() == 0; station.file.next()) {
        clients.push_back(take(station.record));
    }
    return clients;
}

// Another workstation takes the last one of the first record while this one's take of it
// waits: a commit leaves it the second record's, a rollback the first's, and no table lock is
// needed for either.
class TakingOneAtOnceTest : public ServerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TakingOneAtOnceTest, WaitsForTheOtherTakeAndNeverTakesWhatItTook) {
    const bool commits = GetParam();
    station->add(client(1, "Дом", 0, 0, 0, 5, 1));
    station->add(client(2, "Дом", 0, 0, 0, 5, 1));
    station->connection.beginTransaction({}, 5); // no table locked
    station->record.clear();
    station->record.setText(NOM, *text::toCp1251("Дом"));
    station->record.setNumber(SOCIAL, 5);
    constexpr int match[] = {NOM, SOCIAL};
    ASSERT_TRUE(station->file.takeOne(SD, match));
    ASSERT_EQ(take(station->record).num, 1);

    fund::testing::ChildProcess other([&](fund::testing::ChildProcess& self) {
        ClientStation second(dir.path(), false);
        second.record.setText(NOM, *text::toCp1251("Дом"));
        second.record.setNumber(SOCIAL, 5);
        self.ready();
        return second.file.takeOne(SD, match) ? static_cast<int>(take(second.record).num) : 100;
    });
    ASSERT_TRUE(other.waitReady());
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // its take waits on the record's lock
    commits ? station->connection.commit() : station->connection.rollback();
    ASSERT_EQ(station->connection.errorCode(), 0);
    EXPECT_EQ(other.wait(), commits ? 2 : 1);
    const std::vector<Client> after = allClients(*station);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].sd + after[1].sd, commits ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(TheFirstTake, TakingOneAtOnceTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Commits" : "RollsBack"; });

TEST_F(ServerTest, FilesCopiedToTheServerAndBackKeepRecordsIdentitiesAndNumbers) {
    const std::vector<const FileDeclaration*> files = {&clientDeclaration()};
    const std::filesystem::path plain = dir.path() / "files"; // no fund.ini: SQLite files
    std::filesystem::create_directory(plain);
    {
        ClientStation local(plain);
        for (std::int64_t n = 1; n <= 5; ++n) {
            local.add(client(n * 10, "Клиент " + std::to_string(n), 1000 * n, 12, 70000 + n, 1, n, 4550 + n));
        }
        local.file.setKeyOrder(NUM_KEY);
        local.file.previous();
        local.file.erase(); // identity 5 is used and gone
        ASSERT_EQ(local.file.nextNumber(NUM), 41);
    }
    const ServerAddress address = *serverFor(dir.path());
    station->add(client(99, "Уже есть"));
    CopyResult refused = copyToServer(plain, address, files, false);
    EXPECT_NE(refused.error.find("already holds records"), std::string::npos) << refused.error;
    EXPECT_EQ(station->file.records(), 1);

    CopyResult copied = copyToServer(plain, address, files, true);
    ASSERT_TRUE(copied.ok()) << copied.error;
    EXPECT_EQ(copied.summary, "Client: 4 records\n");
    ClientStation onServer(dir.path());
    std::vector<Client> expected;
    {
        ClientStation local(plain);
        expected = allClients(local);
    }
    EXPECT_EQ(allClients(onServer), expected);
    EXPECT_EQ(onServer.file.nextNumber(NUM), 42); // 41 was handed out in the files
    onServer.add(client(70, "Новый"));
    const std::string position = onServer.file.position();
    EXPECT_EQ(Position::decode(position, Schema(clientDeclaration()))->rowid, 6); // not 5 again

    const std::filesystem::path back = dir.path() / "back";
    std::filesystem::create_directory(back);
    copied = copyFromServer(address, back, files, false);
    ASSERT_TRUE(copied.ok()) << copied.error;
    ClientStation local(back, false);
    EXPECT_EQ(allClients(local), allClients(onServer));
    local.add(client(80, "Ещё"));
    EXPECT_EQ(Position::decode(local.file.position(), Schema(clientDeclaration()))->rowid, 7);
    EXPECT_NE(copyFromServer(address, back, files, false).error.find("already holds records"),
              std::string::npos);
}

TEST_F(ServerTest, AMissingSchemaIsNamedInTheMessage) {
    ASSERT_TRUE(dropServerSchema(*serverFor(dir.path())).empty());
    Connection connection(dir.path());
    GenericRecord record(clientDeclaration());
    File file(connection, clientDeclaration(), record);
    file.open();
    EXPECT_EQ(connection.errorCode(), FileSystemError);
    EXPECT_NE(connection.error().driverText.find("no schema \"" + schema() + "\""), std::string::npos)
        << connection.error().driverText;
}

TEST_F(ServerTest, TheOperatorsRoleWritesRecordsButCannotChangeTheTables) {
    const std::vector<const FileDeclaration*> files = {&clientDeclaration()};
    ServerAddress address = *serverFor(dir.path());
    const std::string role = "ops_" + schema();
    ASSERT_EQ(setUpServer(address, files, role), "");
    PGconn* conn = admin();
    const std::string login = "login_" + schema();
    ASSERT_TRUE(run(conn, "CREATE ROLE \"" + login + "\" LOGIN IN ROLE \"" + role + "\""));

    TempDir operatorDir;
    ServerAddress asOperator = address;
    asOperator.url += std::string(address.url.find('?') == std::string::npos ? "?" : "&") + "user=" + login;
    writeSettings(operatorDir.path(), settingsText(asOperator));
    {
        ClientStation op(operatorDir.path(), false);
        op.add(client(7, "Оператор"));
        op.file.setKeyOrder(NUM_KEY);
        op.file.next();
        op.file.erase();
        EXPECT_EQ(op.connection.errorCode(), 0);
    }
    PGconn* opConn = PQconnectdb(asOperator.url.c_str());
    ASSERT_EQ(PQstatus(opConn), CONNECTION_OK) << PQerrorMessage(opConn);
    const std::string table = "\"" + schema() + "\".\"Client\"";
    EXPECT_FALSE(run(opConn, "ALTER TABLE " + table + " ADD COLUMN \"X\" integer"));
    EXPECT_FALSE(run(opConn, "DROP TABLE " + table));
    EXPECT_FALSE(run(opConn, "CREATE TABLE \"" + schema() + "\".\"Other\" (a integer)"));
    PQfinish(opConn);
    run(conn, "DROP OWNED BY \"" + role + "\"");
    run(conn, "DROP ROLE \"" + login + "\"");
    run(conn, "DROP ROLE \"" + role + "\"");
    PQfinish(conn);
}

} // namespace
} // namespace fund::driver::testing
