// Whole-file reads of the storage's small text files.
#include "desktop/file_read.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/text.h"
#include "core/base/utf8.h"
#include "desktop/atomic_write.h"

namespace mirt::desktop {

std::string FileText::error() const {
    if (error_number != 0) return os_error_text(error_number);
    if (not_regular) return "not a regular file";
    if (not_utf8) return "stream did not contain valid UTF-8";
    return {};
}

std::string FileText::error_at(const std::filesystem::path& path) const {
    return error() + " at path " + core::text::debug(path.native());
}

FileText read_text_file(const std::filesystem::path& path, FileKind kind) {
    FileText out;
    const int flags = O_RDONLY | O_CLOEXEC | (kind == FileKind::regular ? O_NONBLOCK : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        out.error_number = errno;
        return out;
    }
    if (kind == FileKind::regular) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            out.error_number = errno;
        } else if (!S_ISREG(st.st_mode)) {
            out.not_regular = true;
        }
        if (!out.ok()) {
            ::close(fd);
            return out;
        }
    }
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.text.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            out.error_number = errno;
            break;
        }
    }
    ::close(fd);
    if (out.error_number == 0 && !core::utf8::valid(out.text)) out.not_utf8 = true;
    return out;
}

}  // namespace mirt::desktop
