// Handing bytes to the operating system.
#pragma once

#include <string_view>

namespace ombrelta {

// Writes all of `bytes` to `fd` with as few write(2) calls as the system allows: one, unless it
// takes only part of them. Retries after EINTR. Returns false when the system refuses the write.
bool write_all(int fd, std::string_view bytes);

}  // namespace ombrelta
