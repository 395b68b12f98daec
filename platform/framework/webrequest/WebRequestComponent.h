#pragma once

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/FrameworkComponent.h"
#include "framework/webrequest/WebRequestAgentHelperBase.h"

namespace rb::framework {

// Web requests with serial ids, run by a pool of agents. Each agent is driven by an agent helper made from the
// helper type named in the configuration; the outcome is a success or failure event (WebRequestEvents.h).
class WebRequestComponent : public FrameworkComponent {
public:
    using HelperFactory = std::function<std::unique_ptr<WebRequestAgentHelperBase>()>;

    // "Default" is the framework's own helper; the client registers its own under another name.
    static void RegisterAgentHelperType(const std::string& typeName, HelperFactory factory);

    WebRequestComponent();
    ~WebRequestComponent() override;

    // Configuration, read when the agents are made (at the first request or update).
    std::string m_WebRequestAgentHelperTypeName = "Default";
    int m_WebRequestAgentHelperCount = 1;
    // Seconds. A dead server ends in a failure after these rather than a wait for ever.
    float m_ConnectTimeout = 10;
    float m_Timeout = 30;
    // Bytes; a longer response body fails its request. 0 leaves it unlimited.
    int m_MaxResponseBodyLength = 1024 * 1024;

    // Returns the serial id (1, 2, ...).
    int AddWebRequest(const std::string& webRequestUri, std::any userData = {});
    int AddWebRequest(const std::string& webRequestUri, std::vector<std::uint8_t> postData, std::any userData = {});
    // A waiting or running request ends without an event.
    bool RemoveWebRequest(int serialId);
    void RemoveAllWebRequests();

    // An agent with a helper of the caller's choosing, besides the configured ones.
    void AddWebRequestAgentHelper(std::unique_ptr<WebRequestAgentHelperBase> helper);
    int TotalAgentCount() const { return static_cast<int>(m_Agents.size()); }
    int FreeAgentCount() const;
    int WorkingAgentCount() const { return TotalAgentCount() - FreeAgentCount(); }
    int WaitingTaskCount() const { return static_cast<int>(m_Waiting.size()); }

    void FrameworkUpdate(float elapseSeconds, float realElapseSeconds) override;
    void Shutdown() override;

private:
    struct Task {
        int SerialId;
        std::string Uri;
        std::optional<std::vector<std::uint8_t>> PostData;
        std::any UserData;
    };
    struct Outcome {
        bool Success;
        std::vector<std::uint8_t> Bytes;
        std::string ErrorMessage;
    };
    struct Agent {
        std::unique_ptr<WebRequestAgentHelperBase> Helper;
        std::optional<Task> Current;
        std::optional<Outcome> Result;
    };

    int Enqueue(Task task);
    void EnsureAgents();
    void StartWaiting();
    void Finish(Agent& agent);

    std::vector<std::unique_ptr<Agent>> m_Agents;
    bool m_AgentsMade = false;
    std::deque<Task> m_Waiting;
    int m_NextSerialId = 1;
};

} // namespace rb::framework
