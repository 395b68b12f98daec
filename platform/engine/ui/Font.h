#pragma once

#include <memory>
#include <string>

namespace rb::engine {

// A font asset by name (a .ttf/.otf file). The front-end opens the file at the sizes it draws.
class Font {
public:
    Font(std::string name, std::string path) : m_Name(std::move(name)), m_Path(std::move(path)) {}

    // Null and an error logged when the file does not exist.
    static std::shared_ptr<Font> Load(const std::string& assetName);

    const std::string& Name() const { return m_Name; }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Name;
    std::string m_Path;
};

} // namespace rb::engine
