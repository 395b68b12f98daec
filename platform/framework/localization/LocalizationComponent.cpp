/*
 * Keeps the current language and a key-to-text table, and fills the table from dictionary assets.
 * ReadData asks the resource component for the asset; its callback turns the bytes into text and
 * passes it to ParseData, which calls the helper, which in turn adds each string through
 * AddRawString. The outcome is fired through the event component with the caller's userData. The
 * helper is made on first use from a table of factories shared by all instances.
 */
#include "framework/localization/LocalizationComponent.h"

#include <cstdlib>
#include <sstream>

#include "engine/Log.h"
#include "framework/FrameworkRegistry.h"
#include "framework/event/EventComponent.h"
#include "framework/localization/LocalizationEvents.h"
#include "framework/resource/ResourceComponent.h"

namespace rb::framework {

namespace {

// A function-local static is built on first call, so a type can be registered even during static
// initialisation of another source file.
std::map<std::string, LocalizationComponent::HelperFactory>& HelperFactories() {
    static std::map<std::string, LocalizationComponent::HelperFactory> factories{
        {"Default", [] { return std::make_unique<DefaultLocalizationHelper>(); }}};
    return factories;
}

// The warning is logged even when there is no event component to carry the failure to subscribers.
void FireFailure(const void* sender, const std::string& assetName, const std::string& error, std::any userData) {
    engine::Log::Warning("Load dictionary failure, asset name '" + assetName + "', error message '" + error + "'.");
    if (auto* events = FrameworkRegistry::Get<EventComponent>()) {
        auto e = std::make_shared<LoadDictionaryFailureEventArgs>();
        e->DictionaryAssetName = assetName;
        e->ErrorMessage = error;
        e->UserData = std::move(userData);
        events->Fire(sender, e);
    }
}

} // namespace

bool DefaultLocalizationHelper::ParseData(LocalizationComponent& manager, const std::string& text, const std::any&) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline removes only '\n', so a file with CRLF line ends would otherwise keep a '\r' at
        // the end of each value.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        size_t equals = line.find('=');
        // The first '=' splits the line: "Tip=a=b" gives key "Tip" and value "a=b", and spaces
        // around it are kept. A line without '=' or a key already in the table ends the parse with
        // false; strings added by earlier lines stay.
        if (equals == std::string::npos || !manager.AddRawString(line.substr(0, equals), line.substr(equals + 1))) {
            return false;
        }
    }
    return true;
}

// Registering a name again replaces its factory, but a component that has already made its helper
// keeps that one.
void LocalizationComponent::RegisterHelperType(const std::string& typeName, HelperFactory factory) {
    HelperFactories()[typeName] = std::move(factory);
}

LocalizationComponent::LocalizationComponent() {
    m_Language = SystemLanguage();
    if (m_Language == Language::Unspecified) {
        m_Language = Language::English;
    }
}

LocalizationComponent::~LocalizationComponent() = default;

Language LocalizationComponent::SystemLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first variable that is set and not empty decides, even when its locale is unknown:
        // LC_ALL=C with LANG=de_DE gives Unspecified, and the constructor then falls back to
        // English.
        if (value && *value) {
            return LanguageFromLocale(value);
        }
    }
    return Language::Unspecified;
}

// Made on demand, so the type name can be set after construction. Once a helper exists, changing
// the name has no effect; SetHelper replaces the helper itself. An unknown name is logged and
// looked up again at the next call.
LocalizationHelperBase* LocalizationComponent::Helper() {
    if (!m_Helper) {
        auto factory = HelperFactories().find(m_LocalizationHelperTypeName);
        if (factory == HelperFactories().end()) {
            engine::Log::Error("Can not find localization helper type '" + m_LocalizationHelperTypeName + "'.");
            return nullptr;
        }
        m_Helper = factory->second();
    }
    return m_Helper.get();
}

bool LocalizationComponent::ParseData(const std::string& dictionaryString, const std::any& userData) {
    LocalizationHelperBase* helper = Helper();
    return helper && helper->ParseData(*this, dictionaryString, userData);
}

void LocalizationComponent::ReadData(const std::string& dictionaryAssetName, std::any userData) {
    auto* resources = FrameworkRegistry::Get<ResourceComponent>();
    if (!resources) {
        engine::Log::Error("You must set resource component first.");
        FireFailure(this, dictionaryAssetName, "There is no resource component.", std::move(userData));
        return;
    }
    LoadAssetCallbacks callbacks;
    // Both callbacks capture this, so the component must still exist when the load finishes.
    callbacks.Success = [this](const std::string& assetName, std::shared_ptr<Asset> asset, float duration,
                               const std::any& data) {
        const std::string text(asset->Bytes.begin(), asset->Bytes.end());
        // The same userData reaches the helper and then the event. A missing helper also makes
        // ParseData false and so ends here as a failure.
        if (!ParseData(text, data)) {
            FireFailure(this, assetName, "Can not parse dictionary data.", data);
            return;
        }
        if (auto* events = FrameworkRegistry::Get<EventComponent>()) {
            auto e = std::make_shared<LoadDictionarySuccessEventArgs>();
            e->DictionaryAssetName = assetName;
            e->Duration = duration;
            e->UserData = data;
            events->Fire(this, e);
        }
    };
    callbacks.Failure = [this](const std::string& assetName, LoadResourceStatus status, const std::string& error,
                               const std::any& data) {
        FireFailure(this, assetName,
                    std::string("Load dictionary failure, status '") + LoadResourceStatusName(status) +
                        "', error message '" + error + "'.",
                    data);
    };
    resources->LoadAsset(dictionaryAssetName, std::move(callbacks), std::move(userData));
}

bool LocalizationComponent::AddRawString(const std::string& key, const std::string& value) {
    // emplace leaves an existing entry alone, so the first text for a key wins; to change one,
    // remove the key first.
    return m_Strings.emplace(key, value).second;
}

std::string LocalizationComponent::GetRawString(const std::string& key) const {
    auto found = m_Strings.find(key);
    return found == m_Strings.end() ? std::string() : found->second;
}

std::string LocalizationComponent::GetString(const std::string& key) const {
    auto found = m_Strings.find(key);
    if (found == m_Strings.end()) {
        engine::Log::Warning("Localization key '" + key + "' is missing.");
        return key;
    }
    return found->second;
}

// Drops the strings only; the language and the helper stay as they are.
void LocalizationComponent::Shutdown() {
    m_Strings.clear();
}

} // namespace rb::framework
