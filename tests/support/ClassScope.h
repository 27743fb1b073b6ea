#pragma once
// The class initialisers a fixture needs, run in the application's start-up order, and their
// finalisers in the same order when the scope ends, as the application does:
//   ClassScope classes{"Res", "Str"};
// A name outside the start-up table fails the test at once.

#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "screens/TfMidlet.h"

class ClassScope {
public:
    ClassScope(std::initializer_list<const char*> names) : names_(names) {
        ok_ = TfMidlet::static_ctors(names_);
        EXPECT_TRUE(ok_) << "a class name that is not in the start-up table";
    }
    ~ClassScope() {
        if (ok_) TfMidlet::static_dtors(names_);
    }
    ClassScope(const ClassScope&) = delete;
    ClassScope& operator=(const ClassScope&) = delete;

private:
    std::vector<const char*> names_;
    bool ok_ = false;
};
