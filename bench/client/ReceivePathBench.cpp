// The client's receive path, from bytes waiting on the socket to the subscriber of the message event, against a
// bare ParseFromArray of the same bodies. A loopback peer writes a batch of frames; the main thread runs the
// channel's and the event system's updates, as the frame loop does, and between them sleeps as the loop does
// until the receive thread wakes it, until every message has reached its subscriber. The CPU time beside the wall
// time is the whole process's: the receive thread's work and the main thread's together.
#include <google/protobuf/message.h>

#include <asio.hpp>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "RatioReport.h"
#include "cmd.pb.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/WakeSignal.h"
#include "framework/event/EventComponent.h"
#include "framework/network/TcpNetworkChannel.h"
#include "game.pb.h"
#include "net/MsgDef.h"
#include "net/NetworkChannelHelper.h"
#include "shell/GameEntry.h"

namespace {

// Below the channel's inbox limit, so one batch never pauses the reading.
constexpr int kBatch = 1000;

std::shared_ptr<google::protobuf::Message> ThrowDice() {
    auto m = std::make_shared<ptm::ThrowDiceResp>();
    m->set_entityid(4294967301ULL);
    m->set_start(17);
    m->set_steps(5);
    return m;
}

std::shared_ptr<google::protobuf::Message> IntoNode() {
    auto m = std::make_shared<ptm::IntoNodeResp>();
    m->set_event(static_cast<ptm::ENodeEvent>(1));
    m->set_nodeid(23);
    m->set_paymoney(1250.5f);
    m->set_buyprice(8000);
    m->set_ownername("玩家_Mint");
    m->set_content("Rent paid to the owner of this house");
    m->set_time(1766595600);
    m->set_owner(4294967302ULL);
    m->set_nodetype(static_cast<ptm::EMapNode>(1));
    m->set_reward(0);
    return m;
}

struct Sample {
    const char* Name;
    int Id;
    std::shared_ptr<google::protobuf::Message> Msg;
};

const std::vector<Sample>& Samples() {
    static const std::vector<Sample> samples = {{"ThrowDiceResp", ptm::Cmd_ThrowDiceResp, ThrowDice()},
                                                {"IntoNodeResp", ptm::Cmd_IntoNodeResp, IntoNode()}};
    return samples;
}

// Channel "main" with the client's own helper, connected to a loopback peer that writes the frames.
class Loopback {
public:
    Loopback() {
        rb::GameEntry::Event = &m_Events;
        m_Helper = std::make_shared<rb::NetworkChannelHelper>();
        m_Channel = std::make_unique<rb::framework::TcpNetworkChannel>("main", m_Helper, &m_Events);
        for (const Sample& s : Samples()) {
            m_Events.Subscribe(s.Id, [this](const void*, const rb::framework::GameEventArgs&) { ++m_Delivered; });
        }
        asio::ip::tcp::acceptor acceptor(m_Io, {asio::ip::address_v4::loopback(), 0});
        m_Channel->Connect("127.0.0.1", acceptor.local_endpoint().port());
        acceptor.accept(m_Peer);
        while (!m_Channel->Connected()) {
            Update();
            rb::engine::WakeSignal::Wait(rb::engine::Engine::kMaxSleepSeconds);
        }
    }
    ~Loopback() {
        m_Channel.reset();
        rb::GameEntry::Event = nullptr;
    }

    void Update() {
        m_Channel->Update(0, 0);
        m_Events.FrameworkUpdate(0, 0);
    }

    // Writes the batch and runs the updates until all of it has been delivered, waiting between them as the frame
    // loop waits: woken by the receive thread, never spinning.
    void Deliver(const std::string& batch, int frames) {
        m_Delivered = 0;
        asio::write(m_Peer, asio::buffer(batch));
        for (;;) {
            rb::engine::WakeSignal::Clear();
            Update();
            if (m_Delivered >= frames) {
                return;
            }
            rb::engine::WakeSignal::Wait(rb::engine::Engine::kMaxSleepSeconds);
        }
    }

private:
    rb::framework::EventComponent m_Events;
    std::shared_ptr<rb::NetworkChannelHelper> m_Helper;
    std::unique_ptr<rb::framework::TcpNetworkChannel> m_Channel;
    asio::io_context m_Io;
    asio::ip::tcp::socket m_Peer{m_Io};
    int m_Delivered = 0;
};

std::string Frames(const Sample& s, int count) {
    rb::NetworkChannelHelper encoder;
    std::ostringstream out;
    for (int i = 0; i < count; ++i) {
        encoder.Serialize(std::make_shared<rb::ProtoPacket>(s.Id, s.Msg), out);
    }
    return out.str();
}

void Parse(benchmark::State& state, const Sample& s) {
    const std::string body = s.Msg->SerializeAsString();
    std::unique_ptr<google::protobuf::Message> msg(s.Msg->New());
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            benchmark::DoNotOptimize(msg->ParseFromArray(body.data(), static_cast<int>(body.size())));
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void ReceivePath(benchmark::State& state, const Sample& s) {
    static Loopback loopback;
    const std::string batch = Frames(s, kBatch);
    for (auto _ : state) {
        loopback.Deliver(batch, kBatch);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

} // namespace

int main(int argc, char** argv) {
    rb::engine::Log::SetConsoleLevel(rb::engine::LogLevel::Error);
    rb::MsgDef::Instance().Init();
    std::vector<rb::bench::Ratio> ratios;
    for (const Sample& s : Samples()) {
        if (rb::MsgDef::Instance().GetMsgType(s.Id) == nullptr) {
            std::fprintf(stderr, "bench: the message registry has no %s\n", s.Name);
            return 1;
        }
        const std::string parse = std::string("Parse/") + s.Name;
        const std::string path = std::string("ReceivePath/") + s.Name;
        benchmark::RegisterBenchmark(parse.c_str(), Parse, s);
        benchmark::RegisterBenchmark(path.c_str(), ReceivePath, s)->UseRealTime()->MeasureProcessCPUTime();
        ratios.push_back({std::string("receive path vs ParseFromArray, ") + s.Name, parse, path, 0.5});
    }
    return rb::bench::RunAndReport(argc, argv, ratios);
}
