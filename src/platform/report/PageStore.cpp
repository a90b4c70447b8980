#include "platform/report/PageStore.h"

#include <map>
#include <mutex>

namespace fund::report {

namespace {

struct Store {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const Page>, std::less<>> pages;
    unsigned long long serial = 0;
};

Store& store() {
    static Store instance;
    return instance;
}

} // namespace

std::string storePage(Page page) {
    page.items.shrink_to_fit();
    page.fonts.shrink_to_fit();
    auto shared = std::make_shared<const Page>(std::move(page));
    Store& s = store();
    const std::lock_guard lock(s.mutex);
    std::string name = "page-" + std::to_string(++s.serial);
    s.pages.emplace(name, std::move(shared));
    return name;
}

std::shared_ptr<const Page> findPage(std::string_view name) {
    Store& s = store();
    const std::lock_guard lock(s.mutex);
    const auto found = s.pages.find(name);
    return found == s.pages.end() ? nullptr : found->second;
}

void discardPage(std::string_view name) {
    Store& s = store();
    const std::lock_guard lock(s.mutex);
    const auto found = s.pages.find(name);
    if (found != s.pages.end()) {
        s.pages.erase(found);
    }
}

std::size_t storedPageCount() {
    Store& s = store();
    const std::lock_guard lock(s.mutex);
    return s.pages.size();
}

} // namespace fund::report
