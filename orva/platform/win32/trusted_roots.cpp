#include "orva/platform/trusted_roots.hpp"

#include <windows.h>

#include <wincrypt.h>

namespace orva::platform {

// A cross-built OpenSSL's default paths name a folder of the build machine; the user's PC keeps
// its trusted roots in the "ROOT" store.
std::vector<std::string> trusted_root_certificates() {
    std::vector<std::string> certificates;
    HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
    if (!store)
        return certificates;
    for (PCCERT_CONTEXT certificate = CertEnumCertificatesInStore(store, nullptr); certificate;
         certificate = CertEnumCertificatesInStore(store, certificate))
        certificates.emplace_back(reinterpret_cast<const char *>(certificate->pbCertEncoded),
                                  certificate->cbCertEncoded);
    CertCloseStore(store, 0);
    return certificates;
}

} // namespace orva::platform
