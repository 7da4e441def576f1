/*
 * Follows service addresses from environment variables into ServiceAddresses, and from there,
 * together with the settings file, into the clients that ORVACore builds. The first two tests read
 * the environment alone, once without overrides and once with them. The last passes addresses to
 * the core directly and uses a local server to see whether construction sends anything.
 */
#include "orva/setup/environment.hpp"

#include <gtest/gtest.h>

#include "orva/core/engine.hpp"
#include "tests/support/loopback_http.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using orva::test::ScopedEnv;

const std::vector<std::string> VARIABLES{"ORVA_GEMINI_URL",     "ORVA_WIKIPEDIA_EN_URL", "ORVA_WIKIPEDIA_MS_URL",
                                         "ORVA_WEB_SEARCH_URL", "ORVA_TRANSLATE_URL",    "ORVA_YOUTUBE_URL"};

TEST(ServiceAddresses, UnsetOrEmptyVariablesKeepThePublicServices) {
    ScopedEnv env;
    // Every variable is put into a known state, so one set in the shell that runs the tests cannot
    // change the result. The Gemini variable is set but empty and the others are removed, which
    // covers both ways of giving no address.
    for (const auto &name : VARIABLES)
        env.set(name, name == "ORVA_GEMINI_URL" ? std::optional<std::string>("") : std::nullopt);
    const auto addresses = orva::service_addresses_from_environment();
    EXPECT_EQ(addresses.gemini_endpoint, "https://generativelanguage.googleapis.com/v1beta/interactions");
    EXPECT_EQ(addresses.knowledge.wikipedia_en, "https://en.wikipedia.org");
    EXPECT_EQ(addresses.knowledge.wikipedia_ms, "https://ms.wikipedia.org");
    EXPECT_EQ(addresses.knowledge.web_search, "https://www.bing.com");
    EXPECT_EQ(addresses.knowledge.translate, "https://translate.googleapis.com");
    EXPECT_EQ(addresses.actions.youtube_base_url, "https://www.youtube.com");
}

TEST(ServiceAddresses, EachVariableReplacesItsServicesOriginOnly) {
    // The trailing slash on the Gemini address must not double up when the path is added: the
    // result has one slash before v1beta.
    ScopedEnv env{{"ORVA_GEMINI_URL", "http://127.0.0.1:8123/"},
                  {"ORVA_WIKIPEDIA_EN_URL", "http://127.0.0.1:8124"},
                  {"ORVA_WIKIPEDIA_MS_URL", "http://localhost:8125"},
                  {"ORVA_WEB_SEARCH_URL", "http://127.0.0.1:8126"},
                  {"ORVA_TRANSLATE_URL", "https://127.0.0.1:8127"}};
    const auto addresses = orva::service_addresses_from_environment();
    EXPECT_EQ(addresses.gemini_endpoint, "http://127.0.0.1:8123/v1beta/interactions");
    EXPECT_EQ(addresses.knowledge.wikipedia_en, "http://127.0.0.1:8124");
    EXPECT_EQ(addresses.knowledge.wikipedia_ms, "http://localhost:8125");
    EXPECT_EQ(addresses.knowledge.web_search, "http://127.0.0.1:8126");
    EXPECT_EQ(addresses.knowledge.translate, "https://127.0.0.1:8127");
}

TEST(ServiceAddresses, CoreHandsThemAndItsSettingsToTheClientsWithoutARequest) {
    orva::test::LoopbackHttpServer server;
    orva::test::TempDir dir{"orva-core"};
    // The Ollama address is written with a slash at its end, and the client is expected to hold it
    // without.
    orva::test::write_file(dir / "project" / "config" / "settings.json",
                           R"({"google_ai_model":"gemini-test","ollama_url":")" + server.base_url() +
                               R"(/","ollama_model":"llama3:8b"})");
    orva::ServiceAddresses addresses;
    // The whole endpoint is given here, path included, unlike the environment variable, which
    // holds only the origin.
    addresses.gemini_endpoint = server.base_url() + "/v1beta/interactions";
    addresses.knowledge = {server.base_url(), server.base_url(), server.base_url(), server.base_url()};
    const orva::ORVACore core(dir / "project", dir / "data", addresses);

    EXPECT_EQ(core.google().model, "gemini-test");
    EXPECT_EQ(core.google().endpoint(), server.base_url() + "/v1beta/interactions");
    EXPECT_EQ(core.ollama().base_url, server.base_url());
    EXPECT_EQ(core.ollama().model, "llama3:8b");
    EXPECT_EQ(core.knowledge().addresses().translate, server.base_url());
    // Building the core must not contact any service; the server would have recorded a request to
    // its address.
    EXPECT_TRUE(server.requests().empty());

    // No settings file was written under this project folder, so the models and the Ollama address
    // are the built-in defaults.
    const orva::ORVACore plain(dir / "other", dir / "data2");
    EXPECT_EQ(plain.google().model, "gemini-3.6-flash");
    EXPECT_EQ(plain.ollama().base_url, "http://127.0.0.1:11434");
    EXPECT_EQ(plain.ollama().model, "qwen2.5:3b");
}

} // namespace
