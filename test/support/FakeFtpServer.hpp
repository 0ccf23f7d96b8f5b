#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

/**
 * A small FTP server on 127.0.0.1 (a free port) for network tests: a
 * login, binary type, passive transfers (EPSV, PASV), SIZE and RETR of
 * fixture files in its root.  Every command line is recorded, so a test
 * can tell which credentials reached it.  A thread per connection.
 *
 *   FakeFtpServer ftp;
 *   ftp.SetLogin("pilot", "secret");
 *   ftp.AddFile("a.tiff", bytes);
 *   ... fetch ftp.Url("/a.tiff") ...
 */
class FakeFtpServer {
  int listen_fd = -1;
  int wake_pipe[2] = {-1, -1};
  unsigned port = 0;
  std::thread listener;

  mutable std::mutex mutex;
  std::string user, password;
  std::map<std::string, std::string, std::less<>> files;
  std::vector<std::string> commands;
  std::vector<std::thread> connections;
  std::vector<int> client_fds;
  unsigned n_connections = 0;
  std::atomic_bool stopping{false};

public:
  /** Listens at once; throws when it cannot. */
  FakeFtpServer();
  ~FakeFtpServer() noexcept;

  FakeFtpServer(const FakeFtpServer &) = delete;
  FakeFtpServer &operator=(const FakeFtpServer &) = delete;

  unsigned GetPort() const noexcept { return port; }

  /** "ftp://127.0.0.1:<port><path>" */
  std::string Url(std::string_view path) const;

  /** The login it accepts; any other PASS gets 530.  Without one, every
      login is accepted. */
  void SetLogin(std::string _user, std::string _password);

  /** A file in the root, named without a slash. */
  void AddFile(std::string name, std::string content);

  /** Every command line received, in order ("USER pilot", "PASS x"). */
  std::vector<std::string> GetCommands() const;

  unsigned CountConnections() const;

  /** Closes every connection; idempotent. */
  void Stop() noexcept;

private:
  void RunListener() noexcept;
  void RunConnection(int fd) noexcept;
};
