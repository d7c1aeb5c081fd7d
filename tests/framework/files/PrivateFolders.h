// Points TMPDIR, XDG_CONFIG_HOME and the runtime and cache folders into a
// private folder before main, that is before anything computes the
// application's folders, so the tests of the file layer never touch the user's
// own temporary, settings and private folders.
#pragma once

#include <sys/stat.h>

#include <cstdlib>

#include "TestSupport.h"

struct TPrivateFolders {
  TPrivateFolders() {
    setenv("TMPDIR", Root.Path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Root.Path + "/config").c_str(), 1);
    // A runtime folder as the login makes it: this user's alone.
    mkdir((Root.Path + "/run").c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", (Root.Path + "/run").c_str(), 1);
    setenv("XDG_CACHE_HOME", (Root.Path + "/cache").c_str(), 1);
  }
  TTempFolder Root;
};

inline TPrivateFolders PrivateFolders;
