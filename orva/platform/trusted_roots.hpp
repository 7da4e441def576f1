#pragma once

#include <string>
#include <vector>

namespace orva::platform {

// The certificate authorities the system trusts, each as DER bytes, for a TLS library that does
// not read the system's own store. Empty where that library's default locations are the
// system's (Linux: /etc/ssl, and SSL_CERT_FILE / SSL_CERT_DIR); on Windows the "ROOT" store.
std::vector<std::string> trusted_root_certificates();

} // namespace orva::platform
