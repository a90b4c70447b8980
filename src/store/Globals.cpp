/*
 * Keeps the process-wide values in one object behind one mutex; readers get copies made under the
 * lock, so a value handed out cannot change under its holder.
 */
#include "store/Globals.h"

#include <mutex>

namespace fund::store {
namespace {

struct Shared {
    std::mutex mutex;
    numbers::DecimalField<5, 0> NUMG;
    NewBuildingTexts texts;
};

Shared& shared() {
    // The language guarantees a single construction even when two threads make the first call
    // together.
    static Shared s;
    return s;
}

} // namespace

numbers::Decimal numg() {
    std::lock_guard lock(shared().mutex);
    return shared().NUMG.value();
}

void setNumg(const numbers::Decimal& value) {
    std::lock_guard lock(shared().mutex);
    shared().NUMG.assign(value);
}

NewBuildingTexts newBuildingTexts() {
    std::lock_guard lock(shared().mutex);
    return shared().texts;
}

void setNewBuildingTexts(const NewBuildingTexts& texts) {
    std::lock_guard lock(shared().mutex);
    shared().texts = texts;
}

void resetGlobals() {
    std::lock_guard lock(shared().mutex);
    shared().NUMG.clear();
    shared().texts = NewBuildingTexts{};
}

} // namespace fund::store
