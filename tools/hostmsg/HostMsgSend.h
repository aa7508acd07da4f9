// Sends the host product's messages to a running tracking program as the host does: the account text in a global
// atom that lives until the message has been handled.
#pragma once

#include <string>

#include "rtl/Types.h"

// The window class of the tracking program's main window.
extern const char* const TrackingMainWindowClass;

// Whether a tracking program's main window is there.
bool TrackingProgramRuns();

// Registers the message, puts atomText (none when empty) into a new global atom and sends the message with the atom
// in lParam's low word to the main window; deletes the atom once the message is handled. False when no tracking
// program runs, the atom could not be made or the message was not delivered in time.
bool SendHostMessage(const std::string& messageName, const std::string& atomText, Cardinal timeoutMs = 30000);
