#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace rb {

// Reads dictionary texts: <Dictionaries><Dictionary Language="..."><String Key="..." Value="..."/>...
class XmlLocalizationHelper {
public:
    // Answers false when the store refuses a string (a key already present).
    using AddRawString = std::function<bool(const std::string& key, const std::string& value)>;

    // Adds every string of `languageName`'s dictionaries, in document order. False for text that is not
    // well-formed XML, a missing attribute, or a refused string; strings added before a failure stay.
    static bool ParseData(const std::string& languageName, std::string_view dictionaryString,
                          const AddRawString& addRawString);
};

} // namespace rb
