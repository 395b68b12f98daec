#include "engine/RepeatFilter.h"

namespace rb::engine {

std::string RepeatFilter::CountLine(int count, const std::string& text) {
    return "repeated " + std::to_string(count) + (count == 1 ? " more time" : " more times") + " within 1 s: " + text;
}

void RepeatFilter::Flush(double now, const Emit& emit) {
    while (!m_Order.empty()) {
        const auto watched = m_Watched.find(m_Order.front());
        if (now >= 0.0 && now - watched->second.Since < WindowSeconds) {
            return;
        }
        if (watched->second.Repeats > 0) {
            emit(CountLine(watched->second.Repeats, watched->first));
        }
        m_Watched.erase(watched);
        m_Order.pop_front();
    }
}

void RepeatFilter::Offer(const std::string& text, double now, const Emit& emit) {
    Flush(now, emit);
    if (const auto watched = m_Watched.find(text); watched != m_Watched.end()) {
        if (watched->second.Written < Burst) {
            ++watched->second.Written;
            emit(text);
        } else {
            ++watched->second.Repeats;
        }
        return;
    }
    emit(text);
    if (m_Watched.size() < MaxWatched) {
        m_Watched.emplace(text, Watched{now, 1, 0});
        m_Order.push_back(text);
    }
}

} // namespace rb::engine
