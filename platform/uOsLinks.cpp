#include "platform/uOsLinks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <deque>

namespace os {

namespace {

// As many links as the kernel follows on one path before it gives up (ELOOP).
constexpr int MaxLinks = 40;

// The parts of a path in order, empty parts left out.
std::deque<std::string> PartsOf(const std::string& Path) {
  std::deque<std::string> Parts;
  std::size_t From = 0;
  while (From <= Path.size()) {
    std::size_t To = Path.find('/', From);
    if (To == std::string::npos) To = Path.size();
    if (To > From) Parts.push_back(Path.substr(From, To - From));
    From = To + 1;
  }
  return Parts;
}

std::string ParentOf(const std::string& Folder) { return Folder.substr(0, Folder.rfind('/')); }

// The kernel's protected_symlinks rule for a link in Folder.
bool Untrusted(const struct stat& Link, const std::string& Folder) {
  struct stat Owner;
  if (stat(Folder.empty() ? "/" : Folder.c_str(), &Owner) != 0) return false;
  const bool Shared = (Owner.st_mode & S_ISVTX) && (Owner.st_mode & S_IWOTH);
  return Shared && Link.st_uid != geteuid() && Link.st_uid != Owner.st_uid;
}

std::string ReadLink(const std::string& Name) {
  char Target[PATH_MAX];
  const ssize_t Length = readlink(Name.c_str(), Target, sizeof Target);
  return Length > 0 && std::size_t(Length) < sizeof Target ? std::string(Target, std::size_t(Length)) : std::string();
}

}  // namespace

std::string UntrustedLink(const std::string& Name) {
  std::deque<std::string> Rest = PartsOf(Name);
  std::string Done;  // the folder reached, without a final "/"; empty for the root
  for (int Links = 0; !Rest.empty();) {
    const std::string Part = std::move(Rest.front());
    Rest.pop_front();
    if (Part == ".") continue;
    if (Part == "..") {
      Done = ParentOf(Done);
      continue;
    }
    const std::string Next = Done + "/" + Part;
    struct stat Status;
    if (lstat(Next.c_str(), &Status) != 0) return {};
    if (!S_ISLNK(Status.st_mode)) {
      Done = Next;
      continue;
    }
    if (Untrusted(Status, Done)) return Next;
    const std::string Target = ReadLink(Next);
    if (Target.empty() || ++Links > MaxLinks) return {};
    if (Target.front() == '/') Done.clear();
    std::deque<std::string> Inner = PartsOf(Target);
    Rest.insert(Rest.begin(), Inner.begin(), Inner.end());
  }
  return {};
}

}  // namespace os
