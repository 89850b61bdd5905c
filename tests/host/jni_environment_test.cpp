// The JNI environment an entry point records is its own thread's: an environment is
// valid only on the thread it was handed to, so a call on another thread must never
// find it.
#include <gtest/gtest.h>
#include <jni.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "host/engine.h"

namespace {

JavaVM_ fakeVm{};

jint fakeGetJavaVM(JNIEnv*, JavaVM** vm) {
  *vm = &fakeVm;
  return JNI_OK;
}

// An environment that answers GetJavaVM and nothing else.
struct fakeenv {
  JNINativeInterface_ table{};
  JNIEnv env{};
  fakeenv() {
    table.GetJavaVM = fakeGetJavaVM;
    env.functions = &table;
  }
};

TEST(JniEnvironment, EachThreadKeepsTheEnvironmentItRecorded) {
  fakeenv first, second;
  std::mutex m;
  std::condition_variable changed;
  int stage = 0;
  JNIEnv* seenByFirst = nullptr;

  std::thread other([&] {
    recordJniEnvironment(&first.env);
    {
      std::unique_lock<std::mutex> lock(m);
      stage = 1;
      changed.notify_all();
      changed.wait(lock, [&] { return stage == 2; });
    }
    seenByFirst = jniInstance;  // after the main thread recorded its own
  });
  {
    std::unique_lock<std::mutex> lock(m);
    changed.wait(lock, [&] { return stage == 1; });
  }
  EXPECT_EQ(jniInstance, nullptr) << "this thread recorded nothing yet";
  recordJniEnvironment(&second.env);
  {
    std::lock_guard<std::mutex> lock(m);
    stage = 2;
    changed.notify_all();
  }
  other.join();
  EXPECT_EQ(seenByFirst, &first.env);
  EXPECT_EQ(jniInstance, &second.env);
  // The VM is the process's one VM, shared by every thread.
  EXPECT_EQ(jvmInstance.load(), &fakeVm);
}

}  // namespace
