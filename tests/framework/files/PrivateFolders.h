// Points TMPDIR and XDG_CONFIG_HOME into a private folder before main, that is
// before anything computes the application's folders, so the tests of the file
// layer never touch the user's own temporary and settings folders.
#pragma once

#include <cstdlib>

#include "TestSupport.h"

struct TPrivateFolders {
  TPrivateFolders() {
    setenv("TMPDIR", Root.Path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Root.Path + "/config").c_str(), 1);
  }
  TTempFolder Root;
};

inline TPrivateFolders PrivateFolders;
