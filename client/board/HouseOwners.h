#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "game.pb.h"

namespace rb::engine {
class GameObject;
}

namespace rb {

class PawnEntity;

// Who owns which house, as far as this client has seen it, and a mark on every owned house in its owner's
// colour (a base and a flag; the local player's own houses also carry a gold star). The server sends no house
// list, so the table is made of what the client is told or sees: the owner a landing names, the local
// player's purchases, and a pawn in view whose money drops by exactly a free house's price while it stands on
// it. An ownership lasts its ten minutes and its mark goes with it.
class HouseOwners : public engine::Behaviour {
public:
    static constexpr float OwnershipSeconds = 600.0f;
    static constexpr const char* ExpiryTimer = "HouseExpiry";

    struct Owner {
        // The owner's database id, the same as the id of the owner's stock.
        std::uint64_t DBID = 0;
        std::string Name;
        // Game time (seconds since start) at which the ownership ends.
        double Until = 0;
    };

    // The table of the loaded board, or null.
    static HouseOwners* Instance() { return instance; }

    void Awake() override;
    void OnDestroy() override;

    // What the local player's landing told: a house asking rent has that owner until the given time (seconds
    // since 1970, as the server counts), a house for sale has none. `nowSeconds` is the client's own clock.
    void Learn(const ptm::IntoNodeResp& data, std::int64_t nowSeconds);
    // A purchase seen: the house is the buyer's for the whole ownership.
    void SetOwner(int node, std::uint64_t dbid, const std::string& name, float seconds = OwnershipSeconds);
    void Clear(int node);
    // A pawn in view changed its money by `delta` where it stands.
    void OnPawnMoney(const PawnEntity& pawn, double delta);

    // Null for a house with no known owner.
    const Owner* OwnerOf(int node) const;
    const std::map<int, Owner>& Owners() const { return m_Owners; }
    // Grows with every change of the table, so a view redraws only when it moved.
    std::uint64_t Version() const { return m_Version; }
    // The mark on the node's house, or null.
    engine::GameObject* MarkOf(int node) const;

private:
    void Expire();
    void ScheduleExpiry();
    void PutMark(int node, const Owner& owner);
    void DropMark(int node);

    inline static HouseOwners* instance = nullptr;
    std::map<int, Owner> m_Owners;
    std::map<int, engine::Ref<engine::GameObject>> m_Marks;
    std::uint64_t m_Version = 0;
};

} // namespace rb
