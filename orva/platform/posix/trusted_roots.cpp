#include "orva/platform/trusted_roots.hpp"

namespace orva::platform {

// OpenSSL's default paths are the system's store here.
std::vector<std::string> trusted_root_certificates() {
    return {};
}

} // namespace orva::platform
