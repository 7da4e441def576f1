// The neural voice over TLS, as it is reached for real: a loopback wss:// server whose
// certificate comes from a test authority. The client trusts what the system trusts (here the
// authority is named through SSL_CERT_FILE, as OpenSSL's default paths allow) and nothing else.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "orva/speech/speech_service.hpp"
#include "orva/speech/voice_client.hpp"
#include "tests/integration/speech/voice_environment.hpp"
#include "tests/support/loopback_voice.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

namespace orva {
namespace {

using namespace std::chrono_literals;

const std::string REPLY = "Selamat pagi.";

class SecureVoice : public ::testing::Test {
  protected:
    void SetUp() override { test::write_file(dir / "trusted.pem", trusted.certificate_pem()); }

    // Folds each outcome into one string so that a table row can compare it: "spoken" when the
    // bytes collected from the callback equal the server's mp3, "audio differs" when they don't,
    // and the error text when the client throws VoiceError. Other exceptions are not caught and
    // fail the test.
    std::string stream_from(const test::LoopbackVoiceServer &server) {
        VoiceClientOptions options;
        options.url = server.url();
        options.connect_timeout = 5s;
        options.read_timeout = 5s;
        std::string audio;
        try {
            VoiceClient(options).stream({REPLY}, [&](std::string_view bytes) { audio.append(bytes); });
        } catch (const VoiceError &e) {
            return e.what();
        }
        return audio == server.mp3() ? "spoken" : "audio differs";
    }

    test::TempDir dir;
    test::TestAuthority trusted{"ORVA Test Root"};
    test::TestAuthority stranger{"Somebody Else"};
    // Must stay below dir, whose path its initializer uses. The variables are set before SetUp
    // writes trusted.pem, which is early enough because a client first connects inside a test
    // body. SSL_CERT_DIR points at the same directory, so the machine's own certificate directory
    // adds no authorities.
    test::ScopedEnv env{{"SSL_CERT_FILE", (dir / "trusted.pem").string()}, {"SSL_CERT_DIR", dir.path().string()}};
};

TEST_F(SecureVoice, OnlyACertificateFromATrustedAuthorityForTheHostIsAccepted) {
    struct Case {
        const char *what;
        const test::TestAuthority &issuer;
        std::string host;
        bool accepted;
    };
    // The last row separates the host check from the authority check: its issuer is trusted, but
    // the certificate names a host other than the one dialled.
    const Case cases[] = {
        {"trusted authority", trusted, "127.0.0.1", true},
        {"unknown authority", stranger, "127.0.0.1", false},
        {"another host name", trusted, "suara.contoh.my", false},
    };
    const auto mp3 = test::speech_mp3(REPLY);
    for (const auto &c : cases) {
        test::LoopbackVoiceServer server(mp3, c.issuer.issue(c.host));
        const auto outcome = stream_from(server);
        if (c.accepted) {
            EXPECT_EQ(outcome, "spoken") << c.what;
            // An ASSERT, because the next line indexes the first connection.
            ASSERT_EQ(server.connections().size(), 1u) << c.what;
            EXPECT_EQ(server.connections()[0].messages.size(), 2u) << c.what;
        } else {
            EXPECT_THAT(outcome, ::testing::StartsWith("Servis suara gagal (TLS)")) << c.what;
            // A refused handshake must not count as a connection, so no message carrying the reply
            // was received.
            EXPECT_TRUE(server.connections().empty()) << c.what;
        }
    }
}

TEST_F(SecureVoice, AnUntrustedServerLeavesTheReplyToTheOfflineVoice) {
    auto &world = test::VoiceWorld::get();
    test::LoopbackVoiceServer server(test::speech_mp3(REPLY), stranger.issue("127.0.0.1"));
    EdgeVoiceOptions options;
    options.client.url = server.url();
    test::TempDir data;
    SpeechService speech(world.project(), SpeechSettings{}, data.path(), nullptr, nullptr, options);
    speech.say(REPLY);
    ASSERT_TRUE(speech.wait_idle(30s));
    EXPECT_EQ(speech.last_backend(), "windows-sapi") << speech.last_error();
    EXPECT_TRUE(server.connections().empty());
    // Shows that the neural voice was really tried. Without it the test would also pass if the
    // service went straight to the offline voice.
    EXPECT_GT(server.tls_refusals(), 0);
}

} // namespace
} // namespace orva
