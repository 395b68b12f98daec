#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <utility>

namespace rb {

// Request-to-reply latency per request kind. Each request sent waits for its reply kind; a reply answers the
// oldest request waiting for that kind (the gateway answers a connection's requests in order). A reply nobody
// waits for (a notice, a refresh the server pushes) is no sample. The server refuses a request with an error
// message in place of its reply; that ends the oldest request waiting, which would otherwise take the next
// reply of its kind as its own.
class LatencyTable {
public:
    using Clock = std::chrono::steady_clock;
    // A queue holds this many waiting requests at most; older ones count as unanswered.
    static constexpr std::size_t MaxWaiting = 64;

    struct Stats {
        int ReplyId = 0;
        int Samples = 0;
        double LastMs = 0;
        double TotalMs = 0;
        double MaxMs = 0;
        int Waiting = 0;
        int Unanswered = 0;
        int Refused = 0;

        double MeanMs() const { return Samples > 0 ? TotalMs / Samples : 0.0; }
    };

    // The message that answers the request: by the schema's naming ("<Stem>Req" is answered by "<Stem>Resp",
    // "<Stem>Ret", "<Stem>Ok" or "<Stem>Notify", whichever the registry holds), and the few replies named
    // otherwise. None for a message that is no request or that nothing answers.
    static std::optional<int> ReplyId(int requestId);

    // Whether a request waits for this reply kind.
    bool Awaits(int replyId) const;
    void Sent(int messageId, Clock::time_point time);
    void Received(int messageId, Clock::time_point time);
    void Refused();
    // A new connection: what the old one left waiting is never answered.
    void Reconnected();
    // By request id; a kind appears once it was sent.
    const std::map<int, Stats>& ByRequest() const { return m_Stats; }

private:
    // Reply id -> the requests waiting for it, oldest first.
    std::map<int, std::deque<std::pair<int, Clock::time_point>>> m_Waiting;
    std::map<int, Stats> m_Stats;
    // Request id -> its reply id, once looked up.
    std::map<int, std::optional<int>> m_Replies;
};

} // namespace rb
