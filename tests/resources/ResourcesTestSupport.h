#pragma once
// Brings the resource registry (and, where asked, the string tables) up and down around a test.

#include <string>

#include <gtest/gtest.h>

#include "Osp/Base/String.h"
#include "resources/Res.h"
#include "resources/Str.h"
#include "support/ClassScope.h"

using Osp::Base::String;

inline std::string utf8(const String* s) { return s ? s->ToUtf8() : std::string("<null>"); }

class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override { TfMidlet::static_ctors({"Res"}); }
    void TearDown() override { TfMidlet::static_dtors({"Res"}); }
};

// The registry as start-up leaves it: its own ids, the saving screen's placeholder at 12, then
// the string tables.
class StringTableFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Between the registry and the string tables, as the saving screen registers it.
        TfMidlet::static_ctors({"Res"});
        placeholderId = Res::addStr(new String());
        TfMidlet::static_ctors({"Str"});
    }
    void TearDown() override { TfMidlet::static_dtors({"Res", "Str"}); }
    std::int32_t placeholderId = -1;
};
