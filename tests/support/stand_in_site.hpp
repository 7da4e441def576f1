#pragma once

#include <gtest/gtest.h>

#include "tests/support/loopback_http.hpp"
#include "tests/support/stand_ins.hpp"

namespace orva::test {

// A sandbox whose PATH holds only the stand-ins a test adds, beside a loopback server that
// plays the web sites the actions reach.
class StandInSiteTest : public ::testing::Test {
  protected:
    void SetUp() override { only_stand_ins_on_path(sandbox); }

    Sandbox sandbox;
    LoopbackHttpServer site;
};

} // namespace orva::test
