#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "orva/core/engine.hpp"
#include "orva/setup/environment.hpp"
#include "tests/support/temp_dir.hpp"

namespace orva::test {

// An engine on a fresh project root (with an empty config/) and its own data root.
class CoreTest : public ::testing::Test {
  protected:
    TempDir dir{"orva-core"};
    std::unique_ptr<ORVACore> core;

    void SetUp() override {
        std::filesystem::create_directories(dir / "project" / "config");
        core = std::make_unique<ORVACore>(dir / "project", dir / "data", service_addresses_from_environment());
    }

    std::vector<MessageRow> messages() const { return core->store().recent_messages(1000); }
    std::vector<AuditRow> audit() const { return core->store().recent_audit(1000); }
};

} // namespace orva::test
