#pragma once
// The league in a browser: each exchange over a WebSocket of the page's
// (the league server's browser listener), opened on the page's thread for
// the request thread that waits for it.
#include "league/LeagueTransport.h"

namespace lumi::web {

// ws://host:port/, wss:// from a page that came over https (or with
// "league.tls" on); the reply frame from the first binary message. Throws
// NetworkFailure.
Bytes BrowserLeagueExchange(const LeagueExchangeRequest& request);

}  // namespace lumi::web
