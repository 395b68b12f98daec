#pragma once

// The client's own event ids; message events use the message ids (10000-10098) and framework events their own.
namespace rb::Constant {

struct UIEventDef {
    static constexpr int ClickEnterGameWorld = 601;
    static constexpr int UpdatePlayerCoin = 625;
    // Payload: the stock-detail parameters.
    static constexpr int ShowStockDetail = 626;
};

struct EventDef {
    static constexpr int GameOverEventId = 700;
    // Payload: the local player's entity.
    static constexpr int PlayerEntityShow = 702;
    static constexpr int ConfirmAttack = 705;
    // No payload.
    static constexpr int PlayerDead = 706;
    static constexpr int EffectMoveByUI = 707;
    // Payload: the successful DealStockResp.
    static constexpr int DealStockResp = 708;
    // No payload: the gateway connection failed or the gateway closed it; nothing reconnects.
    static constexpr int ConnectionLost = 709;
};

} // namespace rb::Constant
