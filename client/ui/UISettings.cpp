#include "ui/UISettings.h"

#include <array>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "framework/localization/Language.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/setting/SettingComponent.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "shell/SoundComponentExt.h"
#include "shell/SoundConfigs.h"

namespace rb {

namespace {

const std::array<const char*, 4> kLanguages = {"ChineseSimplified", "ChineseTraditional", "English", "Korean"};

void PlayClick() {
    SoundComponentExt::PlayUI(GameEntry::Sound, "click");
}

} // namespace

void UISettings::Awake() {
    if (openBtn != nullptr) {
        openBtn->OnClick().AddListener([this] {
            PlayClick();
            Show();
        });
    }
    if (closeBtn != nullptr) {
        closeBtn->OnClick().AddListener([this] {
            PlayClick();
            Hide();
        });
    }
    for (std::size_t i = 0; i < languageBtns.size() && i < kLanguages.size(); ++i) {
        if (languageBtns[i] != nullptr) {
            languageBtns[i]->OnClick().AddListener([this, i] { OnClickLanguage(static_cast<int>(i)); });
        }
    }
    for (engine::Slider* slider : {musicSlider, soundSlider}) {
        if (slider != nullptr) {
            slider->OnValueChanged().AddListener([this](float) { OnVolumeChange(); });
        }
    }
    Hide();
}

void UISettings::Show() {
    if (GameEntry::Setting != nullptr) {
        if (musicSlider != nullptr) {
            musicSlider->SetValueWithoutNotify(GameEntry::Setting->GetFloat(Constant::Setting::MusicVolume, 1.0f));
        }
        if (soundSlider != nullptr) {
            soundSlider->SetValueWithoutNotify(GameEntry::Setting->GetFloat(Constant::Setting::SoundVolume, 1.0f));
        }
    }
    MarkLanguage();
    if (root != nullptr) {
        root->SetActive(true);
    }
}

void UISettings::Hide() {
    if (root != nullptr) {
        root->SetActive(false);
    }
}

void UISettings::OnClickLanguage(int index) {
    if (index < 0 || index >= static_cast<int>(kLanguages.size()) || GameEntry::Setting == nullptr) {
        return;
    }
    PlayClick();
    // Read at start-up, as the language always is: the forms already made keep their texts until then.
    GameEntry::Setting->SetString(Constant::Setting::Language, kLanguages[static_cast<std::size_t>(index)]);
    GameEntry::Setting->Save();
    MarkLanguage();
}

void UISettings::OnVolumeChange() {
    if (GameEntry::Setting == nullptr) {
        return;
    }
    const float music = musicSlider != nullptr ? musicSlider->Value() : 1.0f;
    const float effects = soundSlider != nullptr ? soundSlider->Value() : 1.0f;
    GameEntry::Setting->SetFloat(Constant::Setting::MusicVolume, music);
    GameEntry::Setting->SetFloat(Constant::Setting::SoundVolume, effects);
    GameEntry::Setting->Save();
    SoundConfigs::ApplyVolumes(music, effects);
}

void UISettings::MarkLanguage() {
    // What is stored for the next start, else the language the client runs in now.
    std::string chosen =
        GameEntry::Setting != nullptr ? GameEntry::Setting->GetString(Constant::Setting::Language, "") : "";
    if (chosen.empty() && GameEntry::Localization != nullptr) {
        chosen = framework::LanguageName(GameEntry::Localization->GetLanguage());
    }
    for (std::size_t i = 0; i < languageBtns.size() && i < kLanguages.size(); ++i) {
        auto* image =
            languageBtns[i] != nullptr ? languageBtns[i]->GetGameObject()->GetComponent<engine::Image>() : nullptr;
        if (image != nullptr) {
            image->SetColor(chosen == kLanguages[i] ? engine::Color{0.95f, 0.65f, 0.15f, 1.0f}
                                                    : engine::Color{0.3f, 0.34f, 0.45f, 1.0f});
        }
    }
}

} // namespace rb
