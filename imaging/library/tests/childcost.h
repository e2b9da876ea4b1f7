// Runs a job in a child process under a CPU-time limit and tells what it
// cost: whether it finished, the text it answered and, under
// AddressSanitizer, the most heap it held at once. Without the sanitizer the
// child's address space is held to the parent's plus the budget instead, so
// a job that tries to allocate past it fails rather than being measured.
// CPU time, not wall-clock time, bounds the job: a loaded machine changes
// nothing.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define ORDAVO_CHILDCOST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORDAVO_CHILDCOST_ASAN 1
#endif
#endif

#ifdef ORDAVO_CHILDCOST_ASAN
// The sanitizer's allocator interface (not in every compiler's headers).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                          void (*)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void*);
#endif

namespace imagetest {

struct ChildCost {
    bool finished = false;      // exited by itself (not killed, not crashed)
    int signal = 0;             // what ended it otherwise (SIGXCPU: out of CPU time)
    std::string text;           // what the job answered
    bool heapMeasured = false;  // peakHeap is known
    std::size_t peakHeap = 0;   // bytes held at once, above what was held at the start
};

namespace childcost_detail {

inline std::atomic<std::size_t> live{0};
inline std::atomic<std::size_t> peak{0};

#ifdef ORDAVO_CHILDCOST_ASAN
inline void OnMalloc(const volatile void*, std::size_t size)
{
    const std::size_t now = live.fetch_add(size) + size;
    std::size_t high = peak.load();
    while (now > high && !peak.compare_exchange_weak(high, now)) {
    }
}

inline void OnFree(const volatile void* p)
{
    const std::size_t size = __sanitizer_get_allocated_size(p);
    std::size_t now = live.load();
    while (!live.compare_exchange_weak(now, now > size ? now - size : 0)) {
    }
}
#endif

// Bytes of address space the process has mapped now.
inline std::size_t MappedBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

} // namespace childcost_detail

inline ChildCost RunInChild(const std::function<std::string()>& job, int cpuSeconds, std::size_t heapBudget)
{
    ChildCost cost;
    int fds[2];
    if (::pipe(fds) != 0)
        return cost;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return cost;
    }
    if (pid == 0) {
        ::close(fds[0]);
        const rlimit cpu{static_cast<rlim_t>(cpuSeconds), static_cast<rlim_t>(cpuSeconds)};
        ::setrlimit(RLIMIT_CPU, &cpu);
        bool measured = false;
#ifdef ORDAVO_CHILDCOST_ASAN
        measured = __sanitizer_install_malloc_and_free_hooks(childcost_detail::OnMalloc, childcost_detail::OnFree) != 0;
#endif
        if (!measured) {
            const rlim_t room = childcost_detail::MappedBytes() + heapBudget;
            const rlimit as{room, room};
            ::setrlimit(RLIMIT_AS, &as);
        }
        const std::string text = job();
        // One line: measured flag, peak bytes, then the text.
        const std::string report = std::to_string(measured ? 1 : 0) + " "
                                   + std::to_string(childcost_detail::peak.load()) + " " + text;
        const char* p = report.data();
        std::size_t left = report.size();
        while (left > 0) {
            const ssize_t n = ::write(fds[1], p, left);
            if (n <= 0)
                break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    cost.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    cost.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    const std::size_t first = report.find(' ');
    const std::size_t second = first == std::string::npos ? first : report.find(' ', first + 1);
    if (cost.finished && second != std::string::npos) {
        cost.heapMeasured = report.compare(0, first, "1") == 0;
        cost.peakHeap = std::stoull(report.substr(first + 1, second - first - 1));
        cost.text = report.substr(second + 1);
    }
    return cost;
}

} // namespace imagetest
