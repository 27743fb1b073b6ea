// The two language lists: the one of the first start and the options' language view.

#include "AppTestSupport.h"

#include <functional>

using namespace apptest;

namespace {

class AppLanguageTest : public AppTest {
protected:
    // The label texts of the soft-key bar in the current language.
    std::string selectLabel() const { return text(Str::str_SK_SELECT); }

    // The options' language view, from a first start in English.
    void toLanguageView() {
        startToOptions();
        activateRow(2, OPTIONS_ROWS);
        ASSERT_EQ(labels(), (Labels{Res::Null, Str::str_SK_SELECT, Str::str_SK_BACK}));
    }
};

} // namespace

TEST_F(AppLanguageTest, FocusingANameOnTheFirstListSwitchesTheLanguageAtOnce) {
    host->start();
    std::string english = selectLabel();
    tapRow(2, 5); // Español, focused only
    EXPECT_EQ(host->current(), G::stateFirstLang);
    EXPECT_EQ(Res::getCurrLangIndex(), 2);
    EXPECT_NE(selectLabel(), english);
    EXPECT_EQ(settingsText().find("lang="), std::string::npos); // nothing saved yet

    tapRow(2, 5); // the focused name again: chosen
    EXPECT_EQ(host->current(), G::stateSplash);
    EXPECT_NE(settingsText().find("lang=2"), std::string::npos) << settingsText();
}

TEST_F(AppLanguageTest, KeysMoveTheFocusOnTheFirstListWithWrapping) {
    host->start();
    host->key(GameInterface::KEY_DOWN);
    EXPECT_EQ(Res::getCurrLangIndex(), 1);
    host->key(GameInterface::KEY_UP);
    host->key(GameInterface::KEY_UP); // from the first to the last
    EXPECT_EQ(Res::getCurrLangIndex(), 4);
    host->key(GameInterface::KEY_DOWN); // and round again
    EXPECT_EQ(Res::getCurrLangIndex(), 0);
    host->key(GameInterface::KEY_UP);
    host->key(GameInterface::KEY_MSK);
    EXPECT_EQ(host->current(), G::stateSplash);
    EXPECT_NE(settingsText().find("lang=4"), std::string::npos) << settingsText();
}

TEST_F(AppLanguageTest, MovingTheFocusAwayAndBackLeavesTheFirstListAsItWas) {
    // Each row the focus leaves is filled anew with the list's colour before its name is drawn.
    host->start();
    ASSERT_TRUE(matchesRef(*host, "firstlang"));
    for (int i = 0; i < 4; i++) host->key(GameInterface::KEY_DOWN);
    for (int i = 0; i < 4; i++) host->key(GameInterface::KEY_UP);
    EXPECT_EQ(Res::getCurrLangIndex(), 0);
    EXPECT_TRUE(matchesRef(*host, "firstlang"));
}

TEST_F(AppLanguageTest, QuitOnTheFirstListEndsWithoutSavingALanguage) {
    host->start();
    tapRow(3, 5); // Français focused
    host->tap(RSK_X, SK_Y);
    EXPECT_FALSE(host->running());
    EXPECT_EQ(settingsText().find("lang="), std::string::npos);

    restart(); // so the next start asks again
    EXPECT_EQ(host->current(), G::stateFirstLang);
    EXPECT_EQ(GameInterface::surroundColor(), 0xFF202020u);
}

TEST_F(AppLanguageTest, BackInTheLanguageViewRestoresTheSavedLanguage) {
    toLanguageView();
    EXPECT_TRUE(matchesRef(*host, "language"));
    std::string english = selectLabel();
    tapRow(1, 5); // Deutsch
    EXPECT_EQ(Res::getCurrLangIndex(), 1);
    EXPECT_NE(selectLabel(), english);

    host->tap(RSK_X, SK_Y); // Back
    EXPECT_EQ(Res::getCurrLangIndex(), 0);
    EXPECT_EQ(selectLabel(), english);
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_SELECT, Str::str_SK_QUIT})); // the list again
    EXPECT_NE(settingsText().find("lang=0"), std::string::npos) << settingsText();
}

TEST_F(AppLanguageTest, ChoosingInTheLanguageViewSavesIt) {
    // Select, a second tap on the focused name and the middle key all choose.
    struct Case {
        const char* how;
        std::function<void()> choose;
    };
    const Case cases[] = {
        {"Select", [this] { host->tap(MSK_X, SK_Y); }},
        {"second tap", [this] { tapRow(4, 5); }},
        {"middle key", [this] { host->key(GameInterface::KEY_MSK); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        host.reset();
        std::filesystem::remove_all(dir);
        host = std::make_unique<Osp::Testhost::AppTestHost>(dir.string());
        toLanguageView();
        tapRow(4, 5); // Italiano
        c.choose();
        EXPECT_EQ(host->current(), G::stateOptions);
        EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_SELECT, Str::str_SK_QUIT}));
        EXPECT_EQ(Res::getCurrLangIndex(), 4);
        EXPECT_NE(settingsText().find("lang=4"), std::string::npos) << settingsText();
    }
}
