#pragma once
// A client on a real loopback connection that records every byte the host sends it.

#include "net/frame_reader.h"
#include "net/receive_queue.h"
#include "net/tsock.h"
#include "support/event_wait.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace pellamy::host::test {

class ScriptedClient {
public:
    explicit ScriptedClient(std::uint16_t port) {
        queue_.clear();
        sock.HostName = "127.0.0.1";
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

    // Sends one message; the terminator is added here.
    void send(const std::string& text) { sock.Send(text + '\xFF'); }

    bool has(const std::string& message) const {
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
    bool waitFor(const std::string& message, int deadlineMs = 5000) {
        return pellamy::test::waitUntil([&] { return has(message); }, deadlineMs);
    }
    bool waitForClose() {
        return pellamy::test::waitUntil([&] { return closed; });
    }

    // The slot the host gave this connection, 0 before it has said.
    int slot() const {
        for (const std::string& m : messages)
            if (m.rfind("CMD_sendlogininfo+", 0) == 0)
                return std::stoi(m.substr(18));
        return 0;
    }
    // Waits for the slot and logs in as the real client does, doubled terminator included.
    bool login(const std::string& name) {
        if (!pellamy::test::waitUntil([&] { return slot() != 0; }))
            return false;
        const std::string s = std::to_string(slot());
        sent = "CMD_logininfo+" + s + "+1.0.2+" + name + "\xFF\xFF";
        sock.Send(sent);
        return waitFor("CMD_newplayerinfo+" + s + "+" + name);
    }
    // Messages beginning with a word.
    std::vector<std::string> with(const std::string& word) const {
        std::vector<std::string> found;
        for (const std::string& m : messages)
            if (m.rfind(word + "+", 0) == 0)
                found.push_back(m);
        return found;
    }

    net::TSock sock;
    std::vector<std::string> messages;
    std::string raw;
    std::string sent;
    bool closed = false;

private:
    net::FrameReader reader_;
    net::ReceiveQueue queue_;
};

} // namespace pellamy::host::test
