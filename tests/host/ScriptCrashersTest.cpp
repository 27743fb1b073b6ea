// Every script kept in tests/data/script-crashers (inputs the fuzzer once found harmful, and
// hand-made hostile files) is taken or refused at a line, and every action of a taken one plays,
// each drag line within its bound of moves.

#include <gtest/gtest.h>

#include <filesystem>

#include "HostScript.h"

TEST(ScriptCrashers, EachIsTakenOrRefusedAtALine) {
    std::filesystem::path dir = std::filesystem::path(PARLOMAT_TEST_DATA) / "script-crashers";
    ASSERT_TRUE(std::filesystem::is_directory(dir));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
        SCOPED_TRACE(entry.path().filename().string());
        HostScript s;
        std::string error;
        if (!s.load(entry.path().string(), error)) {
            EXPECT_EQ(error.rfind(entry.path().string() + ": line ", 0), 0u) << error;
            EXPECT_TRUE(s.empty());
        } else {
            HostScript::Cursor c(&s);
            HostScript::Action a;
            std::int32_t line = 0, moves = 0;
            while (c.next(a)) {
                if (a.line != line) moves = 0;
                line = a.line;
                if (a.kind == HostScript::Kind::Move) {
                    EXPECT_LE(++moves, HostScript::kDragMaxSteps);
                }
            }
            EXPECT_TRUE(c.done());
        }
        files++;
    }
    EXPECT_GT(files, 0);
}
