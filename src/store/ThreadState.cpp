/*
 * Joins the record buffers to driver files on one connection and publishes their fields to the
 * expression scope. The constructor creates the files, attaches the change log and then binds
 * fields under names such as BAS:NUM. A bound name reads the buffer when it is evaluated, so it
 * follows whichever record is loaded at that moment. The destructor undoes open work before it
 * closes the files.
 */
#include "store/ThreadState.h"

#include "store/Globals.h"

namespace fund::store {

ThreadState::ThreadState(std::filesystem::path directory) : m_connection(std::move(directory)) {
    // The slot is the FileId value, and the file works on the member BAS itself, so a read through
    // the file shows up in state.BAS.
    m_files[static_cast<std::size_t>(FileId::Base)] =
        std::make_unique<driver::File>(m_connection, Base::declaration(), BAS);
    m_files[static_cast<std::size_t>(FileId::Variant)] =
        std::make_unique<driver::File>(m_connection, Variant::declaration(), VAR);
    m_files[static_cast<std::size_t>(FileId::Novoe)] =
        std::make_unique<driver::File>(m_connection, Novoe::declaration(), NOV);
    m_files[static_cast<std::size_t>(FileId::Region)] =
        std::make_unique<driver::File>(m_connection, Region::declaration(), REG);
    m_files[static_cast<std::size_t>(FileId::Kredit)] =
        std::make_unique<driver::File>(m_connection, Kredit::declaration(), KRE);
    m_files[static_cast<std::size_t>(FileId::Podbor)] =
        std::make_unique<driver::File>(m_connection, Podbor::declaration(), POD);
    m_files[static_cast<std::size_t>(FileId::Zhurnal)] =
        std::make_unique<driver::File>(m_connection, Zhurnal::declaration(), ZHU);
    m_files[static_cast<std::size_t>(FileId::Cepochka)] =
        std::make_unique<driver::File>(m_connection, Cepochka::declaration(), CEP);
    m_connection.setObserver(&m_changeLog);
    // Runs only after the slots are filled, because registerFields fetches the declaration and
    // buffer through file(id).
    for (FileId id : allFiles) {
        registerFields(id);
    }
    scope.bind("NUMG", [] { return expr::Value(numg()); });
}

// The bound functions keep a reference to the buffer and a copy of the index, so they must not be
// evaluated once the buffer is gone.
void ThreadState::registerFields(FileId id) {
    const driver::FileDeclaration& declaration = file(id).declaration();
    const driver::RecordBuffer& record = buffer(id);
    for (int i = 0; i < static_cast<int>(declaration.fields.size()); ++i) {
        const driver::FieldDeclaration& field = declaration.fields[static_cast<std::size_t>(i)];
        const std::string name = declaration.prefix + ":" + field.label;
        if (field.type == driver::FieldType::Text) {
            scope.bind(name, [&record, i] { return expr::Value::textView(record.text(i)); });
        } else {
            // Dates and bytes are whole numbers, a date being its day number. A decimal with 2
            // places turns 4550 units into 45.50.
            const int places = field.type == driver::FieldType::Decimal ? field.places : 0;
            scope.bind(name, [&record, i, places] {
                return expr::Value(numbers::Decimal::fromUnits(record.number(i), places));
            });
        }
    }
}

// Files close before the connection they are attached to.
ThreadState::~ThreadState() {
    m_connection.rollback(); // an unfinished change is undone, and its entries with it
    // Leaves the connection no pointer to m_changeLog while the members are being destroyed.
    m_connection.setObserver(nullptr);
    for (auto& f : m_files) {
        f.reset();
    }
}

driver::RecordBuffer& ThreadState::buffer(FileId id) {
    return file(id).buffer();
}

std::string_view fileLabel(FileId id) {
    // Must list the labels in the order of the FileId values, since the id is used directly as the
    // index. The views point at string literals and stay valid after the return.
    constexpr std::string_view labels[] = {"Base",   "Variant", "Novoe",   "Region",
                                           "Kredit", "Podbor",  "Zhurnal", "Cepochka"};
    return labels[static_cast<std::size_t>(id)];
}

std::string_view diskName(FileId id) {
    // Same order rule as in fileLabel; the names must also match the disk names given in the
    // declarations.
    constexpr std::string_view names[] = {"BASE",   "VARIANT", "NOVOE",   "REGION",
                                          "KREDIT", "PODBOR",  "ZHURNAL", "CEPOCHKA"};
    return names[static_cast<std::size_t>(id)];
}

} // namespace fund::store
