#include "shell/SoundComponentExt.h"

namespace rb {

SoundComponentExt::SoundWithSuffix SoundComponentExt::SoundWithSuffix::Split(const std::string& soundName) {
    const size_t first = soundName.find('.');
    if (first == std::string::npos) {
        return {soundName, "wav"};
    }
    const size_t second = soundName.find('.', first + 1);
    const size_t length = second == std::string::npos ? std::string::npos : second - first - 1;
    return {soundName.substr(0, first), soundName.substr(first + 1, length)};
}

} // namespace rb
