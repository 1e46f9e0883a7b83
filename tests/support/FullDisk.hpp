#pragma once

// A full disk for one test case: the body runs in a forked child whose files may not grow
// past a limit, so writes past it fail with EFBIG as on a full disk, and what the body
// returns comes back as text. The test process itself keeps writing normally.

#include "platform/log/Log.hpp"

#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sneak::test {

inline std::string SayWithFileLimit(rlim_t bytes, const std::function<std::string()>& body) {
    int out[2];
    if (::pipe(out) != 0) return "no pipe";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Log::SetConsole(false);
        std::string said = body();
        if (::write(out[1], said.data(), said.size()) < 0) ::_exit(3);
        ::_exit(0);
    }
    ::close(out[1]);
    std::string said;
    char buf[512];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        said.append(buf, size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return said;
}

} // namespace sneak::test
