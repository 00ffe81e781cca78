#include "serial/RefusingFolder.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace serial {
namespace {

// The system's own bound on the links one path may pass through.
constexpr int kMostLinks = 40;

// The parts of `path` between its separators, last part first, so that the next one to walk is
// at the back.
std::vector<std::string> PartsLastFirst(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t end = path.size();
    while (end > 0) {
        const std::size_t slash = path.rfind('/', end - 1);
        const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
        if (const std::string part = path.substr(begin, end - begin); !part.empty() && part != ".")
            parts.push_back(part);
        if (slash == std::string::npos) break;
        end = slash;
    }
    return parts;
}

std::string Below(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

}  // namespace

// Walks the path a part at a time: a part that cannot be looked at for want of permission means
// the folder it sits in refuses the search.
std::string RefusingFolder(const std::string& path) {
    std::string folder = path.starts_with('/') ? "/" : ".";
    std::vector<std::string> left = PartsLastFirst(path);
    int links = 0;
    while (!left.empty()) {
        const std::string next = Below(folder, left.back());
        left.pop_back();
        struct stat info {};
        if (::lstat(next.c_str(), &info) != 0) return errno == EACCES ? folder : std::string();
        if (!S_ISLNK(info.st_mode)) {
            folder = next;
            continue;
        }
        // A link: the walk goes on through what it names, from the folder the link is in.
        char target[PATH_MAX];
        const ssize_t size = ::readlink(next.c_str(), target, sizeof target);
        if (size <= 0 || size == ssize_t{sizeof target} || ++links > kMostLinks) return {};
        const std::string named(target, static_cast<std::size_t>(size));
        if (named.starts_with('/')) folder.assign(1, '/');
        for (std::string& part : PartsLastFirst(named)) left.push_back(std::move(part));
    }
    return {};
}

}  // namespace serial
