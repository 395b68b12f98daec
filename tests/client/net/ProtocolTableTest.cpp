// docs/protocol.md against the code. The server's side is its own route table; the client's senders and
// subscribers, and the server's sends, are read from the sources, where each names the id it sends or subscribes
// to (ptm::Cmd_...) in one of a few call forms.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cmd.pb.h"
#include "server/game/GameState.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(RB_ASSET_ROOT).parent_path();

std::string Text(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every match of the pattern in the C++ sources below the folder, as its groups.
std::vector<std::vector<std::string>> Matches(const fs::path& folder, const std::regex& pattern) {
    std::vector<std::vector<std::string>> found;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / folder)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h") {
            continue;
        }
        const std::string text = Text(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
            std::vector<std::string> groups;
            for (std::size_t i = 1; i < it->size(); ++i) {
                groups.push_back((*it)[i].str());
            }
            found.push_back(std::move(groups));
        }
    }
    return found;
}

std::set<std::string> Names(const fs::path& folder, const std::regex& pattern) {
    std::set<std::string> names;
    for (const auto& groups : Matches(folder, pattern)) {
        names.insert(groups[0]);
    }
    return names;
}

int IdOf(const std::string& message) {
    ptm::ECmd id{};
    return ptm::ECmd_Parse("Cmd_" + message, &id) ? static_cast<int>(id) : 0;
}

struct Row {
    int Id = 0;
    std::string Direction;
    std::string ClientHandler;
    std::string ServerRoute;
};

// The table's rows by message name.
std::map<std::string, Row> DocumentedRows() {
    std::map<std::string, Row> rows;
    std::istringstream lines(Text(kRoot / "docs/protocol.md"));
    const std::regex row(R"(^\| (\d+) \| (\w+) \| ([^|]+) \| ([^|]+) \| ([^|]+) \|$)");
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, row)) {
            rows[m[2]] = Row{std::stoi(m[1]), m[3], m[4], m[5]};
        }
    }
    return rows;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

TEST(ProtocolTable, EveryRequestHasARouteAndEveryReplyASubscriberUnlessTheTableSaysWhyNot) {
    const std::map<std::string, Row> rows = DocumentedRows();
    // One row per id of the schema, each under its own id.
    const auto* ids = ptm::ECmd_descriptor();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(ids->value_count() - 1));
    for (const auto& [message, row] : rows) {
        EXPECT_EQ(row.Id, IdOf(message)) << message;
    }
    const auto documented = [&rows](const std::string& message) {
        const auto it = rows.find(message);
        return it != rows.end() ? it->second : Row{};
    };

    const std::set<std::string> sent =
        Names("client", std::regex(R"((?:\bSend|SendEmpty<[\w:]+>|ProtoPacket>)\(ptm::Cmd_(\w+))"));
    // The server names an id to route it or to send it.
    const std::set<std::string> named = Names("server", std::regex(R"(ptm::Cmd_(\w+))"));
    std::map<std::string, std::string> subscribed;
    for (const auto& groups : Matches("client", std::regex(R"(\bOn\(ptm::Cmd_(\w+),\s*this,\s*&(\w+::\w+)\))"))) {
        subscribed[groups[0]] = groups[1];
    }
    // A scan that found nothing would make every check below pass.
    ASSERT_TRUE(sent.contains("ThrowDiceReq") && sent.contains("ClientVertifyReq") && sent.contains("HeartBeat"));
    ASSERT_TRUE(named.contains("ThrowDiceResp") && subscribed.contains("ThrowDiceResp"));

    // The gateway takes the verification itself; everything else goes through the game's route table.
    const auto routed = [](const std::string& message) {
        return message == "ClientVertifyReq" || rb::server::GameState::Takes(static_cast<uint16_t>(IdOf(message)));
    };
    for (const std::string& message : sent) {
        const Row row = documented(message);
        EXPECT_EQ(row.Direction, "client → server") << message;
        EXPECT_EQ(routed(message), !StartsWith(row.ServerRoute, "none")) << message << ": " << row.ServerRoute;
    }
    for (const std::string& message : named) {
        if (routed(message)) {
            EXPECT_TRUE(sent.contains(message)) << message << " is routed but the client never sends it";
            continue;
        }
        const Row row = documented(message);
        EXPECT_EQ(row.Direction, "server → client") << message;
        EXPECT_TRUE(subscribed.contains(message) || StartsWith(row.ClientHandler, "ignored"))
            << message << " reaches no subscriber and the table does not say it is ignored";
    }
    for (const auto& [message, handler] : subscribed) {
        const Row row = documented(message);
        EXPECT_EQ(row.Direction, "server → client") << message;
        EXPECT_TRUE(StartsWith(row.ClientHandler, handler))
            << message << ": " << row.ClientHandler << " vs " << handler;
    }
    // And the other way: a row that claims traffic has it in the code.
    for (const auto& [message, row] : rows) {
        if (row.Direction == "client → server") {
            EXPECT_TRUE(sent.contains(message)) << message;
        } else if (row.Direction == "server → client" && !StartsWith(row.ServerRoute, "sent by nothing")) {
            EXPECT_TRUE(named.contains(message)) << message;
        }
    }
}

} // namespace
