#pragma once

#include <any>
#include <functional>
#include <string>
#include <string_view>

#include "framework/localization/LocalizationHelperBase.h"

namespace rb {

// Reads dictionary texts: <Dictionaries><Dictionary Language="..."><String Key="..." Value="..."/>...
// Installed as the localisation component's parse helper under TypeName.
class XmlLocalizationHelper : public framework::LocalizationHelperBase {
public:
    static constexpr const char* TypeName = "XmlLocalizationHelper";
    static void RegisterType();

    // Answers false when the store refuses a string (a key already present).
    using AddRawString = std::function<bool(const std::string& key, const std::string& value)>;

    // Adds every string of `languageName`'s dictionaries, in document order. False for text that is not
    // well-formed XML, a missing attribute, or a refused string; strings added before a failure stay.
    static bool ParseData(const std::string& languageName, std::string_view dictionaryString,
                          const AddRawString& addRawString);

    // The strings of the component's current language, added to its table.
    bool ParseData(framework::LocalizationComponent& localizationManager, const std::string& dictionaryString,
                   const std::any& userData) override;
};

} // namespace rb
