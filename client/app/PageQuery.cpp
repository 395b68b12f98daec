#include "app/PageQuery.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <map>

#include "framework/localization/Language.h"

namespace rb {

namespace {

// application/x-www-form-urlencoded: '+' is a space, %XX a byte; a broken escape stays as written.
std::string Decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size() &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 1])) != 0 &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2])) != 0) {
            out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

template <class Number>
bool ReadNumber(const std::string& text, Number& value) {
    const char* end = text.data() + text.size();
    auto [last, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && last == end && !text.empty();
}

} // namespace

std::vector<std::string> ApplyPageQuery(const std::string& query, ClientApp::Options& options) {
    std::map<std::string, std::string> values;
    std::string_view rest = query;
    if (!rest.empty() && rest.front() == '?') {
        rest.remove_prefix(1);
    }
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        if (pair.empty()) {
            continue;
        }
        const std::size_t equals = pair.find('=');
        values[Decode(pair.substr(0, equals))] =
            equals == std::string_view::npos ? std::string() : Decode(pair.substr(equals + 1));
    }

    std::vector<std::string> problems;
    const auto refuse = [&](const std::string& key, const std::string& why) {
        problems.push_back("page option " + key + "=" + values[key] + " ignored: " + why);
    };
    for (const auto& [key, value] : values) {
        if (key == "bot") {
            if (const auto persona = ParseBotPersona(value)) {
                options.Bot = persona;
            } else {
                refuse(key, "unknown persona (" + BotPersonaNames() + ")");
            }
        } else if (key == "seed") {
            if (!ReadNumber(value, options.BotSeed)) {
                refuse(key, "not a whole number");
            }
        } else if (key == "turns") {
            int turns = 0;
            if (ReadNumber(value, turns) && turns >= 0) {
                options.BotTurns = turns;
            } else {
                refuse(key, "not a number of turns");
            }
        } else if (key == "speed") {
            // strtof: the browser's C++ library reads no floating point with from_chars.
            char* end = nullptr;
            const float speed = std::strtof(value.c_str(), &end);
            if (!value.empty() && end == value.c_str() + value.size() && speed >= 0.1f && speed <= 20.0f) {
                options.BotSpeed = speed;
            } else {
                refuse(key, "not a speed from 0.1 to 20");
            }
        } else if (key == "language") {
            if (framework::ParseLanguage(value)) {
                options.Language = value;
            } else {
                refuse(key, "unknown language");
            }
        } else if (key == "diagnostics") {
            options.bDiagnostics = value.empty() || value == "1" || value == "true";
        } else {
            refuse(key, "not an option of the page");
        }
    }
    // As on the command line: the autopilot's own options need the autopilot.
    if (!options.Bot) {
        for (const char* key : {"seed", "turns", "speed"}) {
            if (values.contains(key)) {
                problems.push_back(std::string("page option ") + key + " needs bot=");
            }
        }
    }
    return problems;
}

} // namespace rb
