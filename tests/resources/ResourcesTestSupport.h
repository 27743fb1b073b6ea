#pragma once
// Brings the resource registry (and, where asked, the string tables) up and down around a test.

#include <string>

#include <gtest/gtest.h>

#include "Osp/Base/String.h"
#include "Res.h"
#include "Str.h"

using Osp::Base::String;

inline std::string utf8(const String* s) { return s ? s->ToUtf8() : std::string("<null>"); }

class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override { Res::static_ctor(); }
    void TearDown() override { Res::static_dtor(); }
};

// The registry as start-up leaves it: its own ids, the saving screen's placeholder at 12, then
// the string tables.
class StringTableFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Res::static_ctor();
        placeholderId = Res::addStr(new String());
        Str::static_ctor();
    }
    void TearDown() override {
        Str::static_dtor();
        Res::static_dtor();
    }
    std::int32_t placeholderId = -1;
};
