/*
 * Checks the player's ad cooldown, money and holdings, and the sorting of props into held ones and
 * weapons. The fixture points the data folder, the settings and the clock at its own members
 * before it creates the player instance. A test can then store a stamp, move the clock by hand and
 * ask the player again. The prop check needs none of this and runs without the fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "framework/setting/SettingComponent.h"
#include "login/PlayerData.h"
#include "login/TimeUtility.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"

using namespace rb;
using rb::engine::LogCapture;
using rb::engine::LogLevel;

namespace {

class PlayerDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Folder = std::filesystem::temp_directory_path() / ("rb-player-" + std::to_string(::getpid()));
        // The folder is named after the process id, so a run that reuses an id could find old
        // files there.
        std::filesystem::remove_all(m_Folder);
        engine::Application::SetPersistentDataPath(m_Folder.string());
        GameEntry::Setting = &m_Setting;
        // The lambda reads m_Now at each call, so changing the member moves the time. It also
        // holds this, which is why TearDown must take the clock away before the fixture is gone.
        TimeUtility::SetClock([this] { return m_Now; });
        PlayerData::InitData();
    }
    void TearDown() override {
        TimeUtility::SetClock(nullptr);
        PlayerData::SetInstance(nullptr);
        GameEntry::Setting = nullptr;
        engine::Application::ResetForTests();
        std::filesystem::remove_all(m_Folder);
    }

    std::filesystem::path m_Folder;
    framework::SettingComponent m_Setting;
    std::int64_t m_Now = 1'700'000'000'000;
};

TEST_F(PlayerDataTest, AdCooldownLastsSixtySeconds) {
    PlayerData& player = *PlayerData::Instance();
    EXPECT_FALSE(player.IsInAdCooldown()); // a fresh installation
    player.UpdateShowAdTime();
    EXPECT_EQ(player.PreMissionReqTime, m_Now);
    EXPECT_EQ(m_Setting.GetString(Constant::PlayerPrefsKey::LastShowAdTime), std::to_string(m_Now));
    m_Now += 59'900;
    EXPECT_TRUE(player.IsInAdCooldown());
    // Now exactly 60'000 ms have passed since the ad, and that is already outside the cooldown:
    // the limit itself does not count.
    m_Now += 100;
    EXPECT_FALSE(player.IsInAdCooldown());
}

TEST_F(PlayerDataTest, AStoredTimeThatCannotBeTrustedMeansCooldown) {
    // Three texts that are not plainly a number, and one stamp a second ahead of the clock.
    for (const std::string& stored :
         std::vector<std::string>{"abc", "12x", " 5", std::to_string(1'700'000'000'000 + 1000)}) {
        m_Setting.SetString(Constant::PlayerPrefsKey::LastShowAdTime, stored);
        LogCapture log;
        EXPECT_TRUE(PlayerData::Instance()->IsInAdCooldown()) << stored;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "error lastShowAdTime:" + stored)) << stored;
    }
    // The clock stands at 1'700'000'000'000, so this stamp is 1000 ms old. An empty text has no
    // age and gives -1.
    EXPECT_EQ(TimeUtility::DeltaTime("1699999999000"), 1000);
    EXPECT_EQ(TimeUtility::DeltaTime(""), -1);
}

// The settings file is the player's to edit; the oldest stamp there is must not overflow the clock arithmetic.
TEST_F(PlayerDataTest, AStampAtTheStartOfTimeIsLongPast) {
    const std::string oldest = std::to_string(std::numeric_limits<std::int64_t>::min());
    // The true difference is 2^63 plus the clock's value, more than an int64 can hold, so the
    // largest value is returned instead.
    EXPECT_EQ(TimeUtility::DeltaTime(oldest), std::numeric_limits<std::int64_t>::max());
    m_Setting.SetString(Constant::PlayerPrefsKey::LastShowAdTime, oldest);
    EXPECT_FALSE(PlayerData::Instance()->IsInAdCooldown());
}

TEST_F(PlayerDataTest, MoneyAndHoldings) {
    PlayerData& player = *PlayerData::Instance();
    player.Propertys.Money = 250.5f;
    EXPECT_TRUE(player.HasEnoughMoney(250.5f));
    EXPECT_TRUE(player.HasEnoughMoney(0));
    EXPECT_FALSE(player.HasEnoughMoney(250.51f));

    ptm::PlayerStockItem item;
    item.set_stockid(9);
    item.set_count(3);
    // A trade answered before the first holdings reply starts the holdings.
    player.UpdateStockCount(item);
    ASSERT_TRUE(player.Stocks.has_value());
    EXPECT_EQ(player.Stocks->at(9).count(), 3);
    item.set_count(5);
    player.UpdateStockCount(item);
    // The second update for stock 9 replaces the first: the count goes from 3 to 5, not to 8, and
    // no second entry appears.
    ASSERT_EQ(player.Stocks->size(), 1u);
    EXPECT_EQ(player.Stocks->at(9).count(), 5);
}

TEST(HandPropTest, WhichPropsAreHeldAndWhichAreWeapons) {
    // EPropType value -> held in hand, weapon.
    const std::tuple<ptm::EPropType, bool, bool> cases[] = {
        {ptm::NormalPropType, false, false}, {ptm::TrapProp, false, false},   {ptm::Weapon, true, true},
        {ptm::Food, false, false},           {ptm::Collect, true, false},     {ptm::Material, false, false},
        {ptm::ShowInfo, false, false},       {ptm::WeaponRanged, true, true},
    };
    // Collect keeps the two questions apart: it is held in hand but is no weapon.
    for (const auto& [type, bHand, bWeapon] : cases) {
        HandProp prop;
        prop.PropType = type;
        EXPECT_EQ(prop.IsHandProp(), bHand) << type;
        EXPECT_EQ(prop.IsWeapon(), bWeapon) << type;
    }
}

} // namespace
