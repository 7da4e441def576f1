#pragma once

#include <memory>
#include <string>

namespace orva::test {

// A server's certificate (PEM, with its issuer's after it) and private key (PEM).
struct TlsIdentity {
    std::string certificate_chain;
    std::string private_key;
};

// A throw-away certificate authority made at test time (EC P-256, valid for a day), for TLS
// servers on loopback that a client is told to trust, or not.
class TestAuthority {
  public:
    explicit TestAuthority(const std::string &name);
    ~TestAuthority();
    TestAuthority(const TestAuthority &) = delete;
    TestAuthority &operator=(const TestAuthority &) = delete;

    // The authority's own certificate, PEM and DER.
    const std::string &certificate_pem() const { return pem_; }
    const std::string &certificate_der() const { return der_; }
    // A server certificate for `host` (a DNS name, or an IPv4 address, in its subjectAltName)
    // signed by this authority.
    TlsIdentity issue(const std::string &host) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string pem_;
    std::string der_;
};

} // namespace orva::test
