/*
 * One registry, guarded by one mutex, holds the current service and the stop hooks for the whole
 * process. Both halt() versions here run the hooks first and then leave, the console one by ending
 * the process, the scripted one by throwing. A scripted service remembers the service it replaced
 * and puts it back, so nested ones must be destroyed in reverse order of creation.
 */
#include "platform/ui/MessageService.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace fund::ui {
namespace {

class ConsoleMessages final : public MessageService {
public:
    int show(const MessageBoxDeclaration& box) override {
        std::fprintf(stderr, "%s: %s\n", box.title.c_str(), box.text.c_str());
        return box.defaultButton;
    }
    [[noreturn]] void halt(const std::string& text) override {
        std::fprintf(stderr, "Halt: %s\n", text.c_str());
        runStopHooks();
        std::exit(0);
    }
};

struct Registry {
    std::mutex mutex;
    // Borrowed, not owned: the service must stay alive for as long as it is set here.
    MessageService* current = nullptr;
    std::vector<std::pair<int, std::function<void()>>> hooks;
    int nextHook = 1;
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

MessageService& messageService() {
    static ConsoleMessages console;
    std::lock_guard lock(registry().mutex);
    return registry().current ? *registry().current : console;
}

void setMessageService(MessageService* service) {
    std::lock_guard lock(registry().mutex);
    registry().current = service;
}

int addStopHook(std::function<void()> hook) {
    std::lock_guard lock(registry().mutex);
    // Ids count up and are not reused, so removing a hook that has already gone matches nothing.
    const int id = registry().nextHook++;
    registry().hooks.emplace_back(id, std::move(hook));
    return id;
}

void removeStopHook(int id) {
    std::lock_guard lock(registry().mutex);
    std::erase_if(registry().hooks, [id](const auto& entry) { return entry.first == id; });
}

void runStopHooks() {
    // The hooks are taken out before they run, so a second stop does not repeat them. Calling them
    // without the lock lets a hook add or remove hooks without deadlock.
    std::vector<std::pair<int, std::function<void()>>> hooks;
    {
        std::lock_guard lock(registry().mutex);
        hooks.swap(registry().hooks);
    }
    for (auto& entry : hooks) {
        entry.second();
    }
}

ScriptedMessages::ScriptedMessages() {
    {
        // This lock must end before setMessageService(), which takes the same non-recursive mutex.
        std::lock_guard lock(registry().mutex);
        m_previous = registry().current;
    }
    setMessageService(this);
}

ScriptedMessages::~ScriptedMessages() {
    setMessageService(m_previous);
}

int ScriptedMessages::show(const MessageBoxDeclaration& box) {
    m_shown.push_back(box);
    if (m_answers.empty()) {
        return box.defaultButton;
    }
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void ScriptedMessages::halt(const std::string& text) {
    m_halts.push_back(text);
    runStopHooks();
    throw ProgramHalted(text);
}

void ScriptedMessages::reset() {
    m_answers.clear();
    m_shown.clear();
    m_halts.clear();
}

} // namespace fund::ui
