#pragma once

// What opening a table on the server checks against its file's layout, as the SQLite files'
// columns and key indexes are checked: from the catalog only, so a foreign or altered table
// is reported and never changed.

namespace fund::driver {

class ServerConnection;
class ServerSchema;

// NoError; FileNotFound when the schema has no such table; InvalidRecordDeclaration when a
// column differs in name, type, collation or nullability, or the identity is not the
// table's own (a table of another program or layout); KeyFileMustBeRebuilt when a key's
// index, the index of the records added unsaved or the change trigger is missing or not as
// the layout makes it (rebuilding the keys makes them again); -1 with the connection's error
// set when the catalog cannot be read or the schema is not there.
int checkServerTable(ServerConnection& connection, const ServerSchema& table);

} // namespace fund::driver
