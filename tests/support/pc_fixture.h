// A powered-on PC on a fresh scripted host, for in-process tests.
#pragma once

#include <gtest/gtest.h>

#include "host/scripted_host.h"
#include "pc/machine.h"

struct PcFixture : ::testing::Test {
    host::ScriptedHost host;

    explicit PcFixture(const pc::Setup& setup = pc::Setup()) {
        pc::power_on(setup);
        pc::attach_host(&host);
    }
    ~PcFixture() override { pc::attach_host(nullptr); }
};
