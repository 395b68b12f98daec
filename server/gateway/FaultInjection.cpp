#include "server/gateway/FaultInjection.h"

#include "cmd.pb.h"

namespace rb::server {

namespace {

// The id of a schema message name ("ThrowDiceResp" is Cmd_ThrowDiceResp); 0 when the schema lacks it.
uint16_t IdOfName(const std::string& name) {
    const auto* value = ptm::ECmd_descriptor()->FindValueByName("Cmd_" + name);
    return value && value->number() > 0 && value->number() <= 0xFFFF ? static_cast<uint16_t>(value->number()) : 0;
}

bool Resolve(const std::string& name, uint32_t at, const char* what, uint16_t& id, std::string& error) {
    if (name.empty()) {
        id = 0;
        return true;
    }
    id = IdOfName(name);
    if (id == 0) {
        error = std::string("fault injection: ") + what + " names no message of the schema: " + name;
        return false;
    }
    if (at == 0) {
        error = std::string("fault injection: ") + what + " occurrence counts from 1";
        return false;
    }
    return true;
}

FaultInjection::Action Count(uint16_t id, uint16_t faultId, uint32_t at, uint32_t& seen,
                             FaultInjection::Action action) {
    if (faultId == 0 || id != faultId) {
        return FaultInjection::Action::Pass;
    }
    return ++seen == at ? action : FaultInjection::Action::Pass;
}

} // namespace

bool FaultInjection::Configure(const FaultSettings& s, std::string& error) {
    if (s.DelayMs < 0) {
        error = "fault injection: the frame delay is negative";
        return false;
    }
    if (s.LoginStatus != 0 && (s.LoginStatus < 100 || s.LoginStatus > 599)) {
        error = "fault injection: login status " + std::to_string(s.LoginStatus) + " is not an HTTP status";
        return false;
    }
    if (!Resolve(s.DropMessage, s.DropAt, "the dropping message", m_DropId, error) ||
        !Resolve(s.CutMessage, s.CutAt, "the cut message", m_CutId, error)) {
        return false;
    }
    m_DelayMs = s.DelayMs;
    m_DropAt = s.DropAt;
    m_CutAt = s.CutAt;
    m_LoginStatus = s.LoginStatus;
    return true;
}

FaultInjection::Action FaultInjection::OnSend(uint16_t id, Counts& counts) const {
    const Action drop = Count(id, m_DropId, m_DropAt, counts.Drop, Action::Drop);
    const Action cut = Count(id, m_CutId, m_CutAt, counts.Cut, Action::Cut);
    return drop != Action::Pass ? drop : cut;
}

FaultInjection::Action FaultInjection::OnReceive(uint16_t id, Counts& counts) const {
    return Count(id, m_DropId, m_DropAt, counts.Drop, Action::Drop);
}

} // namespace rb::server
