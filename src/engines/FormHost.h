#pragma once

// What the form engine needs of its window, so that it can run against a stand-in.

#include <string>

namespace fund::engines {

class FormHost {
public:
    virtual ~FormHost() = default;

    virtual void setTitle(const std::string& utf8) = 0;
    virtual void redisplay() = 0;
    // Focus to control 3, the prompt of the first field, so that the first entry takes input.
    virtual void focusFirstField() = 0;
    virtual void setWaitCursor(bool on) = 0;
    // Accepts every field in turn; when all pass the window calls FormEngine::completed().
    virtual void validateAllFields() = 0;
    // Delivers Completed on a later turn of the event loop.
    virtual void postCompleted() = 0;
    virtual void closeWindow() = 0;
};

} // namespace fund::engines
