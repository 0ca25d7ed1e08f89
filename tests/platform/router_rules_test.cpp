// What the game takes from a home router's answers, and what it tells the hosting player.

#include "platform/router_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pellamy::platform;

// A router's external address is shown in a link that strangers click: only four decimal
// numbers of an address on the internet pass, whatever else a router may send.
TEST(RouterAnswer, OnlyAPublicDottedAddressIsTaken) {
    struct Case {
        std::string text;
        const char* taken; // nullptr: refused
    };
    const Case cases[] = {
        {"11.22.33.1", "11.22.33.1"},
        {"8.8.8.8", "8.8.8.8"},
        {"100.63.255.255", "100.63.255.255"},
        {"100.128.0.1", "100.128.0.1"},
        {"192.168.1.1", nullptr},
        {"10.0.0.1", nullptr},
        {"172.16.0.1", nullptr},
        {"172.31.255.255", nullptr},
        {"100.64.0.1", nullptr}, // the provider's shared space: another NAT in between
        {"127.0.0.1", nullptr},
        {"169.254.1.1", nullptr},
        {"0.0.0.0", nullptr},
        {"224.0.0.1", nullptr},
        {"255.255.255.255", nullptr},
        {"203.0.113.5", nullptr},
        {"", nullptr},
        {"1.2.3", nullptr},
        {"1.2.3.4.5", nullptr},
        {"1.2.3.256", nullptr},
        {"011.22.33.1x", nullptr},
        {" 11.22.33.1", nullptr},
        {"11.22.33.1\n", nullptr},
        {"11.22.33.1/evil", nullptr},
        {"<script>", nullptr},
        {"pellamy://11.22.33.1", nullptr},
        {std::string(5000, '1'), nullptr},
        {std::string("11.22.33.1\0garbage", 18), nullptr},
    };
    for (const Case& c : cases) {
        const auto got = publicIpv4(c.text);
        if (!c.taken)
            EXPECT_FALSE(got) << c.text.substr(0, 40) << " taken as " << *got;
        else
            EXPECT_EQ(got, std::optional<std::string>(c.taken)) << c.text;
    }
    // Leading zeros are decimal, and written back without them.
    EXPECT_EQ(publicIpv4("011.022.033.001"), std::optional<std::string>("11.22.33.1"));
}

// The router's commands go to the router itself, never to a place its description names
// elsewhere.
TEST(RouterAnswer, CommandsGoOnlyToTheHostThatDescribedTheRouter) {
    EXPECT_TRUE(
        sameHttpHost("http://10.1.0.1:5000/ctl/IPConn", "http://10.1.0.1:5000/rootDesc.xml"));
    EXPECT_TRUE(sameHttpHost("HTTP://Router.LAN/ctl", "http://router.lan:80/desc"));
    EXPECT_FALSE(sameHttpHost("http://10.1.0.1:5001/ctl", "http://10.1.0.1:5000/desc"));
    EXPECT_FALSE(sameHttpHost("http://203.0.113.9:5000/ctl", "http://10.1.0.1:5000/desc"));
    EXPECT_FALSE(sameHttpHost("http://10.1.0.1@evil:5000/ctl", "http://10.1.0.1@evil:5000/d"));
    EXPECT_FALSE(sameHttpHost("https://10.1.0.1:5000/ctl", "https://10.1.0.1:5000/desc"));
    EXPECT_FALSE(sameHttpHost("", ""));
    // And the router is on the home network, by address.
    EXPECT_TRUE(onHomeNetwork("http://192.168.77.1:5000/ctl/IPConn"));
    EXPECT_TRUE(onHomeNetwork("http://10.0.0.138/ctl"));
    EXPECT_FALSE(onHomeNetwork("http://11.22.33.1:5000/ctl"));
    EXPECT_FALSE(onHomeNetwork("http://router.example:5000/ctl"));
    EXPECT_FALSE(onHomeNetwork("http://127.0.0.1:5000/ctl"));
    EXPECT_FALSE(onHomeNetwork("http://0.0.0.0:5000/ctl"));
    EXPECT_FALSE(onHomeNetwork("http://239.255.255.250:1900/"));
    EXPECT_FALSE(onHomeNetwork("http://192.168.77.1@11.22.33.1/ctl"));
    EXPECT_FALSE(sameHttpHost("http://", "http://"));
}

// Every outcome says what happened and, when the table cannot be reached, what to do.
TEST(RouterStatusText, SaysWhatHappenedAndWhatToDoInstead) {
    EXPECT_EQ(routerStatusText({}, 7772), "");
    struct Case {
        RouterStatus status;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {{RouterState::Asking, {}, {}, 0, 0}, {"Asking your router", "7772"}},
        {{RouterState::Open, "UPnP", "11.22.33.1", 7790, 0}, {"forwards port 7790", "UPnP"}},
        {{RouterState::NoRouter, {}, {}, 0, 0},
         {"No router answered", "UPnP or NAT-PMP", "forward TCP port 7772"}},
        {{RouterState::Refused, "UPnP", {}, 0, 718},
         {"refused to open port 7772", "UPnP error 718", "forward TCP port 7772"}},
        {{RouterState::Refused, "NAT-PMP", {}, 0, 0}, {"refused", "by hand"}},
        {{RouterState::NotPublic, "UPnP", "100.64.0.9", 0, 0},
         {"100.64.0.9 is not on the internet", "IPv6"}},
        {{RouterState::NotPublic, "UPnP", {}, 0, 0}, {"no address on the internet"}},
    };
    for (const Case& c : cases) {
        const std::string text = routerStatusText(c.status, 7772);
        for (const std::string& part : c.parts)
            EXPECT_NE(text.find(part), std::string::npos) << text << " lacks " << part;
    }
}
