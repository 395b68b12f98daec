#include "app/PlayLog.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "board/UIFloatButton.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/entity/Entity.h"
#include "framework/entity/EntityEvents.h"
#include "framework/event/EventComponent.h"
#include "framework/network/TcpNetworkChannel.h"
#include "framework/procedure/ProcedureBase.h"
#include "framework/procedure/ProcedureComponent.h"
#include "framework/webrequest/WebRequestEvents.h"
#include "login/UISetNamePanel.h"
#include "net/MsgDef.h"
#include "net/ProtoPacket.h"
#include "shell/GameEntry.h"
#include "shell/TextFormat.h"
#include "ui/MessageBox.h"
#include "ui/UIMsgBox.h"
#include "ui/UIRedAlert.h"
#include "world/EntityIDMap.h"
#include "world/PawnEntity.h"

namespace rb {

// The hook, the observers and the subscriptions all capture this, so they have to go before the
// object does.
PlayLog::~PlayLog() {
    Stop();
}

void PlayLog::Start() {
    Stop();
    m_Hook = engine::Engine::AddHook(engine::FramePhase::AfterLate, [this] { Poll(); });
    framework::TcpNetworkChannel::SetPacketObserver([this](const framework::INetworkChannel& channel,
                                                           const framework::Packet& packet, bool bSent) {
        const std::string id = std::to_string(packet.GetId());
        Write(std::string(bSent ? "send " : "recv ") + MessageName(packet) + " (" + id + ") on " + channel.Name());
        const auto* proto = dynamic_cast<const ProtoPacket*>(&packet);
        if (const auto* node = proto != nullptr ? dynamic_cast<const ptm::IntoNodeResp*>(proto->Msg.get()) : nullptr) {
            Write(NodeEventLine(*node));
        }
    });
    // Told as it is shown: a box replaced in the frame it came, or queued behind another, is never missed.
    UIMsgBox::ShowObserver = [this](const UIMsgBox& box) { Write("box \"" + box.param.Content + "\""); };
    PawnEntity::WalkObserver = [this](const PawnEntity& pawn, int start, int steps, int endNode) {
        Pawn& known = m_Pawns[pawn.Id()];
        if (known.Who.empty()) {
            known.Who = PawnName(pawn);
        }
        known.Node = endNode;
        Write("pawn " + known.Who + " walks " + std::to_string(steps) + " from node " + std::to_string(start) +
              " to node " + std::to_string(endNode));
    };
}

void PlayLog::Stop() {
    // What was counted and not yet told is told now.
    m_Repeats.Flush(-1.0, [this](const std::string& line) { Emit(line); });
    if (m_Hook != 0) {
        engine::Engine::RemoveHook(m_Hook);
        m_Hook = 0;
        framework::TcpNetworkChannel::SetPacketObserver(nullptr);
        PawnEntity::WalkObserver = nullptr;
        UIMsgBox::ShowObserver = nullptr;
    }
    if (m_Events != nullptr && m_Events == GameEntry::Event) {
        m_Events->Unsubscribe(framework::WebRequestSuccessEventArgs::EventId, m_WebSuccess);
        m_Events->Unsubscribe(framework::WebRequestFailureEventArgs::EventId, m_WebFailure);
        m_Events->Unsubscribe(framework::ShowEntitySuccessEventArgs::EventId, m_EntityShown);
        m_Events->Unsubscribe(framework::HideEntityCompleteEventArgs::EventId, m_EntityHidden);
    }
    m_Events = nullptr;
}

std::string PlayLog::PawnName(const PawnEntity& pawn) {
    return pawn.EntityType + " " + std::to_string(EntityIDMap::GetID(static_cast<std::int32_t>(pawn.Id())));
}

// Called every frame, so the usual case is the early return with all four handles still held.
// Otherwise the four subscriptions are made afresh on the component now in service.
void PlayLog::WatchEvents() {
    framework::EventComponent* events = GameEntry::Event;
    using Success = framework::WebRequestSuccessEventArgs;
    using Failure = framework::WebRequestFailureEventArgs;
    using Shown = framework::ShowEntitySuccessEventArgs;
    using Hidden = framework::HideEntityCompleteEventArgs;
    // A shut-down framework drops every subscription, so the handles are checked, not only the component.
    if (events == nullptr ||
        (events == m_Events && events->Check(Success::EventId, m_WebSuccess) &&
         events->Check(Failure::EventId, m_WebFailure) && events->Check(Shown::EventId, m_EntityShown) &&
         events->Check(Hidden::EventId, m_EntityHidden))) {
        return;
    }
    m_Events = events;
    // Pawns known from earlier subscriptions are dropped without a hidden line.
    m_Pawns.clear();
    m_EntityShown = events->Subscribe(Shown::EventId, [this](const void*, const framework::GameEventArgs& e) {
        const auto& shown = static_cast<const Shown&>(e);
        // The event comes for every kind of entity; one without logic, or whose logic is no pawn,
        // ends as null here and is ignored.
        const auto* pawn = shown.Entity != nullptr ? dynamic_cast<const PawnEntity*>(shown.Entity->Logic()) : nullptr;
        if (pawn == nullptr) {
            return;
        }
        // Unlike the walk observer, this overwrites an existing entry, so an id that comes back
        // for another pawn gets the new name.
        Pawn& known = m_Pawns[shown.Entity->Id()];
        known.Who = PawnName(*pawn);
        known.Node = pawn->currentNodeID;
        Write("pawn shown " + known.Who + (pawn->IsPlayer() ? " (mine)" : "") + " on node " +
              std::to_string(known.Node));
    });
    m_EntityHidden = events->Subscribe(Hidden::EventId, [this](const void*, const framework::GameEventArgs& e) {
        // The name and node come from the map, looked up by the event's entity id. Entities that
        // are not pawns were not entered, so they pass silently.
        const auto known = m_Pawns.find(static_cast<const Hidden&>(e).EntityId);
        if (known == m_Pawns.end()) {
            return;
        }
        Write("pawn hidden " + known->second.Who + " on node " + std::to_string(known->second.Node));
        m_Pawns.erase(known);
    });
    m_WebSuccess = events->Subscribe(Success::EventId, [this](const void*, const framework::GameEventArgs& e) {
        Write("web ok " + static_cast<const Success&>(e).WebRequestUri);
    });
    m_WebFailure = events->Subscribe(Failure::EventId, [this](const void*, const framework::GameEventArgs& e) {
        const auto& failure = static_cast<const Failure&>(e);
        Write("web failed " + failure.WebRequestUri + ": " + failure.ErrorMessage);
    });
}

void PlayLog::Write(const std::string& text) {
    m_Repeats.Offer(engine::Log::Printable(text, MaxLineBytes), engine::Time::RealtimeSinceStartup(),
                    [this](const std::string& line) { Emit(line); });
}

void PlayLog::Emit(const std::string& text) {
    // Dropped a batch at a time, so a line costs no move of all the others.
    if (m_Lines.size() >= 2 * KeptLines) {
        m_Lines.erase(m_Lines.begin(), m_Lines.begin() + static_cast<std::ptrdiff_t>(m_Lines.size() - KeptLines));
    }
    m_Lines.push_back(text);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%7.2f] ", engine::Time::RealtimeSinceStartup());
    const std::string line = stamp + text;
    for (const Writer& writer : m_Writers) {
        writer(line);
    }
}

