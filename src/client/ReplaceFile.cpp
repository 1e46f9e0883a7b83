/*
 * Replaces a file by writing a temporary one in the same directory and renaming it over the old.
 * Links are followed first, because a rename onto a link would replace the link itself and leave
 * the file behind it as it was. Once the temporary file exists, each way to fail unlinks it before
 * returning.
 */
#include "client/ReplaceFile.hpp"

#include "platform/log/Printable.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sneak::client {

namespace fs = std::filesystem;

fs::path LinkTarget(const fs::path& file) {
    std::error_code ec;
    fs::path target = file;
    // The limit on hops ends the walk when links form a circle.
    for (int hops = 0; hops < 40 && fs::is_symlink(target, ec); ++hops) {
        fs::path next = fs::read_symlink(target, ec);
        if (ec) break;
        // A relative link counts from the directory that holds it: /a/b/cfg pointing to ../c gives
        // /a/b/../c.
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

bool ReplaceFile(const fs::path& file, std::string_view bytes, std::string& error) {
    const fs::path target = LinkTarget(file);
    auto quoted = [](const fs::path& p) { return "\"" + Printable(p.string(), 200) + "\""; };
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        error = "cannot write " + quoted(file) + ": it is a directory";
        return false;
    }
    // A fresh name of our own beside the target: never a file or link someone left there.
    std::string temp = target.string() + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot write " + quoted(file) + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp creates the file with mode 0600, which the rename would otherwise carry over to the
    // target.
    bool ok = ::fchmod(fd, 0644) == 0;
    for (size_t done = 0; ok && done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok)
            done += size_t(n);
        else if (n == 0)
            errno = ENOSPC;
    }
    ok = ok && ::fsync(fd) == 0;
    // Kept now, because close may change errno before the message is made.
    int why = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        error = "cannot put " + quoted(file) + " in place: " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (!ok) {
        error = "cannot write " + quoted(file) + ": " + std::strerror(why);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace sneak::client
