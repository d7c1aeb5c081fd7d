/*
 * Asks the kernel, through the SO_PEERCRED socket option, for the user id of a local socket's
 * peer.
 */
#include "platform/uOsSocket.h"

#include <sys/socket.h>

namespace os {

TOsResult<unsigned> PeerUserId(int Socket) {
  ucred Credentials{};
  socklen_t Size = sizeof(Credentials);
  if (getsockopt(Socket, SOL_SOCKET, SO_PEERCRED, &Credentials, &Size) != 0) return ErrnoError("getsockopt");
  return unsigned(Credentials.uid);
}

}  // namespace os
