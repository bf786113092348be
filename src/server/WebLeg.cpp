// HTTP and WebSocket on Boost.Beast: one session per TCP connection, which reads one request
// at a time under a deadline and either answers it (a file, the status) or, for a WebSocket
// upgrade from an allowed origin, becomes one of the hub's links.
#include "server/WebLeg.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <unordered_map>

namespace zb::server {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// The wait for the next request on a kept-alive connection counts against this as well, so an idle
// connection is dropped after ten seconds.
constexpr auto kRequestDeadline = std::chrono::seconds(10);
constexpr std::size_t kHeaderLimit = 8 * 1024;
constexpr std::size_t kBodyLimit = 1024;
// Messages waiting for a slow page; more are dropped, as a datagram would be.
constexpr std::size_t kMaxQueued = 64;
constexpr auto kCloseDeadline = std::chrono::seconds(2);
constexpr std::uint16_t kCloseCodeBase = 4000;

// Steady time, so setting the system's clock moves nothing; only differences between two values
// mean anything.
std::int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The match is exact and case-sensitive: "a.PNG" goes out as application/octet-stream. File
// answers also carry nosniff, so a browser will not guess a better type, and a new kind of file
// needs a line here.
std::string ContentType(const std::filesystem::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js") return "text/javascript";
  if (ext == ".wasm") return "application/wasm";
  if (ext == ".json") return "application/json";
  if (ext == ".webmanifest") return "application/manifest+json";
  if (ext == ".png") return "image/png";
  if (ext == ".css") return "text/css";
  if (ext == ".txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

}  // namespace

bool OriginAllowed(const std::string& origin, const std::string& host, const std::vector<std::string>& allowed) {
  if (origin.empty()) return true;
  if (!allowed.empty()) return std::find(allowed.begin(), allowed.end(), origin) != allowed.end();
  return !host.empty() && (origin == "http://" + host || origin == "https://" + host);
}

// Cuts the query off, then checks and joins the path part by part: "/js/app.js?v=1" gives
// root/js/app.js, and "/" gives root/index.html. It works on the text alone; whether the file
// exists is the caller's question.
std::filesystem::path FileFor(const std::filesystem::path& root, const std::string& target) {
  if (root.empty() || target.empty() || target[0] != '/') return {};
  std::string path = target.substr(0, target.find('?'));
  // The length 3 is needed because the literal holds a NUL, which would otherwise end the set
  // before the percent sign. Refusing "%" means that no escape ever has to be decoded.
  if (path.size() > 256 || path.find_first_of(std::string("\\\0%", 3)) != std::string::npos) return {};
  if (path.back() == '/') path += "index.html";
  std::filesystem::path file = root;
  std::size_t at = 1;
  while (at <= path.size()) {
    // For the last part find gives npos, which min turns into the path's end; at then becomes size
    // + 1 and the loop stops.
    const std::size_t end = std::min(path.find('/', at), path.size());
    const std::string part = path.substr(at, end - at);
    // An empty part comes from "//"; the test for a leading dot covers ".", ".." and hidden names
    // alike.
    if (part.empty() || part[0] == '.') return {};
    file /= part;
    at = end + 1;
  }
  return file;
}

// Shared by the WebLeg, by every Slot and by the pending accept, so it can outlive the WebLeg. The
// io context and the hub are held by reference and must outlive it.
struct WebLeg::State : std::enable_shared_from_this<WebLeg::State> {
  State(asio::io_context& i, Hub& h, const Limits& l, WebOptions o) : io(i), hub(h), limits(l), options(std::move(o)), acceptor(i) {}

  // A TCP connection counted against the limits for as long as it lives.
  struct Slot {
    std::shared_ptr<State> leg;
    std::string address;
    Slot(std::shared_ptr<State> l, std::string a) : leg(std::move(l)), address(std::move(a)) {
      ++leg->open;
      ++leg->perAddress[address];
    }
    // The entry goes when its count reaches zero, so the map holds only addresses that are
    // connected now.
    ~Slot() {
      --leg->open;
      const auto it = leg->perAddress.find(address);
      if (it != leg->perAddress.end() && --it->second <= 0) leg->perAddress.erase(it);
    }
    // A copy would be counted once and taken off twice; the slot changes hands by unique_ptr
    // instead.
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
  };

  void Accept();

  asio::io_context& io;
  Hub& hub;
  Limits limits;
  WebOptions options;
  tcp::acceptor acceptor;
  int open = 0;
  std::unordered_map<std::string, int> perAddress;
  bool stopped = false;
};

namespace {

// No one owns a session: each pending handler holds a shared_ptr to it, and it dies, giving its
// slot back, when the last handler is done. The hub is given a plain reference, so the session
// must report its end through Ended or OnRead unless it was closed through Close.
class WsSession final : public Link, public std::enable_shared_from_this<WsSession> {
 public:
  WsSession(beast::tcp_stream&& stream, std::unique_ptr<WebLeg::State::Slot> slot)
      : ws_(std::move(stream)), slot_(std::move(slot)), deadline_(ws_.get_executor()) {}

  void Start(const http::request<http::string_body>& request) {
    // The stream still carries the deadline of the HTTP request; left on, it would cut the
    // WebSocket off. The timeouts set on the next line take over.
    beast::get_lowest_layer(ws_).expires_never();
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    // A longer message makes the read fail, which ends the session through OnRead.
    ws_.read_message_max(slot_->leg->limits.messageBytes);
    ws_.binary(true);
    ws_.auto_fragment(false);
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code error) {
      // The hub has not heard of this session yet, so there is nothing to report.
      if (error) return;
      self->id_ = self->slot_->leg->hub.Open(*self, self->slot_->address, NowMillis());
      // No id means that the hub took no new link. Whatever it queued with Send during Open still
      // goes out before the close.
      if (!self->id_) {
        self->Close(Reason::Full);
        return;
      }
      self->Read();
    });
  }

  // Copies the bytes, since the write finishes after the caller has returned. The message being
  // written stays in the queue and counts towards the limit. TCP delivers in order anyway, so the
  // reliable flag changes nothing.
  void Send(std::span<const std::uint8_t> bytes, bool /*reliable*/) override {
    if (closing_ || queue_.size() >= kMaxQueued) return;
    queue_.emplace_back(bytes.begin(), bytes.end());
    if (!writing_) Write();
  }

  void Close(Reason reason) override {
    // Forgetting the id first keeps a later read or write error from reporting this session to the
    // hub; whoever calls Close settles that with the hub itself.
    id_.reset();
    if (closing_) return;
    closing_ = true;
    reason_ = reason;
    // Whatever the other side does, the socket is closed within the deadline.
    deadline_.expires_after(kCloseDeadline);
    deadline_.async_wait([self = shared_from_this()](beast::error_code error) {
      if (!error) beast::get_lowest_layer(self->ws_).close();
    });
    // With a write under way, its handler calls CloseNow instead.
    if (!writing_) CloseNow();
  }

 private:
  void Read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnRead(error); });
  }

  void OnRead(beast::error_code error) {
    // A missing id means that Close ran while this read was pending; its data is dropped.
    if (error || !id_) {
      Ended();
      return;
    }
    Hub& hub = slot_->leg->hub;
    if (!ws_.got_binary()) {
      // Copied because Close clears id_, and the hub still has to be told which client went.
      const ClientId id = *id_;
      Close(Reason::Garbage);
      hub.Closed(id);
      return;
    }
    const auto data = buffer_.cdata();
    hub.Receive(*id_, {static_cast<const std::uint8_t*>(data.data()), data.size()}, true, NowMillis());
    // Only after Receive, which was given a view into this buffer and not a copy.
    buffer_.consume(buffer_.size());
    // Receive may have led to Close, and then no further read is wanted.
    if (id_) Read();
  }

  void Ended() {
    if (!id_) return;
    const ClientId id = *id_;
    // Cleared before the hub is told, so when both the read and the write fail, the hub hears of
    // it once.
    id_.reset();
    closing_ = true;
    slot_->leg->hub.Closed(id);
  }

  // Beast allows one write at a time, so writing_ guards the call. The front message stays in the
  // queue until the handler pops it, because the write reads from its memory; appending to a deque
  // does not move it.
  void Write() {
    writing_ = true;
    ws_.async_write(asio::buffer(queue_.front()), [self = shared_from_this()](beast::error_code error, std::size_t) {
      self->writing_ = false;
      if (error) {
        self->queue_.clear();
        self->Ended();
        return;
      }
      self->queue_.pop_front();
      if (self->closing_) {
        self->CloseNow();
      } else if (!self->queue_.empty()) {
        self->Write();
      }
    });
  }

  // Runs only when no write is pending. While messages remain it writes one, and the write's
  // handler returns here because closing_ is set: with two queued, two writes and then the close.
  // After flooding or garbage the rest is thrown away instead.
  void CloseNow() {
    if (!queue_.empty() && reason_ != Reason::Flooding && reason_ != Reason::Garbage) {
      Write();  // the refusal's answer goes first
      return;
    }
    queue_.clear();
    // WebSocket leaves codes 4000 to 4999 to applications; a reason with the value 3 would go out
    // as 4003.
    const auto code = static_cast<std::uint16_t>(kCloseCodeBase + static_cast<std::uint16_t>(reason_));
    ws_.async_close(websocket::close_reason(static_cast<websocket::close_code>(code), ReasonText(reason_)),
                    [self = shared_from_this()](beast::error_code) { self->deadline_.cancel(); });
  }

  websocket::stream<beast::tcp_stream> ws_;
  std::unique_ptr<WebLeg::State::Slot> slot_;
  asio::steady_timer deadline_;
  beast::flat_buffer buffer_;
  std::deque<std::vector<std::uint8_t>> queue_;
  // Set only while the hub counts this session as a client; empty before Open and after any end.
  std::optional<ClientId> id_;
  bool writing_ = false, closing_ = false;
  Reason reason_ = Reason::None;
};

