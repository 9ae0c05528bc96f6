#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace QN::platform {

static socklen_t makeAddress(const char* name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    // Abstract namespace: the leading zero byte keeps it off the file system, and the
    // kernel frees the name with the last descriptor.
    // The user's runtime folder joins the name when there is one, so a session with a
    // private runtime folder (a sandbox, a test) has its own instance.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr) runtime = "";
    int length = std::snprintf(address.sun_path + 1, sizeof(address.sun_path) - 1, "%s-%u%s%s", name,
                               static_cast<unsigned>(getuid()), runtime[0] != 0 ? "@" : "", runtime);
    if (length < 0) length = 0;
    size_t used = static_cast<size_t>(length) + 1;
    if (used > sizeof(address.sun_path)) used = sizeof(address.sun_path);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + used);
}

SingleInstanceLock::SingleInstanceLock(const char* name) {
    sockaddr_un address;
    socklen_t length = makeAddress(name, address);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(fd, 4) == 0) {
        mSocket = fd;
        return;
    }
    close(fd);
    // Someone holds the name: ask it to come to the front.
    int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0) return;
    if (connect(client, reinterpret_cast<sockaddr*>(&address), length) == 0) {
        const char request = 'R';
        ssize_t sent = send(client, &request, 1, MSG_NOSIGNAL);
        (void)sent;
    }
    close(client);
}

SingleInstanceLock::~SingleInstanceLock() {
    if (mSocket >= 0) close(mSocket);
}

bool SingleInstanceLock::takeRaiseRequest() {
    if (mSocket < 0) return false;
    bool requested = false;
    for (;;) {
        int client = accept4(mSocket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) break;
        // Any connection is a request; the second instance may exit before writing.
        requested = true;
        close(client);
    }
    return requested;
}

}  // namespace QN::platform
