#pragma once

// States of the WLAN workflow that the link and the dispatcher share.
constexpr int kWlanListReply = 2;   // a network list reply is being read
constexpr int kWlanLinkSetUp = 15;  // a channel just came up
