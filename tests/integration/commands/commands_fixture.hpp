#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "orva/core/engine.hpp"
#include "orva/setup/environment.hpp"
#include "tests/support/replies.hpp"
#include "tests/support/sandbox.hpp"

namespace orva::test {

// The real engine with its store in the sandbox, whose home is the working folder.
class CommandsTest : public ::testing::Test {
  protected:
    Sandbox box;
    std::unique_ptr<ORVACore> core;

    void SetUp() override {
        std::filesystem::create_directories(box.root() / "project" / "config");
        core = std::make_unique<ORVACore>(box.root() / "project", box.root() / "data",
                                          service_addresses_from_environment());
    }

    // `rest` is written with '/', as the tests spell it; the path uses the system's separator, as
    // the replies do.
    std::filesystem::path home(const std::filesystem::path &rest) const { return (box.home() / rest).make_preferred(); }
    // Audit rows, oldest first.
    std::vector<AuditRow> audit() const {
        auto rows = core->store().recent_audit(100000);
        return {rows.rbegin(), rows.rend()};
    }
};

} // namespace orva::test
