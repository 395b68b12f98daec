#include "server/cluster/NatsLink.h"

#include <nats/nats.h>
#include <spdlog/spdlog.h>

namespace rb::server {

NatsLink::~NatsLink() {
    Close();
}

bool NatsLink::Connect(const std::string& url, std::string& error) {
    natsOptions* opts = nullptr;
    natsStatus s = natsOptions_Create(&opts);
    if (s == NATS_OK) {
        s = natsOptions_SetURL(opts, url.c_str());
    }
    if (s == NATS_OK) {
        // A round's frames wait for nothing once they are stored.
        s = natsOptions_SetSendAsap(opts, true);
    }
    if (s == NATS_OK) {
        // A restarted nats-server is found again; what was sent meanwhile is lost, as a dropped connection's.
        s = natsOptions_SetMaxReconnect(opts, -1);
    }
    if (s == NATS_OK) {
        s = natsConnection_Connect(&m_Conn, opts);
    }
    natsOptions_Destroy(opts);
    if (s != NATS_OK) {
        error = std::string("cannot reach nats-server: ") + natsStatus_GetText(s);
        m_Conn = nullptr;
        return false;
    }
    return true;
}

void NatsLink::Close() {
    for (auto& sub : m_Subs) {
        natsSubscription_Unsubscribe(sub->Sub);
        natsSubscription_Destroy(sub->Sub);
    }
    m_Subs.clear();
    if (m_Conn) {
        natsConnection_Close(m_Conn);
        natsConnection_Destroy(m_Conn);
        m_Conn = nullptr;
    }
}

bool NatsLink::Subscribe(const std::string& subject, Handler handler, std::string& error, const std::string& queue) {
    auto sub = std::make_unique<Subscription>();
    sub->Link = this;
    sub->Handle = std::move(handler);
    auto onMessage = [](natsConnection*, natsSubscription*, natsMsg* msg, void* closure) {
        auto* self = static_cast<Subscription*>(closure);
        const char* reply = natsMsg_GetReply(msg);
        self->Handle(std::string_view(natsMsg_GetData(msg), static_cast<size_t>(natsMsg_GetDataLength(msg))),
                     reply ? std::string(reply) : std::string());
        natsMsg_Destroy(msg);
    };
    natsStatus s = queue.empty() ? natsConnection_Subscribe(&sub->Sub, m_Conn, subject.c_str(), onMessage, sub.get())
                                 : natsConnection_QueueSubscribe(&sub->Sub, m_Conn, subject.c_str(), queue.c_str(),
                                                                 onMessage, sub.get());
    if (s == NATS_OK) {
        s = natsSubscription_SetPendingLimits(sub->Sub, -1, -1);
    }
    if (s == NATS_OK) {
        // The subscription is known to the server before anything is published that it must see.
        s = natsConnection_Flush(m_Conn);
    }
    if (s != NATS_OK) {
        error = "nats: cannot subscribe to " + subject + ": " + natsStatus_GetText(s);
        return false;
    }
    m_Subs.push_back(std::move(sub));
    return true;
}

bool NatsLink::Publish(const std::string& subject, std::string_view data) {
    const natsStatus s = natsConnection_Publish(m_Conn, subject.c_str(), data.data(), static_cast<int>(data.size()));
    if (s != NATS_OK) {
        spdlog::error("nats: publishing on {} failed: {}", subject, natsStatus_GetText(s));
        return false;
    }
    return true;
}

std::optional<std::string> NatsLink::Request(const std::string& subject, std::string_view data, int64_t timeoutMs) {
    natsMsg* reply = nullptr;
    const natsStatus s =
        natsConnection_Request(&reply, m_Conn, subject.c_str(), data.data(), static_cast<int>(data.size()), timeoutMs);
    if (s != NATS_OK) {
        spdlog::warn("nats: request on {} not answered: {}", subject, natsStatus_GetText(s));
        return std::nullopt;
    }
    std::string out(natsMsg_GetData(reply), static_cast<size_t>(natsMsg_GetDataLength(reply)));
    natsMsg_Destroy(reply);
    return out;
}

} // namespace rb::server
