#include "ShellFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "framework/BaseComponent.h"
#include "framework/FrameworkRegistry.h"
#include "framework/event/EventComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/localization/LocalizationEvents.h"
#include "framework/setting/SettingComponent.h"
#include "framework/sound/SoundComponent.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "shell/ProcedureConfig.h"
#include "shell/ProcedureInit.h"
#include "shell/ProcedureUpdateResource.h"

using namespace rb;
using rb::engine::Engine;
using rb::framework::FrameworkRegistry;
using rb::framework::Language;
using rb::framework::ResourceMode;

namespace {

using StartupTest = rb::test::ShellFixture;

TEST_F(StartupTest, TheEntryFillsTheRegistryBeforeTheEntranceIsEntered) {
    BuildStartScene(ResourceMode::Updatable);
    EXPECT_EQ(GameEntry::Event, nullptr);
    ASSERT_TRUE(RunUntilStarted());
    EXPECT_EQ(GameEntry::Base, FrameworkRegistry::Get<framework::BaseComponent>());
    EXPECT_EQ(GameEntry::Event, FrameworkRegistry::Get<framework::EventComponent>());
    EXPECT_NE(GameEntry::Localization, nullptr);
    EXPECT_NE(GameEntry::Procedure, nullptr);
    EXPECT_NE(GameEntry::Resource, nullptr);
    EXPECT_NE(GameEntry::Setting, nullptr);
    EXPECT_NE(GameEntry::Sound, nullptr);
    EXPECT_NE(GameEntry::WebRequest, nullptr);
    EXPECT_EQ(GameEntry::Network, nullptr); // not in this scene: left empty

    // The groups and presets of the init procedure.
    const auto* ui = GameEntry::Sound->GetSoundGroup("UI");
    const auto* space = GameEntry::Sound->GetSoundGroup("Space");
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(ui->AgentCount, 10);
    EXPECT_EQ(space->AgentCount, 30);
    EXPECT_TRUE(space->AvoidBeingReplacedBySamePriority);
    EXPECT_FALSE(space->Mute);
    EXPECT_EQ(space->Volume, 1.0f);
}

// Each resource mode's effect on the init procedure's pending loads.
TEST_F(StartupTest, ResourceModesDecideWhenInitHandsOver) {
    struct Case {
        ResourceMode Mode;
        bool bEditor;
        size_t Flags;
    };
    for (const Case& c : {Case{ResourceMode::Updatable, false, 0}, Case{ResourceMode::Editor, true, 1}}) {
        TearDown();
        SetUp();
        BuildStartScene(c.Mode, "ProcedureInit", c.bEditor);
        // Entered and, at the first update of the same frame, handed over.
        ASSERT_TRUE(RunUntilStarted());
        EXPECT_TRUE(InProcedure<ProcedureConfig>());
        auto* init = GameEntry::Procedure->GetProcedure<ProcedureInit>();
        EXPECT_EQ(init->loadedFlags.size(), c.Flags);
    }

    TearDown();
    SetUp();
    BuildStartScene(ResourceMode::Package);
    ASSERT_TRUE(RunUntilStarted());
    auto* init = GameEntry::Procedure->GetProcedure<ProcedureInit>();
    ASSERT_TRUE(InProcedure<ProcedureInit>());
    EXPECT_EQ(init->loadedFlags, (std::map<std::string, bool>{{"InitResourceFlag", false}}));
    // Completion arrives at a later framework update, ahead of that update's procedure step.
    ASSERT_TRUE(Engine::RunUntil([this] { return InProcedure<ProcedureConfig>(); }, 1.0));
    EXPECT_TRUE(init->loadedFlags["InitResourceFlag"]);
}

TEST_F(StartupTest, LanguageRulesAtStartUp) {
    struct Case {
        const char* Name;
        Language Device;
        const char* Stored; // nullptr: nothing stored
        bool bEditorLanguage;
        Language Expected;
        const char* StoredAfter;
        bool bSaved;
    };
    const Case cases[] = {
        {"Korean kept", Language::English, "Korean", false, Language::Korean, "Korean", false},
        {"French replaced", Language::English, "French", false, Language::English, "English", true},
        {"German device", Language::German, nullptr, false, Language::English, "English", true},
        {"unparsable ignored", Language::ChineseTraditional, "Klingon", false, Language::ChineseTraditional, "Klingon",
         false},
        {"editor language", Language::German, "French", true, Language::German, "French", false},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        BuildStartScene(ResourceMode::Updatable, "ProcedureInit", c.bEditorLanguage);
        auto* base = FrameworkRegistry::Get<framework::BaseComponent>();
        base->m_EditorLanguage = c.bEditorLanguage ? "German" : "";
        FrameworkRegistry::Get<framework::LocalizationComponent>()->SetLanguage(c.Device);
        auto* setting = FrameworkRegistry::Get<framework::SettingComponent>();
        if (c.Stored != nullptr) {
            setting->SetString(Constant::Setting::Language, c.Stored); // in memory only: a save shows as a file
        }
        ASSERT_TRUE(RunUntilStarted());
        EXPECT_EQ(GameEntry::Localization->GetLanguage(), c.Expected) << c.Name;
        EXPECT_EQ(setting->GetString(Constant::Setting::Language), c.StoredAfter ? c.StoredAfter : "") << c.Name;
        EXPECT_EQ(std::filesystem::exists(setting->FilePath()), c.bSaved) << c.Name;
    }
}

TEST_F(StartupTest, ConfigWaitsForItsOwnDictionaryThenHandsOverToLogin) {
    BuildStartScene(ResourceMode::Updatable);
    FrameworkRegistry::Get<framework::LocalizationComponent>()->SetLanguage(Language::English);
    ASSERT_TRUE(RunUntilStarted());
    ASSERT_TRUE(InProcedure<ProcedureConfig>());
    auto* config = GameEntry::Procedure->GetProcedure<ProcedureConfig>();
    const std::string key = "Dictionary.Assets/ProjectRes/Localization/English.xml";
    EXPECT_EQ(config->loadedFlags, (std::map<std::string, bool>{{key, false}}));

    // Another dictionary's success adds its own key and releases nothing.
    auto other = std::make_shared<framework::LoadDictionarySuccessEventArgs>();
    other->DictionaryAssetName = "Assets/ProjectRes/Localization/Korean.xml";
    GameEntry::Event->Fire(nullptr, other);
    // A failure report for it is logged twice and changes no flag.
    engine::LogCapture log;
    auto failure = std::make_shared<framework::LoadDictionaryFailureEventArgs>();
    failure->DictionaryAssetName = "Assets/ProjectRes/Localization/Korean.xml";
    failure->ErrorMessage = "broken";
    GameEntry::Event->Fire(nullptr, failure);
    Engine::RunFrames(1);
    EXPECT_TRUE(config->loadedFlags["Dictionary.Assets/ProjectRes/Localization/Korean.xml"]);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "load dictionary Failure Assets/ProjectRes/Localization/Korean.xml"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "broken"));

    ASSERT_TRUE(Engine::RunUntil([] { return rb::test::LoginStandIn::Entered > 0; }, 2.0));
    EXPECT_TRUE(config->loadedFlags[key]);
    EXPECT_EQ(GameEntry::GetRawString("UIMsgBox.Disconnect"),
              "The connection to the server was lost. Please log in again.");
    EXPECT_EQ(rb::test::LoginStandIn::Entered, 1);
}

