// Times two programs as whole processes, alternating one run of each, and
// prints the median wall time and the median processor time (user and
// system, from the kernel's account of the child) of each and the ratios of
// the medians:
//
//   settle-race RUNS DIRECTORY PROGRAM_A PROGRAM_B
//
// Both run in DIRECTORY (where the first finds its names.dat), with standard
// output and standard error sent to /dev/null; a run that exits with a
// nonzero status stops the race. Alternating keeps a machine that speeds up or
// slows down during the race from favouring either program.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Times {
    double wall, processor;  // milliseconds
};

double milliseconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3;
}

Times runOnce(const char* program, const char* directory) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, directory);
    char* argv[] = {const_cast<char*>(program), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, &actions, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program);
        std::exit(2);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto stop = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", program, status);
        std::exit(2);
    }
    return {std::chrono::duration<double, std::milli>(stop - start).count(),
            milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime)};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: settle-race RUNS DIRECTORY PROGRAM_A PROGRAM_B\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    if (runs < 1) {
        std::fprintf(stderr, "settle-race: RUNS must be a positive count\n");
        return 2;
    }
    const char* directory = argv[2];
    // The programs start in DIRECTORY: name them from the root.
    char programA[PATH_MAX], programB[PATH_MAX];
    if (realpath(argv[3], programA) == nullptr || realpath(argv[4], programB) == nullptr) {
        std::fprintf(stderr, "settle-race: no program %s or %s\n", argv[3], argv[4]);
        return 2;
    }
    argv[3] = programA;
    argv[4] = programB;
    std::vector<double> wallA, wallB, cpuA, cpuB;
    runOnce(argv[3], directory);  // warm the page cache for both
    runOnce(argv[4], directory);
    for (int i = 0; i < runs; ++i) {
        const Times a = runOnce(argv[3], directory);
        const Times b = runOnce(argv[4], directory);
        wallA.push_back(a.wall);
        cpuA.push_back(a.processor);
        wallB.push_back(b.wall);
        cpuB.push_back(b.processor);
    }
    std::printf("%d alternating runs each; medians in ms\n", runs);
    std::printf("A %-44s wall %8.3f  processor %8.3f\n", argv[3], median(wallA), median(cpuA));
    std::printf("B %-44s wall %8.3f  processor %8.3f\n", argv[4], median(wallB), median(cpuB));
    std::printf("A / B: wall %.3f  processor %.3f\n", median(wallA) / median(wallB),
                median(cpuA) / median(cpuB));
    return 0;
}
