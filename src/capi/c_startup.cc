// The start-up routine: once, when the library is loaded, it makes an
// Application object of its own and keeps it while the library stays
// loaded, unless another copy of the library already runs in the process.
//
// How a copy tells: the first copy binds an abstract local socket named
// for the process id ("kovdgm-instance-PID"). A second copy loaded into
// the same process (another path, another link namespace) finds the name
// taken and stands aside. The kernel frees the name with the socket, so a
// crashed process leaves nothing behind, a child started by exec gets a
// name of its own, and the environment stays untouched.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "capi/c_objects.h"
#include "kovdgm/kovdgm.h"

namespace kovdgm::capi {
namespace {

kovdgm_object* own_application = nullptr;
int instance_socket = -1;
bool made_instance = false;

// True when this copy could take the process's instance name; false when
// another copy holds it. A system that refuses the socket itself (a
// sandbox) cannot tell, and counts as the first copy.
bool TakeInstanceName() {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return true;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Abstract names start with a NUL byte and live outside the file system.
  int length = std::snprintf(address.sun_path + 1,
                             sizeof(address.sun_path) - 1,
                             "kovdgm-instance-%ld",
                             static_cast<long>(getpid()));
  socklen_t size = static_cast<socklen_t>(
      offsetof(sockaddr_un, sun_path) + 1 + static_cast<size_t>(length));
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0) {
    instance_socket = fd;
    return true;
  }
  bool taken = errno == EADDRINUSE;
  close(fd);
  return !taken;
}

__attribute__((constructor)) void StartUp() noexcept {
  try {
    if (!TakeInstanceName()) return;
    own_application = NewApplication();
    made_instance = true;
  } catch (...) {
    // Out of memory at load: the library still serves the host's objects.
    own_application = nullptr;
  }
}

__attribute__((destructor)) void ShutDown() noexcept {
  if (own_application != nullptr) kovdgm_release(own_application);
  own_application = nullptr;
  if (instance_socket >= 0) close(instance_socket);
  instance_socket = -1;
}

}  // namespace
}  // namespace kovdgm::capi

extern "C" int32_t kovdgm_startup_instance(void) {
  return kovdgm::capi::made_instance ? 1 : 0;
}
