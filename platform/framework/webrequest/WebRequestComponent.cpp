/*
 * Queues web requests, runs them on a pool of agents and reports outcomes through the event
 * component. A new task joins the back of the queue and starts at once if it is next and an agent
 * is free. Each update polls the busy agents' helpers, whose handlers only store a result; the
 * component then finishes the task, frees the agent and refills it from the queue. An agent counts
 * as busy while Current holds a task, so ending a task resets Current, Result and the helper
 * together.
 */
#include "framework/webrequest/WebRequestComponent.h"

#include <algorithm>
#include <map>

#include "engine/HttpRequest.h"
#include "engine/Log.h"
#include "framework/FrameworkRegistry.h"
#include "framework/event/EventComponent.h"
#include "framework/webrequest/DefaultWebRequestAgentHelper.h"
#include "framework/webrequest/WebRequestEvents.h"

namespace rb::framework {

namespace {

// Built on first use, so types can be registered even during static initialisation.
std::map<std::string, WebRequestComponent::HelperFactory>& HelperFactories() {
    static std::map<std::string, WebRequestComponent::HelperFactory> factories{
        {"Default", [] { return std::make_unique<DefaultWebRequestAgentHelper>(); }}};
    return factories;
}

} // namespace

// An existing factory of the same name is replaced. Agents already made keep their helpers.
void WebRequestComponent::RegisterAgentHelperType(const std::string& typeName, HelperFactory factory) {
    HelperFactories()[typeName] = std::move(factory);
}

WebRequestComponent::WebRequestComponent() = default;

WebRequestComponent::~WebRequestComponent() {
    Shutdown();
}

int WebRequestComponent::AddWebRequest(const std::string& webRequestUri, std::any userData) {
    // Enqueue overwrites the 0 id. The nullopt selects the helper's request without a body,
    // whereas an empty vector in the other overload still selects the one with post data.
    return Enqueue({0, webRequestUri, std::nullopt, std::move(userData)});
}

int WebRequestComponent::AddWebRequest(const std::string& webRequestUri, std::vector<std::uint8_t> postData,
                                       std::any userData) {
    return Enqueue({0, webRequestUri, std::move(postData), std::move(userData)});
}

int WebRequestComponent::Enqueue(Task task) {
    task.SerialId = m_NextSerialId++;
    // Read now, because the task is moved into the queue next.
    int serialId = task.SerialId;
    m_Waiting.push_back(std::move(task));
    EnsureAgents();
    StartWaiting();
    return serialId;
}

bool WebRequestComponent::RemoveWebRequest(int serialId) {
    auto waiting = std::find_if(m_Waiting.begin(), m_Waiting.end(),
                                [serialId](const Task& task) { return task.SerialId == serialId; });
    if (waiting != m_Waiting.end()) {
        m_Waiting.erase(waiting);
        return true;
    }
    // A running task has already left the queue, so it is sought among the agents. The freed agent
    // takes its next task at the following update or enqueue, not here.
    for (auto& agent : m_Agents) {
        if (agent->Current && agent->Current->SerialId == serialId) {
            agent->Helper->Reset();
            agent->Current.reset();
            agent->Result.reset();
            return true;
        }
    }
    return false;
}

void WebRequestComponent::RemoveAllWebRequests() {
    m_Waiting.clear();
    for (auto& agent : m_Agents) {
        if (agent->Current) {
            agent->Helper->Reset();
            agent->Current.reset();
            agent->Result.reset();
        }
    }
}

void WebRequestComponent::AddWebRequestAgentHelper(std::unique_ptr<WebRequestAgentHelperBase> helper) {
    if (!helper) {
        engine::Log::Error("Web request agent helper is invalid.");
        return;
    }
    auto agent = std::make_unique<Agent>();
    // The handlers can hold this pointer because the agent lives on the heap and keeps its address
    // when m_Agents grows.
    Agent* raw = agent.get();
    agent->Helper = std::move(helper);
    // Outcomes are kept and handled after the helper's update, so Reset never runs inside the helper's own raise.
    agent->Helper->AddCompleteHandler([raw](const void*, const WebRequestAgentHelperCompleteEventArgs& e) {
        // Ignores a report when no task is running, and keeps the first outcome if the helper
        // raises more than once.
        if (raw->Current && !raw->Result) {
            raw->Result = Outcome{true, e.WebResponseBytes, {}};
        }
    });
    agent->Helper->AddErrorHandler([raw](const void*, const WebRequestAgentHelperErrorEventArgs& e) {
        if (raw->Current && !raw->Result) {
            raw->Result = Outcome{false, {}, e.ErrorMessage};
        }
    });
    m_Agents.push_back(std::move(agent));
}

int WebRequestComponent::FreeAgentCount() const {
    return static_cast<int>(std::count_if(m_Agents.begin(), m_Agents.end(), [](const auto& a) { return !a->Current; }));
}

void WebRequestComponent::EnsureAgents() {
    // Runs on every call, ahead of the early return, so changed timeouts and body limits are
    // passed on even after the agents exist. A negative limit becomes 0, as converting it to
    // size_t would give a huge number.
    engine::HttpRequest::SetDefaultTimeouts(m_ConnectTimeout, m_Timeout);
    engine::HttpRequest::SetDefaultMaxResponseBodyLength(
        static_cast<std::size_t>(std::max(0, m_MaxResponseBodyLength)));
    if (m_AgentsMade) {
        return;
    }
    // Set before the lookup, so an unknown type name is logged once rather than at every update.
    m_AgentsMade = true;
    auto factory = HelperFactories().find(m_WebRequestAgentHelperTypeName);
    if (factory == HelperFactories().end()) {
        engine::Log::Error("Can not find web request agent helper type '" + m_WebRequestAgentHelperTypeName + "'.");
        return;
    }
    for (int i = 0; i < m_WebRequestAgentHelperCount; ++i) {
        AddWebRequestAgentHelper(factory->second());
    }
}

void WebRequestComponent::StartWaiting() {
    for (auto& agent : m_Agents) {
        if (m_Waiting.empty()) {
            return;
        }
        if (agent->Current) {
            continue;
        }
        // Current is filled before Request is called, so an outcome raised during that call is
        // stored rather than ignored; the next update finishes it.
        agent->Current = std::move(m_Waiting.front());
        m_Waiting.pop_front();
        const Task& task = *agent->Current;
        if (task.PostData) {
            agent->Helper->Request(task.Uri, *task.PostData, task.UserData);
        } else {
            agent->Helper->Request(task.Uri, task.UserData);
        }
    }
}

void WebRequestComponent::FrameworkUpdate(float, float) {
    EnsureAgents();
    for (auto& agent : m_Agents) {
        if (agent->Current) {
            agent->Helper->Update();
            if (agent->Result) {
                Finish(*agent);
            }
        }
    }
    // Comes after the polling, so agents freed in this update pick up waiting tasks straight away.
    StartWaiting();
}

void WebRequestComponent::Finish(Agent& agent) {
    // Both values are moved out before the resets destroy them. A moved-from optional still holds
    // a value, so the explicit resets are what free the agent.
    Task task = std::move(*agent.Current);
    Outcome outcome = std::move(*agent.Result);
    agent.Current.reset();
    agent.Result.reset();
    agent.Helper->Reset();

    auto* events = FrameworkRegistry::Get<EventComponent>();
    if (!events) {
        engine::Log::Error("Web request " + std::to_string(task.SerialId) + " ended with no event component.");
        return;
    }
    if (outcome.Success) {
        auto e = std::make_shared<WebRequestSuccessEventArgs>();
        e->SerialId = task.SerialId;
        e->WebRequestUri = task.Uri;
        e->WebResponseBytes = std::move(outcome.Bytes);
        e->UserData = std::move(task.UserData);
        events->Fire(this, e);
    } else {
        auto e = std::make_shared<WebRequestFailureEventArgs>();
        e->SerialId = task.SerialId;
        e->WebRequestUri = task.Uri;
        e->ErrorMessage = std::move(outcome.ErrorMessage);
        e->UserData = std::move(task.UserData);
        events->Fire(this, e);
    }
}

void WebRequestComponent::Shutdown() {
    // Requests end without events before their helpers are disposed. Clearing m_AgentsMade lets a
    // later request build the configured agents again, and a repeated call finds nothing left to
    // do.
    RemoveAllWebRequests();
    for (auto& agent : m_Agents) {
        agent->Helper->Dispose();
    }
    m_Agents.clear();
    m_AgentsMade = false;
}

} // namespace rb::framework
