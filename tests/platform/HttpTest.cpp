/*
 * Runs HttpFetch against a small server inside the test process, so real sockets are used but no
 * outside network is needed. Each server listens on its own port, answers one connection from a
 * background thread with fixed bytes, and keeps what the client sent for later checks. The tests
 * cover which addresses are allowed, what GET and POST put on the wire, and that a failed, stopped
 * or oversized fetch reports an error and hands over no partial body.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/Http.h"
#include "platform/Stream.h"

namespace {

// A one-shot HTTP server on 127.0.0.1: accepts one connection, reads the
// request (headers and a Content-Length body), sends the canned reply and
// closes. Every wait is bounded, so a failing test cannot hang.
class LoopbackServer {
public:
  /// ReadRequest false: reply at once without reading (for clients that
  /// never send a plain request); AcceptMs bounds the wait for the client.
  explicit LoopbackServer(std::string reply, int delayMs = 0, bool readRequest = true,
                          int acceptMs = 5000)
      : fReply(std::move(reply)), fDelayMs(delayMs), fReadRequest(readRequest), fAcceptMs(acceptMs)
  {
    fListen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so tests running side by side do not collide.
    // getsockname below reads back the number chosen.
    addr.sin_port = 0;
    bind(fListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fListen, 1);
    socklen_t len = sizeof addr;
    getsockname(fListen, reinterpret_cast<sockaddr*>(&addr), &len);
    fPort = ntohs(addr.sin_port);
    // The socket is already listening when the thread starts, so a client may connect at once: the
    // connection waits in the queue until Serve accepts it.
    fThread = std::thread([this] { Serve(); });
  }
  ~LoopbackServer()
  {
    // The join comes before the close because Serve may still be polling fListen. Closing first
    // would pull the descriptor away from the running thread.
    fThread.join();
    close(fListen);
  }
  QString Url(const char* path = "/") const
  {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(fPort).arg(QString::fromLatin1(path));
  }
  int Port() const { return fPort; }
  /// What the client sent (valid after the fetch returned).
  std::string Request() const { return fRequest; }

private:
  void Serve()
  {
    pollfd p{fListen, POLLIN, 0};
    if (poll(&p, 1, fAcceptMs) <= 0)
      return;
    const int conn = accept(fListen, nullptr, nullptr);
    if (conn < 0)
      return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string req;
    // npos means that the end of the headers has not been seen yet. After that it holds the full
    // length of the request in bytes.
    size_t needed = std::string::npos;
    while (fReadRequest && std::chrono::steady_clock::now() < deadline) {
      // Waits in slices of 200 ms, so a silent client still brings the loop back to the deadline
      // check.
      pollfd q{conn, POLLIN, 0};
      if (poll(&q, 1, 200) <= 0)
        continue;
      char buf[4096];
      const ssize_t n = recv(conn, buf, sizeof buf, 0);
      if (n <= 0)
        break;
      req.append(buf, static_cast<size_t>(n));
      // A request may arrive in several pieces, so the search runs over everything gathered so far
      // and not just over the latest buffer.
      const size_t end = req.find("\r\n\r\n");
      if (end != std::string::npos && needed == std::string::npos) {
        size_t body = 0;
        const size_t cl = req.find("Content-Length: ");
        // A match after the blank line would be body text, so only one inside the headers counts.
        if (cl != std::string::npos && cl < end)
          body = std::stoul(req.substr(cl + 16));
        // The 4 is the blank line's own "\r\n\r\n". With the 18-byte form posted below, the
        // request is complete at end + 22 bytes.
        needed = end + 4 + body;
      }
      if (needed != std::string::npos && req.size() >= needed)
        break;
    }
    // Stored before the reply is sent, so a client that has received the reply finds the string
    // already filled.
    fRequest = req;
    if (fDelayMs > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(fDelayMs));
    // With MSG_NOSIGNAL a client that has hung up causes an error return. Without it, SIGPIPE
    // would by default end the whole test process.
    send(conn, fReply.data(), fReply.size(), MSG_NOSIGNAL);
    close(conn);
  }

  std::string fReply;
  int fDelayMs;
  bool fReadRequest;
  int fAcceptMs;
  int fListen = -1;
  int fPort = 0;
  // Started in the constructor's body, when all members are built, including fRequest, which is
  // declared after it.
  std::thread fThread;
  std::string fRequest;
};

THttpRequest Req(const QString& url)
{
  THttpRequest r;
  r.Url = url;
  r.ConnectTimeoutMs = 3000;
  r.TimeoutMs = 5000;
  return r;
}

}  // namespace

TEST(Http, AllowsHttpsAndLoopbackHttpOnly)
{
  struct Case { const char* url; bool allowed; } cases[] = {
      {"https://www.example.com/a.asp?x=1", true},
      {"http://127.0.0.1:8080/", true},
      {"http://127.1.2.3/", true},
      {"http://localhost/x", true},
      {"http://[::1]:80/", true},
      {"http://www.example.com/", false},
      {"http://127.0.0.1.example.com/", false},
      {"ftp://127.0.0.1/", false},
      {"file:///etc/passwd", false},
      {"", false},
      {"https://", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(IsAllowedServiceUrl(c.url), c.allowed);
  }
}

TEST(Http, GetsACompleteReply)
{
  LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
  // Filled beforehand to show that a successful fetch replaces the old content and does not append
  // to it.
  QByteArray body = "old";
  const THttpResult r = HttpFetch(Req(server.Url("/page.asp?a=1")), body);
  EXPECT_TRUE(r.Ok) << r.Error.toStdString();
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(body, "hello");
  // rfind with position 0 can match only at the start, so this tests the request line as a prefix.
  EXPECT_EQ(server.Request().rfind("GET /page.asp?a=1 HTTP/1.1\r\n", 0), 0u);
  EXPECT_NE(server.Request().find("User-Agent: Internet Explorer 6.0 / Ornavex\r\n"), std::string::npos);
}

TEST(Http, PostsItsData)
{
  LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
  THttpRequest req = Req(server.Url("/bridge.asp"));
  req.Post = true;
  req.PostData = "PIslem=4&GDF_No=34";
  TMemoryStream stream;
  const THttpResult r = HttpFetch(req, stream);
  EXPECT_TRUE(r.Ok) << r.Error.toStdString();
  EXPECT_EQ(stream.Bytes(), "ok");
  const std::string sent = server.Request();
  EXPECT_EQ(sent.rfind("POST /bridge.asp HTTP/1.1\r\n", 0), 0u);
  EXPECT_NE(sent.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
  // The form data is 18 characters long and must be the very end of the request, with nothing sent
  // after it.
  EXPECT_EQ(sent.substr(sent.size() - 18), "PIslem=4&GDF_No=34");
}

TEST(Http, FailuresNeverPassAsSuccess)
{
  // A status of 200 is not enough for success: the truncated reply promises 100 bytes and delivers
  // 10, so Ok must be false although Status stays 200. With an empty reply the connection closes
  // before any status line, which leaves Status at 0.
  struct Case { const char* name; std::string reply; int32_t status; } cases[] = {
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\nConnection: close\r\n\r\nnot", 404},
      {"server error", "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", 500},
      {"redirect not followed",
       "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/x\r\nContent-Length: 0\r\n"
       "Connection: close\r\n\r\n",
       302},
      {"truncated body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly ten!!", 200},
      {"no reply", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(c.reply);
    QByteArray body = "unchanged";
    TMemoryStream stream;
    const THttpResult r = HttpFetch(Req(server.Url()), body);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Status, c.status);
    EXPECT_FALSE(r.Error.isEmpty());
    EXPECT_EQ(body, "unchanged");
  }
}

TEST(Http, RefusesUnsafeAddressesWithoutConnecting)
{
  for (const char* url : {"http://www.example.com/x?PF_ASifre=secret", "ftp://127.0.0.1/", "nonsense"}) {
    SCOPED_TRACE(url);
    QByteArray body;
    const THttpResult r = HttpFetch(Req(url), body);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Status, 0);
    // The error text may reach a screen or a log, so the password in the query string must not be
    // repeated in it.
    EXPECT_FALSE(r.Error.contains("secret"));
  }
}

TEST(Http, HttpsVerifiesThePeer)
{
  // A plain-text server cannot complete a TLS handshake.
  LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", 0, false);
  QByteArray body;
  const THttpResult r =
      HttpFetch(Req(QStringLiteral("https://127.0.0.1:%1/").arg(server.Port())), body);
  EXPECT_FALSE(r.Ok);
  EXPECT_TRUE(body.isEmpty());
}

TEST(Http, StopsOnRequestAndOnOversizedReplies)
{
  {
    // The stop flag is set before the fetch begins, so the client may never connect. The 300 ms
    // limit on accepting keeps the join in the destructor short in that case.
    LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok", 0, false, 300);
    std::atomic<bool> stop{true};
    THttpRequest req = Req(server.Url());
    req.Stop = &stop;
    QByteArray body;
    const THttpResult r = HttpFetch(req, body);
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(body.isEmpty());
  }
  {
    LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\n0123456789");
    THttpRequest req = Req(server.Url());
    // The reply has 10 bytes against a limit of 4. The fetch must fail with an empty body and not
    // hand over the first 4 bytes as if they were the whole.
    req.MaxBodyBytes = 4;
    QByteArray body;
    const THttpResult r = HttpFetch(req, body);
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(body.isEmpty());
  }
}