class HttpSession final : public std::enable_shared_from_this<HttpSession> {
  using State = WebLeg::State;

 public:
  HttpSession(tcp::socket&& socket, std::unique_ptr<WebLeg::State::Slot> slot)
      : stream_(std::move(socket)), slot_(std::move(slot)) {}

  void Read() {
    // A parser serves one message only, so each request gets a new one. buffer_ is kept, as it may
    // already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(kBodyLimit);
    stream_.expires_after(kRequestDeadline);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnRead(error); });
  }

 private:
  void OnRead(beast::error_code error) {
    // Covers the deadline, a closed connection and a request over the limits. None is answered,
    // and with no handler left the session ends.
    if (error) {
      beast::error_code ignored;
      stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
      return;
    }
    http::request<http::string_body> request = parser_->release();
    const State& leg = *slot_->leg;
    if (websocket::is_upgrade(request)) {
      const std::string origin(request[http::field::origin]);
      if (!OriginAllowed(origin, std::string(request[http::field::host]), leg.options.origins)) {
        slot_->leg->hub.Log("refused a WebSocket from " + slot_->address + ": its origin is not allowed");
        Answer(Text(request, http::status::forbidden, "text/plain", "origin not allowed\n"));
        return;
      }
      // The slot moves along with the stream, so the connection stays counted once, without a gap.
      // This session starts nothing more and goes away.
      std::make_shared<WsSession>(std::move(stream_), std::move(slot_))->Start(request);
      return;
    }
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
      Answer(Text(request, http::status::method_not_allowed, "text/plain", "GET or HEAD only\n"));
      return;
    }
    const std::string target(request.target());
    // An exact match: "/status?x" is looked up as a file. The answer reads like
    // {"version":"1.0","matches":2,"players":4,"connections":5}.
    if (target == "/status") {
      const Hub& hub = leg.hub;
      Answer(Text(request, http::status::ok, "application/json",
                  R"({"version":")" + leg.options.version + R"(","matches":)" + std::to_string(hub.Matches()) +
                      R"(,"players":)" + std::to_string(hub.Players()) + R"(,"connections":)" +
                      std::to_string(hub.Connections()) + "}\n"));
      return;
    }
    const std::filesystem::path file = FileFor(leg.options.webDirectory, target);
    http::file_body::value_type body;
    beast::error_code opened;
    std::error_code isFile;
    if (!file.empty() && std::filesystem::is_regular_file(file, isFile)) body.open(file.c_str(), beast::file_mode::scan, opened);
    // A refused target, a missing file, a directory and a failed open all get the same 404.
    if (file.empty() || isFile || !body.is_open() || opened) {
      Answer(Text(request, http::status::not_found, "text/plain", "not found\n"));
      return;
    }
    http::response<http::file_body> response{http::status::ok, request.version()};
    response.set(http::field::content_type, ContentType(file));
    response.set(http::field::cache_control, "no-cache");
    response.set("X-Content-Type-Options", "nosniff");
    response.keep_alive(request.keep_alive());
    const bool head = request.method() == http::verb::head;
    response.body() = std::move(body);
    response.prepare_payload();
    if (head) {
      // Made after prepare_payload, so the copied headers keep the file's real Content-Length
      // although no body follows.
      http::response<http::empty_body> headOnly{response.base()};
      Answer(http::message_generator(std::move(headOnly)));
      return;
    }
    Answer(http::message_generator(std::move(response)));
  }

  static http::message_generator Text(const http::request<http::string_body>& request, http::status status,
                                      const std::string& type, std::string text) {
    http::response<http::string_body> response{status, request.version()};
    response.set(http::field::content_type, type);
    response.set(http::field::cache_control, "no-cache");
    // A refused upgrade also ends its connection, whatever the client asked for.
    response.keep_alive(request.keep_alive() && status != http::status::forbidden);
    if (request.method() != http::verb::head) response.body() = std::move(text);
    response.prepare_payload();
    return http::message_generator(std::move(response));
  }

  void Answer(http::message_generator message) {
    // Read now, because the message is moved away in the next statement.
    const bool keepAlive = message.keep_alive();
    beast::async_write(stream_, std::move(message),
                       [self = shared_from_this(), keepAlive](beast::error_code error, std::size_t) {
                         if (error) return;
                         if (keepAlive) {
                           self->Read();
                         } else {
                           beast::error_code ignored;
                           // Closes only the sending side, after the answer is written; the socket
                           // itself closes when the handler lets go of the session.
                           self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                         }
                       });
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::unique_ptr<WebLeg::State::Slot> slot_;
};

}  // namespace

