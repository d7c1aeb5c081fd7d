// A small HTTP server on 127.0.0.1 for the tests of downloads: each path
// answers with a fixed response, streams without end, or never answers.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

class TLocalHttpServer {
 public:
  enum TBehaviour { hbRespond, hbStream, hbSilent };
  struct TRoute {
    TBehaviour Behaviour = hbRespond;
    std::string Response;  // the whole answer, status line and headers included
  };

  // The zeroed address has port 0, so the kernel picks a free port and getsockname reads it back.
  // If any step fails, Port stays 0.
  TLocalHttpServer() {
    Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Length = sizeof Address;
    if (bind(Listener, reinterpret_cast<sockaddr*>(&Address), Length) == 0 && listen(Listener, 8) == 0 &&
        getsockname(Listener, reinterpret_cast<sockaddr*>(&Address), &Length) == 0)
      Port = ntohs(Address.sin_port);
  }
  // Stopping is set before the join. The worker polls every 20 ms and then sees the flag. Held
  // clients are closed only after the join, once the worker can no longer add to the list.
  ~TLocalHttpServer() {
    Stopping = true;
    if (Worker.joinable()) Worker.join();
    for (int Client : HeldClients) close(Client);
    close(Listener);
  }
  TLocalHttpServer(const TLocalHttpServer&) = delete;
  TLocalHttpServer& operator=(const TLocalHttpServer&) = delete;

  // Routes are fixed before Start.
  void Route(const std::string& Path, TRoute Answer) { Routes[Path] = std::move(Answer); }
  // Calling this a second time would assign to a joinable std::thread, which calls std::terminate.
  void Start() {
    Worker = std::thread([this] { Serve(); });
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(Port) + "/"; }

  static std::string Ok(const std::string& Body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(Body.size()) + "\r\nConnection: close\r\n\r\n" + Body;
  }
  // Headers is inserted as it stands, so each header in it must end with "\r\n".
  static std::string Status(const std::string& Line, const std::string& Headers = {}) {
    return "HTTP/1.1 " + Line + "\r\n" + Headers + "Content-Length: 0\r\nConnection: close\r\n\r\n";
  }

  int Port = 0;

 private:
  // Clients are served one at a time, so a streaming route blocks every later request until its
  // client hangs up.
  void Serve() {
    while (!Stopping) {
      pollfd Waiting{Listener, POLLIN, 0};
      if (poll(&Waiting, 1, 20) <= 0) continue;
      const int Client = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (Client >= 0) Answer(Client);
    }
  }

  void Answer(int Client) {
    const auto Found = Routes.find(RequestedPath(Client));
    // A path with no route gets an empty 404 answer.
    const TRoute Route = Found == Routes.end() ? TRoute{hbRespond, Status("404 Not Found")} : Found->second;
    // A silent route keeps the connection open without a reply until the destructor closes it, so
    // the client waits for an answer that never comes.
    if (Route.Behaviour == hbSilent) {
      HeldClients.push_back(Client);
      return;
    }
    Send(Client, Route.Response);
    // Streams until the client hangs up.
    const std::string Chunk(4096, 'x');
    // The route's response (typically the headers) goes first, then 4096-byte chunks of 'x' until
    // a send fails or the server stops.
    while (Route.Behaviour == hbStream && !Stopping && Send(Client, Chunk)) {
    }
    close(Client);
  }

  // Reads until the blank line that ends the headers, or until EOF or an error. The path is the
  // text between the first two spaces: "GET /a?b HTTP/1.1" gives "/a?b", query included.
  static std::string RequestedPath(int Client) {
    std::string Request;
    char Buffer[1024];
    while (Request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t Got = recv(Client, Buffer, sizeof Buffer, 0);
      if (Got <= 0) break;
      Request.append(Buffer, std::size_t(Got));
    }
    const std::size_t Start = Request.find(' ');
    const std::size_t End = Request.find(' ', Start + 1);
    return Start == std::string::npos || End == std::string::npos ? std::string()
                                                                  : Request.substr(Start + 1, End - Start - 1);
  }

  static bool Send(int Client, const std::string& Data) {
    for (std::size_t Done = 0; Done < Data.size();) {
      // MSG_NOSIGNAL turns a write to a hung-up client into an error return instead of a SIGPIPE.
      const ssize_t Sent = send(Client, Data.data() + Done, Data.size() - Done, MSG_NOSIGNAL);
      if (Sent <= 0) return false;
      Done += std::size_t(Sent);
    }
    return true;
  }

  int Listener = -1;
  std::map<std::string, TRoute> Routes;
  std::vector<int> HeldClients;
  std::thread Worker;
  // Atomic because the destructor writes it on one thread while the worker reads it on another.
  std::atomic<bool> Stopping{false};
};

// A port on which nothing listens: bound once, then released.
inline int ClosedPort() {
  // Binding to port 0 gets a free port, and closing the socket leaves nothing listening on it.
  const int Socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t Length = sizeof Address;
  bind(Socket, reinterpret_cast<sockaddr*>(&Address), Length);
  getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length);
  close(Socket);
  return ntohs(Address.sin_port);
}