// Taking typeid of the reference gives the type of the actual procedure, not ProcedureBase.
std::string PlayLog::ProcedureName(const framework::ProcedureBase& procedure) {
    const char* mangled = typeid(procedure).name();
    int status = 0;
    // The demangler returns memory from malloc, hence free as the deleter. When it fails, the
    // mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // The type's own name, without its namespaces.
    if (const std::size_t colon = name.rfind("::"); colon != std::string::npos) {
        // In "rb::ProcedureLogin" the last "::" is at 2, so four characters go and
        // "ProcedureLogin" stays.
        name.erase(0, colon + 2);
    }
    return name;
}

// Asks the message itself first, then the type registered for the packet's id, which also serves a
// ProtoPacket whose Msg is null, and last falls back to the number.
std::string PlayLog::MessageName(const framework::Packet& packet) {
    if (const auto* proto = dynamic_cast<const ProtoPacket*>(&packet)) {
        if (proto->Msg != nullptr) {
            return MsgDef::MessageName(*proto->Msg->GetDescriptor());
        }
    }
    if (const google::protobuf::Descriptor* type = MsgDef::Instance().GetMsgType(packet.GetId())) {
        return MsgDef::MessageName(*type);
    }
    return "message " + std::to_string(packet.GetId());
}

std::string PlayLog::NodeEventLine(const ptm::IntoNodeResp& resp) {
    // Protobuf's generated name functions return an empty string for a value the enum does not
    // define; the number is shown then.
    const auto name = [](const std::string& enumName, int value) {
        return enumName.empty() ? std::to_string(value) : enumName;
    };
    std::string line = "node " + std::to_string(resp.nodeid()) + " " +
                       name(ptm::EMapNode_Name(resp.nodetype()), resp.nodetype()) + ": " +
                       name(ptm::ENodeEvent_Name(resp.event()), resp.event());
    if (!resp.content().empty()) {
        line += " \"" + resp.content() + "\"";
    }
    if (!resp.ownername().empty()) {
        line += " owner \"" + resp.ownername() + "\"";
    }
    // Zero amounts are left out here and below, so a field that is unset and one set to zero read
    // the same. A negative amount is still written.
    if (resp.buyprice() != 0) {
        line += " price " + TextFormat::Float(resp.buyprice());
    }
    if (resp.paymoney() != 0) {
        line += " pay " + TextFormat::Float(resp.paymoney());
    }
    if (resp.reward() != 0) {
        line += " reward " + TextFormat::Float(resp.reward());
    }
    if (resp.time() != 0) {
        line += " time " + std::to_string(resp.time());
    }
    return line;
}

