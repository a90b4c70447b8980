#pragma once

// The numbered standard messages of the generic machinery, and the saved last file
// error they describe. Boxes and the program stop go through ui::messageService().

#include "messages/Message.h"
#include "platform/driver/Errors.h"

#include <string>
#include <string_view>

namespace fund::driver {
class Connection;
}

namespace fund::messages {

// Copies the connection's current error into SavedError, then rolls back the
// transaction in progress on that connection, if any.
void SaveErrorState(driver::Connection& connection);

// The saved error (code 0 when nothing is saved).
driver::ErrorState savedError();
void clearSavedError();

// The error description E: from SavedError when it holds one, else from `current`
// (the last file operation of the calling thread); SavedError is emptied.
std::string errorDescription(const driver::ErrorState& current);

// Shows the message and returns the button pressed (ui::Button values). The
// messages that stop the program do not return. `current` is the calling thread's last
// file error, used when nothing is saved.
int ShowWarning(const driver::ErrorState& current, Message message, std::string_view text1 = {},
                std::string_view text2 = {});

} // namespace fund::messages
