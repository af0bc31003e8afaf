// Built as C++17 (see the header): nothing of the server's own is included.
#include "net/WebSocketSession.h"

#include <websocketpp/config/core.hpp>
#include <websocketpp/server.hpp>

namespace lumi::server {
namespace {

// The iostream transport: the listener's loop does the reading and writing.
struct Config : websocketpp::config::core {
  using type = Config;
  // The opening request is read in pieces of this size.
  static const size_t connection_read_buffer_size = 4096;
};

using Server = websocketpp::server<Config>;
using ConnectionPtr = Server::connection_ptr;

}  // namespace

struct WebSocketSession::Impl {
  Handlers handlers;
  Server endpoint;
  ConnectionPtr connection;
  bool over = false;
  bool reported = false;

  void refuse(const std::string& why) {
    if (reported) return;
    reported = true;
    if (handlers.refused) handlers.refused(why);
  }
  void finish() {
    if (over) return;
    over = true;
    if (handlers.finished) handlers.finished();
  }
};

WebSocketSession::WebSocketSession(size_t maxMessage, Handlers handlers) : impl_(std::make_unique<Impl>()) {
  Impl* s = impl_.get();
  s->handlers = std::move(handlers);
  s->endpoint.clear_access_channels(websocketpp::log::alevel::all);
  s->endpoint.clear_error_channels(websocketpp::log::elevel::all);
  s->endpoint.set_max_message_size(maxMessage);
  // The opening request has no body to speak of.
  s->endpoint.set_max_http_body_size(0);
  s->endpoint.set_user_agent("lumileague");
  s->connection = s->endpoint.get_connection();
  ConnectionPtr& c = s->connection;
  // The handlers hold the session by its plain pointer: the connection is
  // the session's own, so a shared one would keep both alive for good.
  c->set_write_handler([s](websocketpp::connection_hdl, const char* data, size_t size) {
    if (s->handlers.output) s->handlers.output(data, size);
    return std::error_code();
  });
  c->set_shutdown_handler([s](websocketpp::connection_hdl) {
    s->finish();
    return std::error_code();
  });
  c->set_validate_handler([s](websocketpp::connection_hdl) {
    const int status = s->handlers.validate ? s->handlers.validate(s->connection->get_origin(), s->connection->get_request_header("X-Forwarded-For")) : 0;
    if (status == 0) return true;
    s->connection->set_status(static_cast<websocketpp::http::status_code::value>(status));
    s->reported = true;  // the validator said why
    return false;
  });
  // Plain HTTP (no upgrade): this port speaks nothing else.
  c->set_http_handler([s](websocketpp::connection_hdl) {
    s->connection->set_status(websocketpp::http::status_code::upgrade_required);
    s->refuse("a plain HTTP request");
  });
  c->set_message_handler([s](websocketpp::connection_hdl, Server::message_ptr message) {
    if (message->get_opcode() != websocketpp::frame::opcode::binary) {
      s->refuse("a text message");
      std::error_code ignored;
      s->connection->close(websocketpp::close::status::unsupported_data, "binary frames only", ignored);
      return;
    }
    const std::string& payload = message->get_payload();
    if (s->handlers.binaryMessage) s->handlers.binaryMessage(std::vector<uint8_t>(payload.begin(), payload.end()));
  });
  c->set_fail_handler([s](websocketpp::connection_hdl) { s->refuse("WebSocket handshake failed: " + s->connection->get_ec().message()); });
  c->set_close_handler([s](websocketpp::connection_hdl) {
    // Closed by the library for what the client sent (a bad or oversized
    // frame, bad UTF-8 in a close reason...).
    const auto code = s->connection->get_local_close_code();
    const auto ec = s->connection->get_ec();
    if (code == websocketpp::close::status::protocol_error || code == websocketpp::close::status::message_too_big ||
        code == websocketpp::close::status::invalid_payload) {
      s->refuse("closed with status " + std::to_string(code) + (ec ? ": " + ec.message() : std::string()));
    }
  });
  c->start();
}

WebSocketSession::~WebSocketSession() {
  // No handler may reach a session on its way out.
  if (impl_->connection) {
    impl_->handlers = Handlers{};
    // A connection not yet terminated holds itself through its own pending
    // handlers: ended here, or every unfinished exchange would stay in memory.
    impl_->connection->fatal_error();
    impl_->connection.reset();
  }
}

bool WebSocketSession::feed(const uint8_t* data, size_t size) {
  const char* at = reinterpret_cast<const char*>(data);
  while (size > 0) {
    const size_t taken = impl_->connection->read_some(at, size);
    if (taken == 0) return false;
    at += taken;
    size -= taken;
  }
  return true;
}

void WebSocketSession::endOfInput() {
  impl_->connection->eof();
  impl_->finish();
}

void WebSocketSession::sendAndClose(const std::vector<uint8_t>& payload) {
  std::error_code ec = impl_->connection->send(payload.data(), payload.size(), websocketpp::frame::opcode::binary);
  if (!ec) impl_->connection->close(websocketpp::close::status::normal, "", ec);
  if (ec) impl_->finish();
}

void WebSocketSession::closeGoingAway() {
  std::error_code ec;
  impl_->connection->close(websocketpp::close::status::going_away, "", ec);
  if (ec) impl_->finish();
}

}  // namespace lumi::server
