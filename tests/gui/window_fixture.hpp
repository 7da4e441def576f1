#pragma once

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "orva/core/engine.hpp"
#include "orva/setup/environment.hpp"
#include "orva/ui/app.hpp"
#include "orva/ui/chat_log.hpp"
#include "orva/ui/command_entry.hpp"
#include "stand_in_assistant.hpp"

namespace orva::test {

// One window over a stand-in assistant in temporary folders, shown on the offscreen platform.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override { open_window(); }

    // What stands behind the stand-in: nothing for tests of the window alone.
    virtual std::shared_ptr<Assistant> make_engine(const std::filesystem::path &, const std::filesystem::path &) {
        return nullptr;
    }

    void open_window(AppParts parts = {}) {
        ASSERT_TRUE(folder.isValid());
        const std::filesystem::path where = folder.path().toStdString();
        parts.roots = Roots{where / "project", where / "data"};
        std::filesystem::create_directories(where / "project");
        parts.make_core = [this](const std::filesystem::path &project, const std::filesystem::path &data) {
            core = std::make_shared<StandInAssistant>(make_engine(project, data));
            return core;
        };
        // The real check may still be asking for a local model when a short test ends, and a
        // thread left inside the network code races the process's exit.
        if (!parts.warm_ai)
            parts.warm_ai = [](Assistant &) { return std::string("none"); };
        if (!parts.ai_provider)
            parts.ai_provider = [](Assistant &) { return std::string("google"); };
        if (!parts.system_status)
            parts.system_status = [this](Assistant &) { return status_source(); };
        if (!parts.make_speech)
            parts.make_speech = [this](Assistant &, const Roots &) { return recording_speech(); };
        app = std::make_unique<ORVAApp>(std::move(parts));
        app->root->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->root));
        app->root->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(app->root));
        // The rest of start-up follows the first frame.
        ASSERT_TRUE(QTest::qWaitFor([this] { return app->started; }, 5000));
    }

    // Remembers what the window hands to the speech service: `spoken` what it says in the end,
    // `speech_calls` every call in order.
    Speech recording_speech() {
        Speech speech;
        speech.say = [this](const std::string &reply) {
            spoken.push_back(reply);
            speech_calls.push_back("say:" + reply);
        };
        speech.close = [this] { ++speech_closed; };
        speech.stop = [this] { speech_calls.push_back("stop"); };
        speech.begin_reply = [this] { speech_calls.push_back("begin"); };
        speech.add_text = [this](std::string_view piece) { speech_calls.push_back("add:" + std::string(piece)); };
        speech.finish_reply = [this](const std::string &shown) {
            spoken.push_back(shown);
            speech_calls.push_back("finish:" + shown);
        };
        speech.set_muted = [this](bool muted) { speech_calls.push_back(muted ? "mute" : "unmute"); };
        return speech;
    }

    void TearDown() override {
        if (core) {
            core->delay = std::chrono::milliseconds(0);
            // A line left waiting for a stop would outlive the test.
            core->stop();
        }
        app.reset();
    }

    void type_and_enter(const QString &text) {
        app->entry->setFocus();
        app->entry->setText(text);
        QTest::keyClick(app->entry, Qt::Key_Return);
    }

    // Runs the window's events until the reply of the line in progress has been shown.
    bool wait_until_ready(int timeout_ms = 10000) {
        return QTest::qWaitFor([this] { return !app->busy; }, timeout_ms);
    }

    // The chat log's blocks as (style, text), in order.
    std::vector<std::pair<QString, QString>> chat_blocks() const {
        std::vector<std::pair<QString, QString>> blocks;
        for (auto block = app->chat->document()->begin(); block.isValid(); block = block.next())
            blocks.emplace_back(chat_block_style(block), block.text());
        return blocks;
    }

    std::pair<QString, QString> last_block() const { return chat_blocks().back(); }

    QTemporaryDir folder;
    std::shared_ptr<StandInAssistant> core;
    std::unique_ptr<ORVAApp> app;
    std::vector<std::string> spoken;
    std::vector<std::string> speech_calls;
    int speech_closed = 0;
    std::function<ActionResult()> status_source = [] {
        ActionResult result = ActionResult::ok("status");
        result.data = nlohmann::ordered_json{{"ram", 37}, {"disk_free", 120.25}};
        return result;
    };
};

// The same window over the real engine and its store, for tests of the whole program: the
// stand-in in front of it only records the lines.
class ProgramWindowTest : public WindowTest {
  protected:
    std::shared_ptr<Assistant> make_engine(const std::filesystem::path &project,
                                           const std::filesystem::path &data) override {
        return std::make_shared<ORVACore>(project, data, service_addresses_from_environment());
    }
};

} // namespace orva::test
