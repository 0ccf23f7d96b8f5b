#include "FakeFtpServer.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace {

int
ListenLoopback(unsigned &port_out)
{
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    throw std::runtime_error("socket() failed");
  const int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) < 0 ||
      listen(fd, 8) < 0) {
    close(fd);
    throw std::runtime_error("bind() or listen() failed");
  }
  socklen_t len = sizeof(a);
  getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
  port_out = ntohs(a.sin_port);
  return fd;
}

/** Accepts one connection within @p timeout_ms; -1 otherwise. */
int
AcceptWithin(int fd, int timeout_ms) noexcept
{
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0)
    return -1;
  return accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
}

bool
SendAll(int fd, std::string_view data) noexcept
{
  while (!data.empty()) {
    const ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0)
      return false;
    data.remove_prefix(std::size_t(n));
  }
  return true;
}

bool
Reply(int fd, std::string_view line) noexcept
{
  return SendAll(fd, std::string{line} + "\r\n");
}

} // namespace

FakeFtpServer::FakeFtpServer()
{
  listen_fd = ListenLoopback(port);
  if (pipe2(wake_pipe, O_CLOEXEC) < 0) {
    close(listen_fd);
    throw std::runtime_error("pipe2() failed");
  }
  listener = std::thread{[this]{ RunListener(); }};
}

FakeFtpServer::~FakeFtpServer() noexcept
{
  Stop();
  close(listen_fd);
  close(wake_pipe[0]);
  close(wake_pipe[1]);
}

std::string
FakeFtpServer::Url(std::string_view path) const
{
  return "ftp://127.0.0.1:" + std::to_string(port) + std::string{path};
}

void
FakeFtpServer::SetLogin(std::string _user, std::string _password)
{
  const std::lock_guard lock{mutex};
  user = std::move(_user);
  password = std::move(_password);
}

void
FakeFtpServer::AddFile(std::string name, std::string content)
{
  const std::lock_guard lock{mutex};
  files[std::move(name)] = std::move(content);
}

std::vector<std::string>
FakeFtpServer::GetCommands() const
{
  const std::lock_guard lock{mutex};
  return commands;
}

unsigned
FakeFtpServer::CountConnections() const
{
  const std::lock_guard lock{mutex};
  return n_connections;
}

void
FakeFtpServer::Stop() noexcept
{
  if (stopping.exchange(true))
    return;

  [[maybe_unused]] const auto n = write(wake_pipe[1], "x", 1);
  if (listener.joinable())
    listener.join();

  std::vector<std::thread> threads;
  {
    const std::lock_guard lock{mutex};
    for (const int fd : client_fds)
      shutdown(fd, SHUT_RDWR);
    threads.swap(connections);
  }
  for (auto &t : threads)
    t.join();
}

void
FakeFtpServer::RunListener() noexcept
{
  while (true) {
    pollfd p[2] = {{listen_fd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    if (poll(p, 2, -1) < 0 || (p[1].revents & POLLIN) != 0)
      return;
    if ((p[0].revents & POLLIN) == 0)
      continue;
    const int fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      continue;
    const std::lock_guard lock{mutex};
    ++n_connections;
    client_fds.push_back(fd);
    connections.emplace_back([this, fd]{ RunConnection(fd); });
  }
}

void
FakeFtpServer::RunConnection(int fd) noexcept
{
  int data_fd = -1;
  bool logged_in = false;
  std::string given_user;
  std::string buffer;

  auto close_data = [&data_fd]{
    if (data_fd >= 0) {
      close(data_fd);
      data_fd = -1;
    }
  };

  Reply(fd, "220 test FTP");

  while (!stopping) {
    const auto eol = buffer.find("\r\n");
    if (eol == buffer.npos) {
      char chunk[1024];
      const ssize_t n = recv(fd, chunk, sizeof(chunk), 0);
      if (n <= 0)
        break;
      buffer.append(chunk, std::size_t(n));
      continue;
    }

    const std::string line = buffer.substr(0, eol);
    buffer.erase(0, eol + 2);
    {
      const std::lock_guard lock{mutex};
      commands.push_back(line);
    }

    const auto space = line.find(' ');
    const std::string verb = line.substr(0, space);
    const std::string arg = space == line.npos ? std::string{} : line.substr(space + 1);
    /* the fixture's files live in the root */
    const std::string name = arg.starts_with('/') ? arg.substr(1) : arg;

    if (verb == "USER") {
      given_user = arg;
      logged_in = false;
      Reply(fd, "331 Password required");
    } else if (verb == "PASS") {
      const std::lock_guard lock{mutex};
      logged_in = user.empty() || (given_user == user && arg == password);
      Reply(fd, logged_in ? "230 Logged in" : "530 Login incorrect");
    } else if (verb == "QUIT") {
      Reply(fd, "221 Bye");
      break;
    } else if (!logged_in) {
      Reply(fd, "530 Not logged in");
    } else if (verb == "PWD") {
      Reply(fd, "257 \"/\" is the current directory");
    } else if (verb == "CWD") {
      Reply(fd, "250 OK");
    } else if (verb == "TYPE") {
      Reply(fd, "200 Type set");
    } else if (verb == "EPSV" || verb == "PASV") {
      close_data();
      unsigned data_port = 0;
      try {
        data_fd = ListenLoopback(data_port);
      } catch (...) {
        Reply(fd, "425 No data connection");
        continue;
      }
      char reply[128];
      if (verb == "EPSV")
        std::snprintf(reply, sizeof(reply),
                      "229 Entering Extended Passive Mode (|||%u|)", data_port);
      else
        std::snprintf(reply, sizeof(reply),
                      "227 Entering Passive Mode (127,0,0,1,%u,%u)",
                      data_port >> 8, data_port & 0xff);
      Reply(fd, reply);
    } else if (verb == "SIZE") {
      std::string size;
      {
        const std::lock_guard lock{mutex};
        if (const auto i = files.find(name); i != files.end())
          size = std::to_string(i->second.size());
      }
      Reply(fd, size.empty() ? "550 No such file" : "213 " + size);
    } else if (verb == "RETR") {
      std::string content;
      bool found = false;
      {
        const std::lock_guard lock{mutex};
        if (const auto i = files.find(name); i != files.end()) {
          content = i->second;
          found = true;
        }
      }
      if (!found) {
        Reply(fd, "550 No such file");
        continue;
      }
      if (data_fd < 0) {
        Reply(fd, "425 Use EPSV or PASV first");
        continue;
      }
      Reply(fd, "150 Opening BINARY mode data connection");
      const int transfer = AcceptWithin(data_fd, 10000);
      close_data();
      if (transfer < 0) {
        Reply(fd, "425 No data connection");
        continue;
      }
      const bool sent = SendAll(transfer, content);
      close(transfer);
      Reply(fd, sent ? "226 Transfer complete" : "426 Transfer aborted");
    } else {
      Reply(fd, "502 Not implemented");
    }
  }

  close_data();
  {
    const std::lock_guard lock{mutex};
    std::erase(client_fds, fd);
  }
  close(fd);
}
