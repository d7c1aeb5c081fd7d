// The folder browser and the open and save dialogs of the file utilities, on Qt's dialogs.
#pragma once

#include <string>

// Starts at the nearest existing folder of ExpandDir(Dir); on OK Dir becomes
// the chosen folder with a "/". Title "Folder" shows "Select Folder.".
bool SelectFolder(std::string& Dir, const std::string& Title);
// Filter as the file utilities build it ("Text (*.txt)|*.txt|..."), all files
// when empty. Open: the file must exist; save: overwriting asks first. On OK
// FileName becomes ShortDir of the chosen name.
bool ExecuteFileDialog(std::string& FileName, const std::string& Title, const std::string& Filter, bool Save);
// "A (*.a)|*.a|B (*.b)|*.b" as Qt's filter list "A (*.a);;B (*.b)", patterns separated by blanks.
std::string QtFilter(const std::string& Filter);
