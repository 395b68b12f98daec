// The property blob parser applying a pawn's ten properties against protobuf parsing a message with the same
// fields and values.
#include <cstdint>
#include <cstring>
#include <string>

#include "PawnFields.pb.h"
#include "RatioReport.h"
#include "world/PawnProperty.h"

namespace {

// Appends a two-byte length, low byte first, then the bytes without a terminator: "Money" becomes
// 05 00 and five letters. Text must stay below 65,536 bytes, as higher length bits are dropped.
void Str(std::string& blob, std::string_view text) {
    blob += static_cast<char>(text.size() & 0xff);
    blob += static_cast<char>(text.size() >> 8);
    blob += text;
}

template <class T>
void Value(std::string& blob, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T)); // the machine is little-endian, as the blob is
    blob.append(bytes, sizeof(T));
}

// The type text is not checked against T, so the caller must pass a value whose width matches it.
// "Money" as "float32" takes 7 + 9 + 4 = 20 bytes.
template <class T>
void Record(std::string& blob, std::string_view name, std::string_view type, T value) {
    Str(blob, name);
    Str(blob, type);
    // A string_view copied as raw bytes would store its pointer and size, so text takes the
    // length-prefixed path.
    if constexpr (std::is_same_v<T, std::string_view>) {
        Str(blob, value);
    } else {
        Value(blob, value);
    }
}

// Must equal the number of Record calls in Blob(), which writes no count of its own.
constexpr std::uint32_t kRecords = 10;

std::string Blob() {
    std::string b;
    Record(b, "Name", "string", std::string_view("玩家_Mint"));
    Record(b, "State", "uint32", std::uint32_t{1});
    Record(b, "RoleID", "uint32", std::uint32_t{3});
    Record(b, "AdRewardTimes", "uint32", std::uint32_t{2});
    Record(b, "Score", "uint32", std::uint32_t{1200});
    Record(b, "LastAdRewardTime", "int64", std::uint64_t{1766595600});
    Record(b, "Money", "float32", 15250.5f);
    Record(b, "GridNode", "uint32", std::uint32_t{23});
    // 2^32 + 5, so a parser that kept only 32 bits would leave 5 and fail the check after the
    // timed loop.
    Record(b, "StockID", "uint64", std::uint64_t{4294967301ULL});
    Record(b, "IsIntoNode", "bool", std::uint8_t{1});
    return b;
}

// Keep these values equal to those in Blob(), or the two benchmarks no longer parse the same
// content.
std::string Message() {
    rbbench::PawnFields m;
    m.set_name("玩家_Mint");
    m.set_state(1);
    m.set_roleid(3);
    m.set_adrewardtimes(2);
    m.set_score(1200);
    m.set_lastadrewardtime(1766595600);
    m.set_money(15250.5f);
    m.set_gridnode(23);
    m.set_stockid(4294967301ULL);
    m.set_isintonode(true);
    return m.SerializeAsString();
}

void Protobuf(benchmark::State& state) {
    const std::string bytes = Message();
    rbbench::PawnFields m;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
    }
}

void PropertyBlob(benchmark::State& state) {
    const std::string blob = Blob();
    rb::PawnProperty property;
    // As a player's pawn listens to its properties: two of the ten fields.
    int changes = 0;
    property.RegisterChangeCallback(
        [&changes](const std::string&, const rb::PropertyValue&, const rb::PropertyValue&) { ++changes; },
        {"State", "Money"});
    for (auto _ : state) {
        property.UpdateData(kRecords, blob);
        benchmark::DoNotOptimize(property.Money);
    }
    benchmark::DoNotOptimize(changes);
    if (changes != 2 * static_cast<int>(state.iterations())) {
        state.SkipWithError("the callback did not hear of the two fields it listens to");
    }
    if (property.Name != "玩家_Mint" || property.StockID != 4294967301ULL || !property.IsIntoNode) {
        state.SkipWithError("the blob did not set the fields");
    }
}

} // namespace

BENCHMARK(Protobuf);
BENCHMARK(PropertyBlob);

int main(int argc, char** argv) {
    // Protobuf time over blob time: 300 ns against 200 ns would give 1.5x, which meets the goal of
    // at least 1.0.
    return rb::bench::RunAndReport(
        argc, argv, {{"property blob parser vs protobuf, a pawn's fields", "Protobuf", "PropertyBlob", 1.0}});
}
