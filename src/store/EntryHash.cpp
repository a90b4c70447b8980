/*
 * Joins a change-log entry's fields and the previous entry's hash into one string and digests it,
 * so a change to an old entry shows in the hashes chained after it.
 */
#include "store/EntryHash.h"

#include "platform/system/Sha256.h"
#include "store/Records.h"

namespace fund::store {

std::string EntryHash(const Zhurnal& entry, std::string_view previousHash) {
    const driver::FileDeclaration& declaration = Zhurnal::declaration();
    const int hashField = declaration.fieldIndex("HASH");
    std::string content;
    content.reserve(512);
    // Fields go in declaration order, so reordering them there would change the hash computed for
    // entries already stored.
    for (int f = 0; f < static_cast<int>(declaration.fields.size()); ++f) {
        if (f == hashField) {
            continue;
        }
        if (declaration.fields[static_cast<std::size_t>(f)].type == driver::FieldType::Text) {
            content += text::trimRight(entry.text(f));
        } else {
            content += std::to_string(entry.number(f));
        }
        content += '\x1f'; // a separator no field holds, so moving text between fields shows
    }
    content += '\x1e';
    content += previousHash;
    return platform::sha256Hex(content);
}

} // namespace fund::store
