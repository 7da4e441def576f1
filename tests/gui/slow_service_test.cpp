// The real engine behind the window, waiting on a cloud service that never answers: the window
// keeps drawing while the line waits, and the answer arrives within the step limits.
#include <QElapsedTimer>

#include "orva/core/engine.hpp"
#include "orva/ui/texts.hpp"
#include "tests/support/gemini_fake.hpp"
#include "tests/support/ollama_fake.hpp"
#include "tests/support/sandbox.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/stand_ins.hpp"
#include "tests/support/temp_dir.hpp"
#include "window_fixture.hpp"

namespace orva::test {
namespace {

TEST(SlowService, TheOrbKeepsTurningWhileTheCloudHangs) {
    Sandbox sandbox;
    only_stand_ins_on_path(sandbox);
    ScopedEnv env{{"GEMINI_API_KEY", "AIzaORVA-window-test-key"}, {"GOOGLE_API_KEY", std::nullopt}};
    GeminiFake gemini;
    gemini.misbehave(Fault::NeverAnswer);
    OllamaFake ollama;
    ollama.server().on("/api/chat", [](const LoopbackHttpServer::Request &) {
        const nlohmann::json reply{{"model", "qwen2.5:3b"},
                                   {"message", {{"role", "assistant"}, {"content", "Jawapan tempatan."}}}};
        return LoopbackHttpServer::Reply{200, reply.dump(), "application/json", {}};
    });
    write_file(sandbox.root() / "data" / "config" / "settings.json",
               nlohmann::json{{"ollama_url", ollama.origin()}}.dump());
    std::filesystem::create_directories(sandbox.root() / "project" / "config");

    constexpr double CLOUD_LIMIT = 2.0;
    AppParts parts;
    parts.roots = Roots{sandbox.root() / "project", sandbox.root() / "data"};
    parts.make_core = [&](const std::filesystem::path &project, const std::filesystem::path &data) {
        ServiceAddresses addresses;
        addresses.gemini_endpoint = gemini.origin() + GeminiFake::PATH;
        // Nothing listens here: lookups and translations fail at once.
        addresses.knowledge = {"http://127.0.0.1:9", "http://127.0.0.1:9", "http://127.0.0.1:9", "http://127.0.0.1:9"};
        auto core = std::make_shared<ORVACore>(project, data, addresses);
        core->limits().cloud_answer = net::Seconds(CLOUD_LIMIT);
        return core;
    };
    parts.warm_ai = [](Assistant &core) { return core.warm_ai(); };
    parts.ai_provider = [](Assistant &core) { return core.ai_provider(); };
    parts.make_speech = [](Assistant &, const Roots &) { return Speech{}; };
    ORVAApp app(std::move(parts));
    app.root->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.root));

    app.entry->setFocus();
    app.entry->setText(QStringLiteral("ceritakan sesuatu yang lucu"));
    QTest::keyClick(app.entry, Qt::Key_Return);
    ASSERT_TRUE(app.busy);

    QElapsedTimer watch;
    watch.start();
    std::vector<double> phases{app.orb_phase};
    while (app.busy && watch.elapsed() < 15000) {
        QTest::qWait(10);
        if (app.orb_phase != phases.back())
            phases.push_back(app.orb_phase);
    }
    ASSERT_FALSE(app.busy) << "no reply within the cloud's limit and the local answer";
    // The cloud's limit plus the local steps, with room for a busy machine.
    EXPECT_LT(watch.elapsed(), (CLOUD_LIMIT + 3.5) * 1000);
    // The orb moves every frame; a window thread blocked on the cloud would leave it still.
    EXPECT_GE(phases.size(), static_cast<std::size_t>(CLOUD_LIMIT * 10)) << "the orb stood still";
    EXPECT_EQ(app.chat->document()->lastBlock().text(), QStringLiteral("Jawapan tempatan."));
    EXPECT_EQ(app.ai_badge->text(), QString::fromUtf8(badge_look("ollama_fallback").text));
}

} // namespace
} // namespace orva::test
