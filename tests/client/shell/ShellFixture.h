#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "framework/resource/ResourceComponent.h"
#include "shell/ProcedureBase.h"

namespace rb::engine {
class GameObject;
}

namespace rb::test {

// Stands in for the login procedure: the configuration procedure's hand-over point.
class LoginStandIn : public rb::ProcedureBase {
public:
    void OnEnter(framework::ProcedureManager& owner) override;
    inline static int Entered = 0;
};

// A start-up scene built in code: one object with the framework components, one with the entry, and a
// fresh data folder for the settings store. The asset root is the checkout's.
class ShellFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the scene; the entry's first frame (the next frame) fills GameEntry and starts the machine.
    void BuildStartScene(framework::ResourceMode mode, const std::string& entrance = "ProcedureInit",
                         bool editorMode = false);
    // Loads the shipped start-up scene, build index 0, as the client does.
    void LoadLauncher();
    // Frames until the machine has entered its first procedure.
    bool RunUntilStarted();
    // The current procedure is of type T.
    template <class T>
    bool InProcedure() const;

    std::filesystem::path m_DataFolder;
    framework::ResourceMode m_Mode = framework::ResourceMode::Updatable;
    std::string m_Entrance = "ProcedureInit";
    bool m_EditorMode = false;
};

} // namespace rb::test

#include "framework/procedure/ProcedureComponent.h"
#include "shell/GameEntry.h"

template <class T>
bool rb::test::ShellFixture::InProcedure() const {
    return GameEntry::Procedure != nullptr && dynamic_cast<T*>(GameEntry::Procedure->CurrentProcedure()) != nullptr;
}
