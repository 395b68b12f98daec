/*
 * Loads one language's strings from an XML dictionary text into a store. The factory given at
 * registration lets the component create the helper; the member ParseData resolves the current
 * language's name and hands over to the static ParseData. That one reaches the store only through
 * its callback, and a refusal there ends the parse.
 */
#include "shell/XmlLocalizationHelper.h"

#include <cstring>

#include <pugixml.hpp>

#include "engine/Log.h"
#include "framework/localization/LocalizationComponent.h"

namespace rb {

void XmlLocalizationHelper::RegisterType() {
    framework::LocalizationComponent::RegisterHelperType(TypeName,
                                                         [] { return std::make_unique<XmlLocalizationHelper>(); });
}

bool XmlLocalizationHelper::ParseData(framework::LocalizationComponent& localizationManager,
                                      const std::string& dictionaryString, const std::any&) {
    return ParseData(
        framework::LanguageName(localizationManager.GetLanguage()), dictionaryString,
        [&](const std::string& key, const std::string& value) { return localizationManager.AddRawString(key, value); });
}

bool XmlLocalizationHelper::ParseData(const std::string& languageName, std::string_view dictionaryString,
                                      const AddRawString& addRawString) {
    pugi::xml_document document;
    // The size is passed because a string_view need not end in a null character.
    pugi::xml_parse_result parsed = document.load_buffer(dictionaryString.data(), dictionaryString.size());
    if (!parsed) {
        engine::Log::Error(std::string("dictionary is not well-formed XML: ") + parsed.description() + " at offset " +
                           std::to_string(parsed.offset));
        return false;
    }
    pugi::xml_node root = document.child("Dictionaries");
    if (!root) {
        engine::Log::Error("dictionary has no Dictionaries element");
        return false;
    }
    for (pugi::xml_node dictionary = root.first_child(); dictionary; dictionary = dictionary.next_sibling()) {
        if (std::strcmp(dictionary.name(), "Dictionary") != 0) {
            continue;
        }
        // Checked before the languages are compared, so a Dictionary without the attribute fails
        // the parse even when the wanted language has been read already.
        pugi::xml_attribute language = dictionary.attribute("Language");
        if (!language) {
            engine::Log::Error("dictionary: Dictionary without Language");
            return false;
        }
        if (languageName != language.value()) {
            continue;
        }
        // Dictionaries of other languages do not get here, so their entries go unchecked; two
        // Dictionary elements of the wanted language are both read.
        for (pugi::xml_node entry = dictionary.child("String"); entry; entry = entry.next_sibling("String")) {
            pugi::xml_attribute key = entry.attribute("Key");
            pugi::xml_attribute value = entry.attribute("Value");
            if (!key || !value) {
                engine::Log::Error("dictionary: String without Key or Value");
                return false;
            }
            if (!addRawString(key.value(), value.value())) {
                return false;
            }
        }
    }
    // Also reached when no Dictionary matches the language: nothing is added and the parse still
    // succeeds.
    return true;
}

} // namespace rb
