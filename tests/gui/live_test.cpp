// The orb, the clock and the telemetry card.
#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>

#include <cmath>
#include <thread>

#include "orva/ui/indicators.hpp"
#include "window_fixture.hpp"

namespace orva::test {
namespace {

// Covers the parts of the window that change without the user: the orb's phase, the clock text and
// the telemetry card. The first test keeps the core busy for two seconds and samples orb and clock
// between short runs of the event loop, so a blocked window thread would show as too few samples.
// The card test swaps the status source and refreshes by hand, and the last one checks the clock's
// formatting without a window.
TEST_F(WindowTest, TheWindowStaysAliveWhileTheCoreTakesTwoSeconds) {
    core->delay = std::chrono::milliseconds(2000);
    type_and_enter(QStringLiteral("soalan yang lambat"));
    ASSERT_TRUE(app->busy);

    // Sample the orb's phase and the clock from the window thread until the reply arrives.
    std::vector<double> phases{app->orb_phase};
    int clock_changes = 0;
    QString last_clock = app->clock_label->text();
    QElapsedTimer watch;
    watch.start();
    while (app->busy && watch.elapsed() < 10000) {
        QTest::qWait(5);
        // The reply can arrive during the wait. Leaving here keeps a phase that may already
        // include an idle step out of the samples.
        if (!app->busy)
            break;
        if (app->orb_phase != phases.back())
            phases.push_back(app->orb_phase);
        if (app->clock_label->text() != last_clock) {
            last_clock = app->clock_label->text();
            ++clock_changes;
        }
    }
    ASSERT_FALSE(app->busy);
    EXPECT_GE(clock_changes, 1);
    ASSERT_GE(phases.size(), 10u) << "the orb stood still while the core worked";
    for (std::size_t i = 1; i < phases.size(); ++i) {
        // Every frame while busy moves by the busy step (a missed sample shows as a multiple).
        const double steps = (phases[i] - phases[i - 1]) / 0.13;
        // A gap of 0.26 is 2 steps and passes. An idle step of 0.055 would be 0.42 steps and fail.
        EXPECT_NEAR(steps, std::round(steps), 1e-6);
        EXPECT_GE(std::round(steps), 1.0);
    }

    // Back at the idle pace, from where it was: no jump.
    const double before = app->orb_phase;
    // Called directly with no event loop in between, so exactly one frame separates the two
    // readings.
    app->_animate();
    EXPECT_NEAR(app->orb_phase - before, 0.055, 1e-9);
}

TEST_F(WindowTest, TheTelemetryCardIsFilledAtStartAndKeepsValuesOnFailure) {
    // Filled right away, not after the first twelve seconds.
    EXPECT_EQ(app->ram_value->text(), "37%");
    EXPECT_EQ(app->disk_value->text(), "120.3 GB");
    EXPECT_EQ(app->cpu_value->text(), QString::number(std::thread::hardware_concurrency()));

    struct Case {
        const char *name;
        std::function<ActionResult()> source;
        QString ram;
        QString disk;
    };
    auto with_data = [](nlohmann::ordered_json data) {
        return [data] {
            ActionResult result = ActionResult::ok("status");
            result.data = data;
            return result;
        };
    };
    // The order matters, because the cases share one window: a failing source must leave the 81%
    // and 7.0 GB of the case before it, and data that is no map must leave 55% and 0.0 GB. Missing
    // keys, by contrast, reset the values.
    const Case cases[] = {
        {"both values", with_data({{"ram", 81}, {"disk_free", 7.04}}), "81%", "7.0 GB"},
        {"source fails", []() -> ActionResult { throw std::runtime_error("gagal"); }, "81%", "7.0 GB"},
        {"no data", [] { return ActionResult::ok("status"); }, "--%", "0.0 GB"},
        {"data without keys", with_data(nlohmann::ordered_json::object()), "--%", "0.0 GB"},
        {"disk of the wrong kind", with_data({{"ram", 55}, {"disk_free", nullptr}}), "55%", "0.0 GB"},
        {"data not a map", with_data(nlohmann::ordered_json::array({1, 2})), "55%", "0.0 GB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        status_source = c.source;
        app->_update_system_card();
        EXPECT_EQ(app->ram_value->text(), c.ram);
        EXPECT_EQ(app->disk_value->text(), c.disk);
    }
}

TEST(ClockText, UsesEnglishMonthsWhateverTheLocale) {
    // A default-constructed QLocale is the current default, kept so that later tests in this
    // process get it back.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Malay, QLocale::Malaysia));
    const QDateTime when(QDate(2025, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(format_clock(when), QString::fromUtf8("05 Mar 2025  \u2022  14:07:09"));
    EXPECT_EQ(format_clock(QDateTime(QDate(2025, 12, 31), QTime(0, 0, 0))),
              QString::fromUtf8("31 Dec 2025  \u2022  00:00:00"));
    QLocale::setDefault(before);
}

} // namespace
} // namespace orva::test
