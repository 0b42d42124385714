#pragma once
// Runs a piece of a test in a forked child, for behaviour that ends or marks
// the whole process: the exit status, what reached stderr, the environment
// read once at start-up.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace mirt::test {

struct ChildResult {
    int status = -1;  // exit status, or minus the signal that ended the child
    std::string err;  // everything the child wrote to stderr
};

// One variable for the child: a null value unsets it.
using EnvVar = std::pair<const char*, const char*>;

// Runs `body` in a child process with `env` applied in order (a later entry
// for the same name wins). The child ends with the status `body` returns; an
// exception escaping `body` goes to std::terminate.
template <typename F>
ChildResult run_child(const std::vector<EnvVar>& env, F body) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDERR_FILENO);
        for (const auto& [name, value] : env) {
            if (value != nullptr) {
                setenv(name, value, 1);
            } else {
                unsetenv(name);
            }
        }
        [&]() noexcept { _exit(body()); }();
    }
    close(fds[1]);
    ChildResult result;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) result.err.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return result;
}

}  // namespace mirt::test
