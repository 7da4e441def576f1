/*
 * Builds short-lived X.509 certificates with OpenSSL: a self-signed authority, and server
 * certificates signed by it. The constructor makes the authority's key and certificate once and
 * keeps the PEM and DER forms; issue makes a new key on each call and signs with the authority's.
 * In both, the fields and extensions are set before X509_sign, because the signature covers them.
 */
#include "tests/support/test_authority.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace orva::test {
namespace {

[[noreturn]] void fail(const char *what) {
    throw std::runtime_error(std::string("test authority: ") + what);
}

EVP_PKEY *new_key() {
    EVP_PKEY *key = EVP_EC_gen("P-256");
    if (!key)
        fail("no key");
    return key;
}

// The context tells OpenSSL where to take derived values from: "hash" is computed from the
// subject's key, while "keyid" copies the issuer's key identifier, so the issuer must already
// carry one.
void add_extension(X509 *certificate, X509 *issuer, int nid, const char *value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension || !X509_add_ext(certificate, extension, -1))
        fail("extension");
    // X509_add_ext stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
}

// A certificate for `key` named `common_name`, issued by `issuer` (itself when null).
X509 *new_certificate(EVP_PKEY *key, const std::string &common_name, X509 *issuer, long serial) {
    X509 *certificate = X509_new();
    // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    // Starting an hour back keeps the certificate valid for a clock that runs slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    // This points into the certificate and is no copy, so adding the entry changes the certificate
    // itself. A self-signed one needs the entry in place before its name is reused as the issuer.
    X509_NAME *name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(common_name.c_str()),
                               -1, -1, 0);
    X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : name);
    return certificate;
}

std::string pem_of(X509 *certificate) {
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The bytes belong to the BIO and have no closing null, so they are copied by size before it
    // is freed.
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return pem;
}

} // namespace

struct TestAuthority::Impl {
    EVP_PKEY *key = nullptr;
    X509 *certificate = nullptr;
    ~Impl() {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
};

TestAuthority::TestAuthority(const std::string &name) : impl_(std::make_unique<Impl>()) {
    impl_->key = new_key();
    impl_->certificate = new_certificate(impl_->key, name, nullptr, 1);
    add_extension(impl_->certificate, impl_->certificate, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(impl_->certificate, impl_->certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
    add_extension(impl_->certificate, impl_->certificate, NID_subject_key_identifier, "hash");
    if (!X509_sign(impl_->certificate, impl_->key, EVP_sha256()))
        fail("signing the authority");
    pem_ = pem_of(impl_->certificate);
    // Given a null pointer, i2d_X509 allocates the buffer itself and leaves it to the caller to
    // free.
    unsigned char *der = nullptr;
    const int size = i2d_X509(impl_->certificate, &der);
    der_.assign(reinterpret_cast<const char *>(der), static_cast<std::size_t>(size));
    OPENSSL_free(der);
}

// Defaulted here because unique_ptr needs the complete Impl to delete it.
TestAuthority::~TestAuthority() = default;

TlsIdentity TestAuthority::issue(const std::string &host) const {
    EVP_PKEY *key = new_key();
    X509 *certificate = new_certificate(key, host, impl_->certificate, 2);
    // An address is named as one (a loopback server has no name a fresh machine is sure to know).
    const bool address = host.find_first_not_of("0123456789.") == std::string::npos;
    add_extension(certificate, impl_->certificate, NID_subject_alt_name, ((address ? "IP:" : "DNS:") + host).c_str());
    add_extension(certificate, impl_->certificate, NID_ext_key_usage, "serverAuth");
    add_extension(certificate, impl_->certificate, NID_authority_key_identifier, "keyid:always");
    if (!X509_sign(certificate, impl_->key, EVP_sha256()))
        fail("signing the server's certificate");
    TlsIdentity identity{pem_of(certificate) + pem_, {}};
    BIO *bio = BIO_new(BIO_s_mem());
    // No cipher is given, so the key is written unencrypted and loads without a passphrase.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    identity.private_key.assign(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return identity;
}

} // namespace orva::test
