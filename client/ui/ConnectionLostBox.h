#pragma once

#include "net/EventHelper.h"

namespace rb {

// Tells the player that the connection to the gateway is gone (the client event ConnectionLost, raised by the
// channel helper) in the start-up scene's box. Nothing reconnects, so its OK starts the client over; its close
// button only hides it, and the next request on the dead channel brings it back.
class ConnectionLostBox {
public:
    static constexpr const char* TextKey = "UIMsgBox.Disconnect";

    // Subscribes on the event component in service; the subscription goes with the object.
    ConnectionLostBox();

    static void Show();

private:
    EventHelper m_Events;
};

} // namespace rb
