#pragma once
// A client on a real loopback connection that records every byte the host sends it: from
// 127.0.0.1 through TSock (ScriptedClient), or from a chosen local address (AddressedClient).

#include "addressed_peer.h"
#include "support/event_wait.h"
#include "support/loopback_peer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace pellamy::host::test {

// LoopbackPeer with the one call the script needs.
class TSockPeer : public pellamy::test::LoopbackPeer {
public:
    using LoopbackPeer::LoopbackPeer;
    void sendBytes(const std::string& bytes) { sock.Send(bytes); }
};

template <class Peer> class Scripted : public Peer {
public:
    using Peer::Peer;

    // Sends one message; the terminator is added here.
    void send(const std::string& text) { this->sendBytes(text + '\xFF'); }

    bool waitFor(const std::string& message, int deadlineMs = 5000) {
        return pellamy::test::waitUntil([&] { return this->has(message); }, deadlineMs);
    }
    bool waitForClose() {
        return pellamy::test::waitUntil([&] { return this->closed; });
    }

    // The slot the host gave this connection, 0 before it has said.
    int slot() const {
        for (const std::string& m : this->messages)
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
        this->sendBytes(sent);
        return waitFor("CMD_newplayerinfo+" + s + "+" + name);
    }
    // Messages beginning with a word.
    std::vector<std::string> with(const std::string& word) const {
        std::vector<std::string> found;
        for (const std::string& m : this->messages)
            if (m.rfind(word + "+", 0) == 0)
                found.push_back(m);
        return found;
    }

    std::string sent;
};

using ScriptedClient = Scripted<TSockPeer>;
using AddressedClient = Scripted<AddressedPeer>;

} // namespace pellamy::host::test
