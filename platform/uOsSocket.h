// What the system knows about the other end of a local socket.
#pragma once

#include "platform/uOsResult.h"

namespace os {

// The user id of the process at the other end of a connected local socket.
TOsResult<unsigned> PeerUserId(int Socket);

}  // namespace os
