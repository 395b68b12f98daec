/*
 * Turns lines of id and type name into a lookup from message id to protobuf descriptor, with a
 * prototype kept for each type found. Init fetches the text and passes it to Load, which goes line
 * by line and resolves each name against the message types compiled into the program. The lookups
 * by id change nothing, and give none until the registry is filled. A bad or repeated id ends the
 * load, and what was registered before it stays in use.
 */
#include "net/MsgDef.h"

#include <charconv>
#include <optional>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace rb {

namespace {

// Takes surrounding blanks and one leading plus, but otherwise the whole text must be a number
// that fits an int: " +12\r" gives 12, while "12a", a blank text and "99999999999" give none.
std::optional<int> ParseId(std::string_view text) {
    constexpr std::string_view space = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text = text.substr(first, text.find_last_not_of(space) - first + 1);
    // from_chars does not accept a leading plus itself.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    int id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return id;
}

} // namespace

MsgDef& MsgDef::Instance() {
    static MsgDef instance;
    return instance;
}

void MsgDef::Init() {
    const auto text = engine::Resources::LoadText("ClientMsgDef");
    if (!text) {
        // Every frame is then dropped as an unknown id, which the log names.
        engine::Log::Error("MsgDef: no resource ClientMsgDef; no message id is registered");
    }
    // Runs even without text, so no id of an earlier Init survives.
    Load(text.value_or(""));
}

void MsgDef::Load(std::string_view text) {
    MsgDict.clear();
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // On the last line end is npos, and npos + 1 wraps to 0, which would read the same text
        // for ever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty()) {
            continue;
        }
        const auto colon = line.find(':');
        const auto id = ParseId(line.substr(0, colon));
        if (!id) {
            // The ids registered so far stay; the rest of the resource is not read.
            engine::Log::Error("parse id failed 0");
            return;
        }
        std::string name;
        if (colon != std::string_view::npos) {
            const auto rest = line.substr(colon + 1);
            // The name stops at a second colon, so "7:Foo:note" looks up Foo; the carriage returns
            // of Windows line ends are dropped.
            for (char c : rest.substr(0, rest.find(':'))) {
                if (c != '\r') {
                    name += c;
                }
            }
        }
        if (MsgDict.contains(*id)) {
            engine::Log::Error("repeated message id " + std::to_string(*id) + " in ClientMsgDef");
            return;
        }
        const google::protobuf::Descriptor* type = GetMsgType(name);
        // An unknown type is stored as null, so its id still counts for the repeat check above.
        MsgDict.emplace(*id, type);
        if (type != nullptr) {
            m_Prototypes.emplace(type, google::protobuf::MessageFactory::generated_factory()->GetPrototype(type));
        }
    }
}

const google::protobuf::Descriptor* MsgDef::GetMsgType(int cmd) const {
    const auto it = MsgDict.find(cmd);
    return it == MsgDict.end() ? nullptr : it->second;
}

const google::protobuf::Message* MsgDef::GetPrototype(int cmd) const {
    const google::protobuf::Descriptor* type = GetMsgType(cmd);
    if (type == nullptr) {
        return nullptr;
    }
    const auto it = m_Prototypes.find(type);
    // A registry changed in place, as tests do, still answers.
    return it != m_Prototypes.end() ? it->second
                                    : google::protobuf::MessageFactory::generated_factory()->GetPrototype(type);
}

std::string MsgDef::MessageName(const google::protobuf::Descriptor& type) {
    static constexpr std::string_view suffix = "InOrder";
    std::string name = type.name();
    // FooInOrder of ptm.wire becomes Foo; the package check leaves a type with that ending in
    // another package alone.
    if (type.file()->package() == "ptm.wire" && name.ends_with(suffix)) {
        name.resize(name.size() - suffix.size());
    }
    return name;
}

const google::protobuf::Descriptor* MsgDef::GetMsgType(const std::string& name) {
    const google::protobuf::DescriptorPool* pool = google::protobuf::DescriptorPool::generated_pool();
    // A message whose map entries must be applied in the order the server wrote them is decoded as its
    // wire-compatible list view (wireOrder.proto), which keeps that order.
    if (const google::protobuf::Descriptor* inOrder = pool->FindMessageTypeByName("ptm.wire." + name + "InOrder")) {
        return inOrder;
    }
    return pool->FindMessageTypeByName("ptm." + name);
}

} // namespace rb
