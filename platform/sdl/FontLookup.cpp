// The desktop's font lookup: fontconfig knows which installed font has Chinese.
#include "sdl/TextCache.h"

#include <fontconfig/fontconfig.h>

namespace rb::sdl {

std::string TextCache::FindChineseFont(const std::string& pattern) {
    if (FcInit() == FcFalse) {
        return {};
    }
    std::string path;
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (wanted == nullptr) {
        FcFini();
        return {};
    }
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, wanted, &result);
    FcLangSet* languages = nullptr;
    FcChar8* file = nullptr;
    // Fontconfig always answers with some font; only one that has Chinese will do.
    if (found != nullptr && FcPatternGetLangSet(found, FC_LANG, 0, &languages) == FcResultMatch &&
        FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("zh-cn")) == FcLangEqual &&
        FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
        path = reinterpret_cast<const char*>(file);
    }
    if (found != nullptr) {
        FcPatternDestroy(found);
    }
    FcPatternDestroy(wanted);
    // Asked once or twice a run: nothing is worth keeping fontconfig's caches for.
    FcFini();
    return path;
}

} // namespace rb::sdl
