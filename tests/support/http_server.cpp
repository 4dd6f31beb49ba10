/*
 * Answers HTTP requests on the loopback address for the download tests. One thread accepts
 * connections and gives each its own thread, which reads a single request, answers from a scripted
 * route or a file under the root, and closes. Routes, hit counts and releases are shared under one
 * mutex. Waiting loops look at the stop flag at short intervals, so the destructor can join every
 * thread.
 */
#include "support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test {

namespace {

// Bounds how long a polling thread takes to notice that the server is stopping.
constexpr int kPollMs = 20;
// A request must arrive within this; the tests' clients send theirs at once.
constexpr int kRequestWaitMs = 5000;

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
  }
  return "Status";
}

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
// connection into an error instead of a signal that would end the test process.
void sendAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;  // the client went away (a size cap, a timeout)
    done += static_cast<size_t>(n);
  }
}

}  // namespace

HttpServer::HttpServer(std::filesystem::path root) : root_(std::move(root)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::runtime_error("test server: no socket");
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname reads back below, so servers can
  // run side by side.
  addr.sin_port = 0;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd_, 64) != 0)
    throw std::runtime_error("test server: cannot listen on 127.0.0.1");
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, once the socket listens and the port is known.
  acceptor_ = std::thread([this] { acceptLoop(); });
}

HttpServer::~HttpServer() {
  stopping_ = true;
  released_.notify_all();
  // The acceptor is the only thread that adds connections, so after this join the list no longer
  // changes and can be walked without the lock.
  acceptor_.join();
  for (std::thread& t : connections_)
    t.join();
  ::close(listenFd_);
}

std::string HttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpServer::route(const std::string& path, Response response) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(response);
}

void HttpServer::release(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    // The release is remembered, so it also counts for a request that arrives later.
    releasedPaths_[path] = true;
  }
  released_.notify_all();
}

int HttpServer::hits(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

void HttpServer::acceptLoop() {
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, kPollMs) <= 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, fd] {
      serve(fd);
      ::close(fd);
    });
  }
}

// Scripted routes win over files. The answer is returned as a copy, so the lock is not held while
// it is sent.
HttpServer::Response HttpServer::respond(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    ++hits_[path];
    auto it = routes_.find(path);
    if (it != routes_.end()) return it->second;
  }
  Response r;
  // Appending an absolute path would replace the root, so "/adsetup.xml" is first made relative.
  const std::filesystem::path file = root_ / std::filesystem::path(path).relative_path();
  std::ifstream in(file, std::ios::binary);
  if (root_.empty() || path.find("..") != std::string::npos || !in) {
    r.status = 404;
    r.body = "not found";
    return r;
  }
  std::ostringstream body;
  body << in.rdbuf();
  r.body = body.str();
  if (file.extension() == ".xml") r.contentType = "text/xml";
  if (file.extension() == ".png") r.contentType = "image/png";
  return r;
}

void HttpServer::serve(int fd) {
  std::string request;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kRequestWaitMs);
  while (request.find("\r\n\r\n") == std::string::npos && !stopping_) {
    if (std::chrono::steady_clock::now() > deadline || request.size() > 64 * 1024) return;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kPollMs) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    request.append(buf, static_cast<size_t>(n));
  }
  // "GET /path HTTP/1.1"
  const size_t a = request.find(' ');
  // Without a first space b becomes npos as well, so one check covers both.
  const size_t b = a == std::string::npos ? a : request.find(' ', a + 1);
  if (b == std::string::npos) return;
  std::string path = request.substr(a + 1, b - a - 1);
  // The query is cut off before the lookup: "/a?x=1" is served and counted as "/a".
  if (const size_t q = path.find('?'); q != std::string::npos) path.resize(q);

  Response r = respond(path);
  if (r.hang) {
    while (!stopping_)
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    return;
  }
  if (r.held) {
    std::unique_lock lock(mutex_);
    // The wait gives up the mutex while it sleeps, so release() and other requests can go on.
    released_.wait(lock, [&] { return stopping_.load() || releasedPaths_[path]; });
    if (stopping_) return;
  }
  std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + reason(r.status) + "\r\n";
  head += "Content-Type: " + r.contentType + "\r\n";
  head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
  if (!r.location.empty()) head += "Location: " + r.location + "\r\n";
  head += "Connection: close\r\n\r\n";
  sendAll(fd, head);
  sendAll(fd, r.body);
}

}  // namespace test
