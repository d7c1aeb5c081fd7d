// Runs the current test once more as a fresh program, for what only a start
// shows (descriptors closed from the start, folders chosen once): the test
// binary started again for this one test with TORVANE_TEST_CHILD set.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

// True in the fresh program, where the test plays the child's part.
inline bool InTestChild() { return std::getenv("TORVANE_TEST_CHILD") != nullptr; }

// The child's exit code (0 when its part passed), or -1 when it died. Prepare
// runs in the new process before the program starts again: it may close
// descriptors or set variables.
inline int RunTestInChild(const std::function<void()>& Prepare = {}) {
  const auto* Test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string Filter = std::string("--gtest_filter=") + Test->test_suite_name() + "." + Test->name();
  const pid_t Child = fork();
  if (Child < 0) return -1;
  if (Child == 0) {
    setenv("TORVANE_TEST_CHILD", "1", 1);
    if (Prepare) Prepare();
    execl("/proc/self/exe", "test-child", Filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int Status = 0;
  if (waitpid(Child, &Status, 0) != Child) return -1;
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}
