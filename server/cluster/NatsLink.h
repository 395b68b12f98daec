#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct __natsConnection;
struct __natsSubscription;

namespace rb::server {

// One connection to the cluster's nats-server. Published messages go out at once (no batching in the
// client: the callers batch a round's worth themselves). A subscription's handler runs on the client's
// delivery thread for that subscription, one message at a time, in the order they were published by each
// publisher; it hands the message to its owner's thread. Pending messages are unbounded: a slow game round
// must not make the client drop what the other processes sent.
class NatsLink {
public:
    // The message body, and the subject to answer on (empty when no answer is asked for).
    using Handler = std::function<void(std::string_view data, const std::string& reply)>;

    NatsLink() = default;
    ~NatsLink();
    NatsLink(const NatsLink&) = delete;
    NatsLink& operator=(const NatsLink&) = delete;

    // url "nats://[token@]host:port"; the error never repeats the token.
    bool Connect(const std::string& url, std::string& error);
    void Close();

    // queue: members of one queue group share the subject's messages, each going to one of them.
    bool Subscribe(const std::string& subject, Handler handler, std::string& error, const std::string& queue = "");
    bool Publish(const std::string& subject, std::string_view data);
    // Sends a request and waits up to timeoutMs for its answer; none when nobody answered.
    std::optional<std::string> Request(const std::string& subject, std::string_view data, int64_t timeoutMs);

private:
    struct Subscription {
        NatsLink* Link = nullptr;
        Handler Handle;
        __natsSubscription* Sub = nullptr;
    };

    __natsConnection* m_Conn = nullptr;
    std::vector<std::unique_ptr<Subscription>> m_Subs;
};

} // namespace rb::server
