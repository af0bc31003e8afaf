#pragma once
// The browser listener's connections: the same request frame and reply
// frame as over TCP, each carried whole in one binary WebSocket message, one
// exchange per connection, under the same deadlines and limits.
// A standard header first: asio decides how it allocates from the standard
// library's configuration, and must decide alike in every file.
#include <string>
#include <vector>

#ifndef ASIO_STANDALONE
#define ASIO_STANDALONE
#endif
#ifndef ASIO_NO_DEPRECATED
#define ASIO_NO_DEPRECATED
#endif
#include <asio/ip/tcp.hpp>

#include "net/ListenerShared.h"

namespace lumi::server {

// Serves a connection accepted on a WebSocket address, on its socket's loop.
// counted: its address already counts against the per-address and
// per-network limits; when false (it comes from a trusted proxy) the address
// the proxy forwards is counted once the opening request shows it.
void ServeWebSocket(asio::ip::tcp::socket socket, std::string address, std::string network, bool counted, ListenerShared& shared);

// Whether a page of this origin may use the listener: an entry is an exact
// origin ("https://poker.example.org"), one with any port
// ("http://127.0.0.1:*"), or "*". A request without an Origin header comes
// from no page (a tool, not a browser) and is let through.
bool OriginAllowed(const std::string& origin, const std::vector<std::string>& allowed);

// The client's address from a trusted proxy's X-Forwarded-For header (its
// last entry, the one the proxy added); empty when it holds no IP address.
std::string ForwardedAddress(const std::string& header);

}  // namespace lumi::server
