// The desktop program's answer to the framework's messages and questions: a
// plain modal message box, until the framework's own message dialog exists.
#pragma once

#include "framework/messages/uMsg.h"

// Shows the request and returns the button chosen; dbCancel when the box was
// closed without choosing.
TDlgButton ShowMessageBox(const TMessageRequest& Request);