// One accept is pending at a time, and its handler starts the next, after an error or a refusal
// too. Once stopped is set the chain ends, which lets go of its hold on the State.
void WebLeg::State::Accept() {
  if (stopped) return;
  acceptor.async_accept([self = shared_from_this()](beast::error_code error, tcp::socket socket) {
    if (self->stopped) return;
    if (!error) {
      beast::error_code ignored;
      const std::string address = socket.remote_endpoint(ignored).address().to_string();
      const auto count = self->perAddress.find(address);
      // The new connection is not counted yet, hence >=: with a limit of 4 per address, the fourth
      // finds 3 and enters, the fifth finds 4 and is closed.
      if (self->open >= self->limits.connections ||
          (count != self->perAddress.end() && count->second >= self->limits.connectionsPerAddress)) {
        socket.close(ignored);  // nothing said: an answer would be more than was sent
      } else {
        std::make_shared<HttpSession>(std::move(socket), std::make_unique<Slot>(self, address))->Read();
      }
    }
    self->Accept();
  });
}

std::unique_ptr<WebLeg> WebLeg::Open(asio::io_context& io, Hub& hub, const Limits& limits, const WebOptions& options,
                                     const std::string& address, std::uint16_t port, std::string& error) {
  auto state = std::make_shared<State>(io, hub, limits, options);
  beast::error_code failed;
  asio::ip::address_v4 host = asio::ip::address_v4::any();
  if (!address.empty()) host = asio::ip::make_address_v4(address, failed);
  if (failed) {
    error = "not an IPv4 address to listen on: '" + address + "'";
    return nullptr;
  }
  const tcp::endpoint endpoint(host, port);
  state->acceptor.open(endpoint.protocol(), failed);
  // Must come before bind; it lets a restarted server take the port while old connections still
  // linger. Each step runs only if the one before succeeded, so failed keeps the first error.
  if (!failed) state->acceptor.set_option(asio::socket_base::reuse_address(true), failed);
  if (!failed) state->acceptor.bind(endpoint, failed);
  if (!failed) state->acceptor.listen(asio::socket_base::max_listen_connections, failed);
  if (failed) {
    error = "could not listen on TCP port " + std::to_string(port) + ": " + failed.message();
    return nullptr;
  }
  // Not possible in State's constructor, since shared_from_this needs the shared_ptr to exist.
  state->Accept();
  return std::unique_ptr<WebLeg>(new WebLeg(std::move(state)));
}

WebLeg::WebLeg(std::shared_ptr<State> state) : state_(std::move(state)) {}
WebLeg::~WebLeg() = default;

// Ends the accepting only; connections already open are left to their own sessions. The flag tells
// the cancelled accept's handler not to start another.
void WebLeg::Stop() {
  state_->stopped = true;
  beast::error_code ignored;
  state_->acceptor.close(ignored);
}

}  // namespace zb::server
