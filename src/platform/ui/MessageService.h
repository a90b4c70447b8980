#pragma once

// Message boxes and the program stop go through this service so that tests can answer
// boxes by script and record a stop instead of ending the process. Widget-free: the
// real Qt implementation lives with the widgets.

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fund::ui {

enum class Icon { Exclamation, Question, None }; // None: a box of text only

// Button values as the standard messages return them.
enum Button : int { Ok = 1, Yes = 2, No = 4, Retry = 16, Cancel = 64 };

struct MessageBoxDeclaration {
    std::string title;
    Icon icon = Icon::Exclamation;
    int buttons = Ok;       // or-ed Button values
    int defaultButton = Ok; // one Button value
    std::string text;       // UTF-8
};

class MessageService {
public:
    virtual ~MessageService() = default;
    // Shows the box and returns the button pressed.
    virtual int show(const MessageBoxDeclaration& box) = 0;
    // Shows `text` in a box titled "Halt" with OK, then ends the program with exit code 0
    // after the stop hooks have run. Never returns normally.
    [[noreturn]] virtual void halt(const std::string& text) = 0;
};

// The service in force: the one set last, else a console one that answers every box with
// its default button and ends the process on halt.
MessageService& messageService();
void setMessageService(MessageService* service); // nullptr restores the default

// Hooks run before the program ends through a stop (restoring the desktop setting).
// addStopHook returns an id for removeStopHook, for a hook whose owner ends normally.
int addStopHook(std::function<void()> hook);
void removeStopHook(int id);
void runStopHooks();

// What a scripted service raises instead of ending the process.
class ProgramHalted : public std::runtime_error {
public:
    explicit ProgramHalted(const std::string& text) : std::runtime_error(text) {}
};

// For tests: answers boxes from a script (the default button once the script is used up),
// records every box shown, and turns a stop into ProgramHalted after recording it and
// running the stop hooks, as the real stop does before the process ends.
class ScriptedMessages final : public MessageService {
public:
    ScriptedMessages();           // installs itself
    ~ScriptedMessages() override; // restores the previous service
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    void answer(int button) { m_answers.push_back(button); }
    int show(const MessageBoxDeclaration& box) override;
    [[noreturn]] void halt(const std::string& text) override;

    const std::vector<MessageBoxDeclaration>& shown() const { return m_shown; }
    const std::vector<std::string>& halts() const { return m_halts; }
    void reset();

private:
    MessageService* m_previous = nullptr;
    std::deque<int> m_answers;
    std::vector<MessageBoxDeclaration> m_shown;
    std::vector<std::string> m_halts;
};

} // namespace fund::ui
