#pragma once

#include <any>
#include <string>

namespace rb::framework {

class LocalizationComponent;

// The parse step of dictionary loading: turns a dictionary's text into strings added through the component's
// AddRawString. False fails the load.
class LocalizationHelperBase {
public:
    virtual ~LocalizationHelperBase() = default;
    virtual bool ParseData(LocalizationComponent& localizationManager, const std::string& dictionaryString,
                           const std::any& userData) = 0;
};

// The framework's own format: one "Key=Value" a line; empty lines and lines starting with '#' are skipped.
class DefaultLocalizationHelper : public LocalizationHelperBase {
public:
    bool ParseData(LocalizationComponent& localizationManager, const std::string& dictionaryString,
                   const std::any& userData) override;
};

} // namespace rb::framework
