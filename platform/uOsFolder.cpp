#include "platform/uOsFolder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace os {

namespace {

TFileTime FileTimeOf(const struct timespec& Time) {
  return TFileTime(Time.tv_sec) * 1000000000 + TFileTime(Time.tv_nsec);
}

bool IsFolder(const std::string& Dir, const struct dirent& Entry) {
  if (Entry.d_type != DT_UNKNOWN && Entry.d_type != DT_LNK) return Entry.d_type == DT_DIR;
  // Some file systems leave the type open; a link counts as what it points to.
  struct stat Status {};
  return stat((Dir + "/" + Entry.d_name).c_str(), &Status) == 0 && S_ISDIR(Status.st_mode);
}

}  // namespace

TOsStatus ListFolder(const std::string& Dir, std::vector<TFolderEntry>& Entries) {
  DIR* Folder = opendir(Dir.c_str());
  if (!Folder) return ErrnoError("opendir");
  errno = 0;
  while (const struct dirent* Entry = readdir(Folder)) {
    if (Entry->d_name[0] != '.') Entries.push_back({Entry->d_name, IsFolder(Dir, *Entry)});
    errno = 0;
  }
  // readdir gives nullptr at the end and after a failure alike; only errno tells them apart.
  const TOsStatus Listed = errno == 0 ? TOsStatus() : TOsStatus(ErrnoError("readdir"));
  closedir(Folder);
  return Listed;
}

TOsResult<TFileTimes> GetFileTimes(const std::string& Name) {
  struct stat Status {};
  if (stat(Name.c_str(), &Status) != 0) return ErrnoError("stat");
  return TFileTimes{FileTimeOf(Status.st_ctim), FileTimeOf(Status.st_atim), FileTimeOf(Status.st_mtim)};
}

TOsStatus OwnFolder(const std::string& Dir, bool Private, bool Create) {
  // With a final "/" lstat would follow a link to the folder it names.
  std::string Name = Dir;
  while (Name.size() > 1 && Name.back() == '/') Name.pop_back();
  if (Create && mkdir(Name.c_str(), 0700) != 0 && errno != EEXIST) return ErrnoError("mkdir");
  struct stat Status {};
  if (lstat(Name.c_str(), &Status) != 0) return ErrnoError("lstat");
  const mode_t Others = Private ? 077 : 022;
  const bool Own = S_ISDIR(Status.st_mode) && Status.st_uid == geteuid() && (Status.st_mode & Others) == 0;
  return Own ? TOsStatus() : TOsStatus(TOsError{EACCES, "lstat"});
}

}  // namespace os
