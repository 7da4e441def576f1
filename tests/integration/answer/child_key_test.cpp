// The cloud key never reaches a child ORVA starts: shell text, PowerShell text and a planned
// script each print their environment, and none shows the key. (POSIX shell stand-ins; the
// Windows run checks cmd.exe in tests/windows.)
#include "tests/integration/answer/answer_fixture.hpp"

namespace {

using orva::test::API_KEY;

class ChildKey : public orva::test::AnswerFixture {
  protected:
    // The system's tools stay reachable behind the stand-ins: these tests run real programs.
    void SetUp() override {
        AnswerFixture::SetUp();
        env.set("PATH", sandbox.bin().string() + ":/usr/bin:/bin");
    }
};

TEST_F(ChildKey, NoChildSeesTheCloudKeyWhichTheCloudRequestStillCarries) {
    set_key();
    env.set("GOOGLE_API_KEY", API_KEY + "-google");
    env.set("gemini_api_key", API_KEY + "-lower");
    env.set("ORVA_CHILD_MARK", "nampak");
    // PowerShell here is a stand-in that prints the environment it was given.
    orva::test::add_script(sandbox, "pwsh", "/usr/bin/env");
    start();

    EXPECT_TRUE(core->handle("jalankan cmd: env").text.starts_with("PENGESAHAN DIPERLUKAN"));
    const std::string shell = core->handle("sahkan");
    EXPECT_NE(shell.find("ORVA_CHILD_MARK=nampak"), std::string::npos) << shell;

    EXPECT_TRUE(core->handle("jalankan powershell: Write-Output $env:GEMINI_API_KEY").text.starts_with("PENGESAHAN"));
    const std::string powershell = core->handle("sahkan");
    EXPECT_NE(powershell.find("ORVA_CHILD_MARK=nampak"), std::string::npos) << powershell;

    plan("Tunjuk persekitaran", "Get-ChildItem Env:");
    EXPECT_TRUE(core->handle("pasang paparan persekitaran").text.starts_with("PENGESAHAN"));
    const std::string planned = core->handle("sahkan");
    EXPECT_NE(planned.find("ORVA_CHILD_MARK=nampak"), std::string::npos) << planned;

    for (const auto &reply : {shell, powershell, planned}) {
        EXPECT_EQ(reply.find("AIzaORVA"), std::string::npos) << reply;
        EXPECT_EQ(reply.find("GEMINI_API_KEY"), std::string::npos) << reply;
        EXPECT_EQ(reply.find("GOOGLE_API_KEY"), std::string::npos) << reply;
    }
    // The key still goes where it belongs: the planner's request to the cloud.
    const auto requests = gemini.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().headers.at("x-goog-api-key"), API_KEY + "-google");
}

} // namespace
