// Which symbolic links on the way to a name this user should not follow: the
// kernel's rule for links in shared sticky folders such as /tmp, applied
// whether or not the system has switched that protection on.
#pragma once

#include <string>

namespace os {

// The first symbolic link on the way to the absolute Name (the last part
// included) that lies in a folder writable by everyone and sticky, and that
// belongs neither to the effective user nor to the folder's owner: another
// user may have planted it there to lead this user's writes elsewhere. Links
// are followed as the kernel follows them; empty when none is such a link, and
// where a part is missing or cannot be looked at (the open then fails by itself).
std::string UntrustedLink(const std::string& Name);

}  // namespace os
