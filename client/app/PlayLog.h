#pragma once

#include <functional>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Ref.h"
#include "engine/RepeatFilter.h"
#include "game.pb.h"

namespace rb::engine {
class GameObject;
}

namespace rb::framework {
class EventComponent;
class Packet;
class ProcedureBase;
} // namespace rb::framework

namespace rb {

class PawnEntity;

// What a person reading along wants to know of a running client: each procedure change, each message sent
// and received by name, each message box and alert shown with its text, the naming panel coming and going, each
// pawn shown and hidden and each walk on the board. Lines go to every writer, stamped with the seconds since
// start. Much of a line is the server's text, so every line is made printable first; a line repeated within a
// second is counted, not written again, and only the last lines are kept: a flood of frames costs neither
// memory nor a log without end.
class PlayLog {
public:
    using Writer = std::function<void(const std::string& line)>;

    // Lines kept for Lines(): at least this many of the last ones, at most twice as many.
    static constexpr std::size_t KeptLines = 1024;
    // Bytes of a line written; the rest is cut off.
    static constexpr std::size_t MaxLineBytes = 4096;

    PlayLog() = default;
    PlayLog(const PlayLog&) = delete;
    PlayLog& operator=(const PlayLog&) = delete;
    ~PlayLog();

    void AddWriter(Writer writer) { m_Writers.push_back(std::move(writer)); }
    // Watches the frame loop and every network channel until Stop. Call after the engine was reset.
    void Start();
    void Stop();

    // A line of its own (the executable's notes: the server address, a screenshot).
    void Write(const std::string& text);
    // The last lines written (KeptLines at least), unstamped, for tests.
    const std::vector<std::string>& Lines() const { return m_Lines; }
    // The procedure on now ("ProcedureLogin"), empty while none runs.
    const std::string& CurrentProcedure() const { return m_Procedure; }

    static std::string ProcedureName(const framework::ProcedureBase& procedure);
    // The message's type name ("ClientVertifyReq"), or "message <id>" when the id names no type.
    static std::string MessageName(const framework::Packet& packet);
    // What the server says a node does: "node 4 Trap: Fine "你踩到了陷阱,罚款{0}" pay 200".
    static std::string NodeEventLine(const ptm::IntoNodeResp& resp);
    // Its entity type and server id ("Player 1003").
    static std::string PawnName(const PawnEntity& pawn);

private:
    // Once a frame: what changed on screen and in the procedure machine.
    void Poll();
    // Web-request outcomes and pawns shown and hidden, from the framework's event component in service (it
    // changes with a restart).
    void WatchEvents();
    // A line as it leaves the repeat filter: kept and written out.
    void Emit(const std::string& text);

    std::vector<Writer> m_Writers;
    std::vector<std::string> m_Lines;
    engine::RepeatFilter m_Repeats;
    int m_Hook = 0;
    framework::EventComponent* m_Events = nullptr;
    int m_WebSuccess = 0;
    int m_WebFailure = 0;
    int m_EntityShown = 0;
    int m_EntityHidden = 0;
    // Local entity id -> the pawn as the lines name it ("Player 1003") and the node it stands on.
    struct Pawn {
        std::string Who;
        int Node = 0;
    };
    std::map<int, Pawn> m_Pawns;
    std::string m_Procedure;
    const std::type_info* m_ProcedureType = nullptr;
    bool m_bPanelShown = false;
    bool m_bButtonShown = false;
    std::string m_ButtonCaption;
    // Alert lines already told; a line leaves the list when it has faded out.
    std::vector<engine::Ref<engine::GameObject>> m_Alerts;
};

} // namespace rb