void PlayLog::Poll() {
    m_Repeats.Flush(engine::Time::RealtimeSinceStartup(), [this](const std::string& line) { Emit(line); });
    WatchEvents();
    const framework::ProcedureBase* current =
        GameEntry::Procedure != nullptr ? GameEntry::Procedure->CurrentProcedure() : nullptr;
    // Named only when it changes: demangling allocates, and this runs every frame.
    const std::type_info* type = current != nullptr ? &typeid(*current) : nullptr;
    if (type != m_ProcedureType) {
        m_ProcedureType = type;
        m_Procedure = current != nullptr ? ProcedureName(*current) : std::string();
        if (!m_Procedure.empty()) {
            Write("procedure " + m_Procedure);
        }
    }

    const MessageBox* service = MessageBox::Instance();
    const UISetNamePanel* panel = UISetNamePanel::Instance();
    const bool bPanel = panel != nullptr && panel->rootPanel != nullptr && panel->rootPanel->ActiveInHierarchy();
    if (bPanel != m_bPanelShown) {
        Write(bPanel ? "naming panel shown" : "naming panel hidden");
        m_bPanelShown = bPanel;
    }

    const UIRedAlert* alerts = service != nullptr ? service->redAlert : nullptr;
    std::vector<engine::Ref<engine::GameObject>> lines;
    if (alerts != nullptr) {
        for (const engine::Ref<engine::GameObject>& line : alerts->itemList) {
            engine::GameObject* object = line.Get();
            if (object == nullptr) {
                continue;
            }
            lines.push_back(line);
            if (std::find(m_Alerts.begin(), m_Alerts.end(), line) == m_Alerts.end()) {
                const engine::Text* label = object->GetComponentInChildren<engine::Text>(true);
                Write("alert \"" + (label != nullptr ? label->GetText() : std::string()) + "\"");
            }
        }
    }
    m_Alerts = std::move(lines);

    const UIFloatButton* button = UIFloatButton::Instance();
    const bool bButton =
        button != nullptr && button->floatBtn != nullptr && button->floatBtn->GetGameObject()->ActiveInHierarchy();
    const std::string caption = bButton && button->btnText != nullptr ? button->btnText->GetText() : std::string();
    if (bButton && (!m_bButtonShown || caption != m_ButtonCaption)) {
        const int node = button->nodeInfo ? button->nodeInfo->nodeid() : -1;
        Write("button \"" + caption + "\" over node " + std::to_string(node));
    }
    m_bButtonShown = bButton;
    m_ButtonCaption = caption;
}

} // namespace rb
