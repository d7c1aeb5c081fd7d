// The message dialog, where the framework's messages and questions are shown.
// FIXME: a plain modal message box until the dialog with its message list exists.
#pragma once

#include "framework/messages/uMsg.h"

// Shows the request and returns the button chosen; dbCancel when the box was
// closed without choosing.
TDlgButton ShowMessageBox(const TMessageRequest& Request);
