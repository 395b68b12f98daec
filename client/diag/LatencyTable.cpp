/*
 * Measures how long requests wait for their replies, pairing the two by message id and order
 * alone. Sent queues the send time under the id of the expected reply, and Received takes the
 * oldest entry there and books the time to the request that made it. Refused and Reconnected
 * remove entries without a sample. Whenever an entry leaves a queue, its request's Waiting falls
 * by one and one of Samples, Refused or Unanswered rises by one.
 */
#include "diag/LatencyTable.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "net/MsgDef.h"

namespace rb {

namespace {

std::optional<int> IdOf(std::string_view name) {
    for (const auto& [id, type] : MsgDef::Instance().MsgDict) {
        if (type != nullptr && MsgDef::MessageName(*type) == name) {
            return id;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<int> LatencyTable::ReplyId(int requestId) {
    const google::protobuf::Descriptor* type = MsgDef::Instance().GetMsgType(requestId);
    if (type == nullptr) {
        return std::nullopt;
    }
    const std::string name = MsgDef::MessageName(*type);
    // The replies the naming does not lead to: the server answers a verify with its success message and both
    // trades with one deal message.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> irregular{{
        {"ClientVertifyReq", "ClientVertifySucceedRet"},
        {"BuyStockReq", "DealStockResp"},
        {"SellStockReq", "DealStockResp"},
    }};
    for (const auto& [request, reply] : irregular) {
        if (name == request) {
            return IdOf(reply);
        }
    }
    constexpr std::string_view requestSuffix = "Req";
    if (!name.ends_with(requestSuffix)) {
        return std::nullopt;
    }
    const std::string stem = name.substr(0, name.size() - requestSuffix.size());
    // The first registered name wins: for a stem "Foo", "FooResp" is tried before "FooRet".
    for (std::string_view suffix : {"Resp", "Ret", "Ok", "Notify"}) {
        if (const std::optional<int> id = IdOf(stem + std::string(suffix))) {
            return id;
        }
    }
    return std::nullopt;
}

bool LatencyTable::Awaits(int replyId) const {
    const auto found = m_Waiting.find(replyId);
    return found != m_Waiting.end() && !found->second.empty();
}

void LatencyTable::Sent(int messageId, Clock::time_point time) {
    auto known = m_Replies.find(messageId);
    if (known == m_Replies.end()) {
        // ReplyId searches the registry by name, so its result is kept, including nullopt for a
        // request without a known reply.
        known = m_Replies.emplace(messageId, ReplyId(messageId)).first;
    }
    if (!known->second) {
        return;
    }
    Stats& stats = m_Stats[messageId];
    stats.ReplyId = *known->second;
    // Requests that share a reply share a queue: both stock trades wait under DealStockResp. Each
    // entry therefore carries its request id.
    auto& waiting = m_Waiting[*known->second];
    // A full queue gives up its oldest entry as unanswered, so replies that never come cannot make
    // it grow without end.
    if (waiting.size() == MaxWaiting) {
        Stats& dropped = m_Stats[waiting.front().first];
        --dropped.Waiting;
        ++dropped.Unanswered;
        waiting.pop_front();
    }
    waiting.emplace_back(messageId, time);
    ++stats.Waiting;
}

void LatencyTable::Refused() {
    std::deque<std::pair<int, Clock::time_point>>* oldest = nullptr;
    // The refusal is put down to the request waiting longest. Entries are appended as they are
    // sent, so comparing the fronts is enough.
    for (auto& [replyId, waiting] : m_Waiting) {
        if (!waiting.empty() && (oldest == nullptr || waiting.front().second < oldest->front().second)) {
            oldest = &waiting;
        }
    }
    if (oldest == nullptr) {
        return;
    }
    Stats& stats = m_Stats[oldest->front().first];
    --stats.Waiting;
    ++stats.Refused;
    oldest->pop_front();
}

void LatencyTable::Reconnected() {
    for (auto& [replyId, waiting] : m_Waiting) {
        for (const auto& [requestId, sent] : waiting) {
            Stats& stats = m_Stats[requestId];
            --stats.Waiting;
            ++stats.Unanswered;
        }
        // An entry left here would be paired with a later reply and give a far too long time.
        waiting.clear();
    }
}

void LatencyTable::Received(int messageId, Clock::time_point time) {
    const auto found = m_Waiting.find(messageId);
    if (found == m_Waiting.end() || found->second.empty()) {
        return;
    }
    // This copies the entry, since pop_front destroys it before both values are used.
    const auto [requestId, sent] = found->second.front();
    found->second.pop_front();
    Stats& stats = m_Stats[requestId];
    --stats.Waiting;
    ++stats.Samples;
    stats.LastMs = std::chrono::duration<double, std::milli>(time - sent).count();
    stats.TotalMs += stats.LastMs;
    stats.MaxMs = std::max(stats.MaxMs, stats.LastMs);
}

} // namespace rb
