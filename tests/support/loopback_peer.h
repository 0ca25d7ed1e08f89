#pragma once
// A connection to a host on loopback, played by a test: everything the host sends is kept
// as raw bytes and as whole messages, and the close is noted.

#include "net/frame_reader.h"
#include "net/receive_queue.h"
#include "net/tsock.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace pellamy::test {

class LoopbackPeer {
public:
    explicit LoopbackPeer(std::uint16_t port, const std::string& host = "127.0.0.1") {
        queue_.clear();
        sock.HostName = host;
        sock.PortName = std::to_string(port);
        sock.OnRead = [this](net::TSock* s, int) {
            const std::string bytes = s->Receive();
            raw += bytes;
            reader_.feed(bytes, queue_);
            while (!queue_.empty())
                messages.push_back(queue_.take());
        };
        sock.OnInfo = [this](net::TSock*, net::SocketInfo, const std::string& msg) {
            if (msg == "Socket Closed")
                closed = true;
        };
        sock.Open();
    }

    bool has(const std::string& message) const {
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }

    net::TSock sock;
    std::vector<std::string> messages;
    std::string raw;
    bool closed = false;

private:
    net::FrameReader reader_;
    net::ReceiveQueue queue_;
};

} // namespace pellamy::test
