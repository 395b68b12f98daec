#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rb {

// One entry of a session recording; which fields a kind uses, and how each is laid out on file, is in
// docs/recording-format.md.
struct SessionRecord {
    // The numbers are the file's kind bytes: never renumber one.
    enum class Kind : std::uint8_t {
        Header = 1,
        Frame = 2,
        Connected = 3,
        Sent = 4,
        Received = 5,
        PeerClosed = 6,
        ChannelError = 7,
        HttpRequest = 8,
        HttpAnswer = 9,
        End = 10,
        Input = 11,
    };

    // "RBREC", then bytes a text-mode copy would change, as PNG does.
    static constexpr std::string_view Magic{"RBREC\r\n\x1a", 8};
    // Bumped by any change of a kind's payload or a new kind; a reader reads only its own version.
    static constexpr std::uint32_t Version = 1;

    Kind What = Kind::Frame;
    // Seconds of the client's clock since its start.
    double Time = 0.0;
    // Connected .. ChannelError: the channel's name.
    std::string Channel;
    // Sent, Received: the message id of the frame.
    int MessageId = 0;
    // Sent, Received: the whole frame as on the wire; HttpRequest, HttpAnswer: the body; Header: its JSON text.
    std::string Bytes;
    // ChannelError: the error code; HttpAnswer: the HTTP status (0 after a network error); End: the exit status.
    int Code = 0;
    // ChannelError, HttpAnswer: the error text; HttpRequest: the method.
    std::string Text;
    // HttpRequest: the URL.
    std::string Uri;
    // HttpRequest, HttpAnswer: pairs an answer with its request.
    std::uint64_t Serial = 0;
    // HttpAnswer: the request failed below HTTP.
    bool bNetworkError = false;
    // Input: what the front-end fed between frames, to the engine's input state (device 0) or to the UI's
    // event system (device 1): the kind of call, Code the key or button, bDown, X and Y the position (or the
    // scroll of the input state), DX and DY the event system's scroll, Text the typed text.
    std::uint8_t InputDevice = 0;
    std::uint8_t InputKind = 0;
    bool bDown = false;
    float X = 0.0f;
    float Y = 0.0f;
    float DX = 0.0f;
    float DY = 0.0f;

    static const char* KindName(Kind kind);
};

} // namespace rb
