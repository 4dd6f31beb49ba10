// A small HTTP/1.1 server on 127.0.0.1 for tests of the download path: it serves a folder and
// fixed routes (a status, a body, a redirect, a response held until the test lets it go, one that
// never comes). Every connection closes after one response; every wait is bounded, and the
// destructor ends whatever is still open.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

class HttpServer {
 public:
  struct Response {
    int status = 200;
    std::string body = {};
    std::string contentType = "application/octet-stream";
    std::string location = {};  // sent as Location (redirects)
    bool hang = false;          // accept the request and never answer
    bool held = false;          // answer once release(path) has been called
  };

  // Serves files under `root` (empty: none) for paths no route names.
  explicit HttpServer(std::filesystem::path root = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" followed by `path` ("/x.xml").
  std::string url(const std::string& path) const;

  void route(const std::string& path, Response response);
  // Lets the held responses of `path` go out.
  void release(const std::string& path);
  // Requests seen for `path` so far.
  int hits(const std::string& path) const;

 private:
  void acceptLoop();
  void serve(int fd);
  Response respond(const std::string& path);

  std::filesystem::path root_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::map<std::string, Response> routes_;
  std::map<std::string, bool> releasedPaths_;
  std::map<std::string, int> hits_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace test
