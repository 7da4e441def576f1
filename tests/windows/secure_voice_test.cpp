// The neural voice over TLS on Windows: the client trusts the authorities of the system's
// "ROOT" store (here the run's throw-away prefix), not a folder of the machine that built it.
#include <windows.h>

#include <wincrypt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "orva/platform/trusted_roots.hpp"
#include "orva/speech/speech_service.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/loopback_voice.hpp"
#include "tests/support/sandbox.hpp"
#include "tests/support/test_authority.hpp"

namespace {

using namespace std::chrono_literals;

// The audio need not decode: what counts is that the request reached the server.
const std::string AUDIO = "bukan mp3 sebenar";

// Puts an authority into the current user's own trusted roots (the registry store under
// HKCU\Software\Microsoft\SystemCertificates\Root) for the life of the test.
class TrustedRoot {
  public:
    explicit TrustedRoot(const std::string &der) {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\SystemCertificates\\Root", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key_, nullptr) != ERROR_SUCCESS)
            return;
        store_ = CertOpenStore(CERT_STORE_PROV_REG, 0, 0, 0, key_);
        if (store_)
            added_ = CertAddEncodedCertificateToStore(
                         store_, X509_ASN_ENCODING, reinterpret_cast<const BYTE *>(der.data()),
                         static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, &context_) != FALSE &&
                     // A registry store writes its changes out when told to, or when it closes.
                     CertControlStore(store_, 0, CERT_STORE_CTRL_COMMIT, nullptr) != FALSE;
    }
    ~TrustedRoot() {
        if (context_)
            CertDeleteCertificateFromStore(context_); // frees the context too
        if (store_)
            CertCloseStore(store_, 0);
        if (key_)
            RegCloseKey(key_);
    }
    TrustedRoot(const TrustedRoot &) = delete;
    TrustedRoot &operator=(const TrustedRoot &) = delete;
    bool added() const { return added_; }

  private:
    HKEY key_ = nullptr;
    HCERTSTORE store_ = nullptr;
    PCCERT_CONTEXT context_ = nullptr;
    bool added_ = false;
};

// A second voice that only counts what it was asked to say.
class CountingVoice : public orva::SpeechBackend {
  public:
    std::string name() const override { return "counting"; }
    bool available() override { return true; }
    void speak(const std::string &, const orva::CancelEventPtr &) override { ++spoken; }
    std::atomic<int> spoken{0};
};

class WindowsSecureVoice : public ::testing::Test {
  protected:
    orva::test::Sandbox sandbox;
    orva::test::TestAuthority trusted{"ORVA Test Root"};
    orva::test::TestAuthority stranger{"Somebody Else"};
};

TEST_F(WindowsSecureVoice, OrvaCliSpeaksThroughAServerWhoseAuthorityIsInTheRootStore) {
    TrustedRoot root(trusted.certificate_der());
    ASSERT_TRUE(root.added()) << GetLastError();
    // The store the voice reads sees it (a program started now reads the same).
    const auto roots = orva::platform::trusted_root_certificates();
    EXPECT_NE(std::find(roots.begin(), roots.end(), trusted.certificate_der()), roots.end());
    orva::test::LoopbackVoiceServer server(AUDIO, trusted.issue("127.0.0.1"));
    orva::test::run_cli_output(
        {sandbox.root() / "project", sandbox.root() / "data", {{"ORVA_VOICE_URL", server.url()}}}, {"hai"}, {"--speak"},
        sandbox.home());
    ASSERT_FALSE(server.connections().empty()) << "handshakes refused: " << server.tls_refusals();
    EXPECT_EQ(server.connections()[0].messages.size(), 2u);
}

TEST_F(WindowsSecureVoice, AnUnknownAuthorityLeavesTheReplyToTheOfflineVoice) {
    TrustedRoot root(trusted.certificate_der());
    orva::test::LoopbackVoiceServer server(AUDIO, stranger.issue("127.0.0.1"));
    orva::EdgeVoiceOptions options;
    options.client.url = server.url();
    auto offline = std::make_shared<CountingVoice>();
    orva::SpeechService speech(sandbox.root() / "project", orva::SpeechSettings{}, sandbox.root() / "data", nullptr,
                               offline, options);
    speech.say("Selamat pagi.");
    ASSERT_TRUE(speech.wait_idle(30s));
    EXPECT_EQ(speech.last_backend(), "counting") << speech.last_error();
    EXPECT_GE(offline->spoken.load(), 1);
    EXPECT_TRUE(server.connections().empty());
    EXPECT_GT(server.tls_refusals(), 0);
}

} // namespace