TEST_F(StartupTest, TheShippedStartSceneReachesLoginWithTheChineseDictionary) {
    LoadLauncher();
    FrameworkRegistry::Get<framework::LocalizationComponent>()->SetLanguage(Language::ChineseSimplified);
    ASSERT_TRUE(Engine::RunUntil([] { return rb::test::LoginStandIn::Entered > 0; }, 5.0));
    EXPECT_EQ(GameEntry::GetRawString("UIMsgBox.Disconnect"), "网络连接已断开，请重新登录。");
    EXPECT_NE(GameEntry::InitCamera, nullptr);
    EXPECT_NE(GameEntry::Entity, nullptr);
    EXPECT_NE(GameEntry::Scene, nullptr);
    EXPECT_NE(GameEntry::UI, nullptr);
    EXPECT_NE(GameEntry::Network, nullptr);
    EXPECT_EQ(GameEntry::Resource->GetResourceMode(), ResourceMode::Package);
}

TEST_F(StartupTest, UpdateResourceWithNothingToUpdateEndsAtItsNextUpdate) {
    BuildStartScene(ResourceMode::Updatable, "ProcedureUpdateResource");
    ASSERT_TRUE(RunUntilStarted());
    EXPECT_TRUE(InProcedure<ProcedureUpdateResource>());
    ASSERT_TRUE(Engine::RunUntil([this] { return InProcedure<ProcedureConfig>(); }, 1.0));
    auto* update = GameEntry::Procedure->GetProcedure<ProcedureUpdateResource>();
    EXPECT_EQ(update->m_UpdateCount, 0);
    EXPECT_TRUE(update->m_UpdateLengthData.empty());
}

TEST_F(StartupTest, UpdateResourceCopiesWhatChangedThenGoesOn) {
    const std::filesystem::path source = m_DataFolder / "UpdateSource";
    std::filesystem::create_directories(source / "Resources");
    std::ofstream(source / "Resources" / "Extra.txt") << "new text";
    BuildStartScene(ResourceMode::Updatable, "ProcedureUpdateResource");
    FrameworkRegistry::Get<framework::ResourceComponent>()->m_UpdateSourcePath = source.string();
    ASSERT_TRUE(Engine::RunUntil([this] { return InProcedure<ProcedureConfig>(); }, 2.0));
    auto* update = GameEntry::Procedure->GetProcedure<ProcedureUpdateResource>();
    EXPECT_EQ(update->m_UpdateCount, 1);
    EXPECT_TRUE(update->m_UpdateAllComplete);
}

TEST_F(StartupTest, RestartFromLoginReturnsToTheEntranceWithNoPlayerData) {
    bool playerData = true;
    GameEntry::DropPlayerData = [&] { playerData = false; };
    LoadLauncher();
    ASSERT_TRUE(Engine::RunUntil([] { return rb::test::LoginStandIn::Entered == 1; }, 5.0));
    auto* oldProcedure = GameEntry::Procedure;

    GameEntry::Restart();
    EXPECT_FALSE(playerData);
    EXPECT_EQ(GameEntry::Procedure, nullptr);
    EXPECT_TRUE(FrameworkRegistry::Components().empty());
    EXPECT_EQ(oldProcedure->CurrentProcedure(), nullptr); // the old machine was shut down

    ASSERT_TRUE(RunUntilStarted());
    EXPECT_TRUE(InProcedure<ProcedureInit>()); // package mode waits for its resources
    ASSERT_TRUE(Engine::RunUntil([] { return rb::test::LoginStandIn::Entered == 2; }, 5.0));
}

} // namespace
