/*
 * In the sanitizer build, an atexit handler polls the kernel's thread list every millisecond until
 * only one thread remains or three seconds have passed; in other builds the function is empty.
 */
#include "base/ThreadsAtExit.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include <dirent.h>

namespace rv {

#if defined(__SANITIZE_ADDRESS__)
namespace {

constexpr auto kLongestWait = std::chrono::seconds(3);

// The threads of this process, as the kernel lists them (0 when it cannot).
int threadCount()
{
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return 0;
    int count = 0;
    // Every entry whose name does not begin with a dot, which leaves out "." and "..", counts as
    // one thread.
    while (const dirent *entry = readdir(tasks))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(tasks);
    return count;
}

void waitForTheOtherThreadsToEnd()
{
    const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
    // When the count cannot be read it is 0, so the loop ends at once.
    while (threadCount() > 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

void letQtThreadsEndBeforeTheLeakCheck()
{
    std::atexit(waitForTheOtherThreadsToEnd);
}
#else
void letQtThreadsEndBeforeTheLeakCheck() { }
#endif

} // namespace rv
