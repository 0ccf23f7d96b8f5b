#include "FakeHttpServer.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

bool
EqualsNoCase(std::string_view a, std::string_view b) noexcept
{
  return a.size() == b.size() &&
    std::equal(a.begin(), a.end(), b.begin(), [](char x, char y){
      return std::tolower(static_cast<unsigned char>(x)) ==
        std::tolower(static_cast<unsigned char>(y));
    });
}

struct KeyDeleter {
  void operator()(EVP_PKEY *p) const noexcept { EVP_PKEY_free(p); }
};
struct CertDeleter {
  void operator()(X509 *p) const noexcept { X509_free(p); }
};
using UniqueKey = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using UniqueCert = std::unique_ptr<X509, CertDeleter>;

[[noreturn]] void
ThrowSsl(const char *what)
{
  char buffer[256];
  ERR_error_string_n(ERR_get_error(), buffer, sizeof(buffer));
  throw std::runtime_error(std::string{what} + ": " + buffer);
}

void
AddExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (ext == nullptr)
    ThrowSsl("X509V3_EXT_conf_nid");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

UniqueCert
MakeCertificate(EVP_PKEY *key, const char *common_name, long serial,
                X509 *issuer, EVP_PKEY *issuer_key, bool ca)
{
  UniqueCert cert{X509_new()};
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
  X509_set_pubkey(cert.get(), key);

  X509_NAME *name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char *>("Zeplor tests"),
                             -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char *>(common_name),
                             -1, -1, 0);
  X509 *const signer = issuer != nullptr ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));

  AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  if (ca) {
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
    AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), signer, NID_subject_alt_name,
                 "IP:127.0.0.1,DNS:localhost");
  }

  if (X509_sign(cert.get(), issuer_key != nullptr ? issuer_key : key,
                EVP_sha256()) == 0)
    ThrowSsl("X509_sign");
  return cert;
}

/** One connection's byte stream, plain or TLS. */
class Stream {
  int fd;
  SSL *ssl;

public:
  Stream(int _fd, SSL *_ssl) noexcept :fd(_fd), ssl(_ssl) {}

  long Read(char *buffer, std::size_t size) noexcept {
    if (ssl != nullptr) {
      const int n = SSL_read(ssl, buffer, static_cast<int>(size));
      return n > 0 ? n : -1;
    }
    const ssize_t n = recv(fd, buffer, size, 0);
    return n > 0 ? n : -1;
  }

  bool Write(std::string_view data) noexcept {
    while (!data.empty()) {
      long n;
      if (ssl != nullptr)
        n = SSL_write(ssl, data.data(), static_cast<int>(data.size()));
      else
        n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0)
        return false;
      data.remove_prefix(n);
    }
    return true;
  }
};

/** Cuts @p response's body to the request's "bytes=first-last" range;
    a request without one gets the whole body. */
static void
ApplyByteRange(const FakeHttpServer::Request &request,
               FakeHttpServer::Response &response)
{
  const std::string range = request.Header("Range");
  if (!range.starts_with("bytes="))
    return;

  const char *p = range.c_str() + 6;
  char *end;
  const unsigned long long first = std::strtoull(p, &end, 10);
  if (end == p || *end != '-')
    return;
  p = end + 1;
  unsigned long long last = std::strtoull(p, &end, 10);
  if (end == p)
    last = ~0ULL;

  const std::size_t size = response.body.size();
  if (first >= size || last < first) {
    response.status = 416;
    response.headers.emplace_back("Content-Range",
                                  "bytes */" + std::to_string(size));
    response.body.clear();
    return;
  }

  if (last >= size)
    last = size - 1;
  response.status = 206;
  response.headers.emplace_back("Content-Range",
                                "bytes " + std::to_string(first) + "-" +
                                std::to_string(last) + "/" +
                                std::to_string(size));
  response.body = response.body.substr(first, last - first + 1);
}

const char *
ReasonPhrase(unsigned status) noexcept
{
  switch (status) {
  case 200: return "OK";
  case 201: return "Created";
  case 204: return "No Content";
  case 206: return "Partial Content";
  case 301: return "Moved Permanently";
  case 302: return "Found";
  case 401: return "Unauthorized";
  case 404: return "Not Found";
  case 416: return "Range Not Satisfiable";
  case 500: return "Internal Server Error";
  default: return "Status";
  }
}

} // namespace

struct FakeHttpServer::Tls {
  SSL_CTX *ctx = nullptr;
  std::string ca_file;

  Tls() {
    UniqueKey ca_key{EVP_EC_gen("prime256v1")};
    UniqueKey server_key{EVP_EC_gen("prime256v1")};
    if (!ca_key || !server_key)
      ThrowSsl("EVP_EC_gen");

    auto ca = MakeCertificate(ca_key.get(), "Zeplor Test CA", 1,
                              nullptr, nullptr, true);
    auto server = MakeCertificate(server_key.get(), "127.0.0.1", 2,
                                  ca.get(), ca_key.get(), false);

    const char *tmp = std::getenv("TMPDIR");
    std::string path = std::string{tmp != nullptr && *tmp != 0 ? tmp : "/tmp"} +
      "/zeplor-test-ca-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0)
      throw std::runtime_error("cannot create the CA file");
    FILE *file = fdopen(fd, "w");
    PEM_write_X509(file, ca.get());
    fclose(file);
    ca_file = path;

    ctx = SSL_CTX_new(TLS_server_method());
    if (ctx == nullptr ||
        SSL_CTX_use_certificate(ctx, server.get()) != 1 ||
        SSL_CTX_use_PrivateKey(ctx, server_key.get()) != 1)
      ThrowSsl("SSL_CTX");
  }

  ~Tls() noexcept {
    SSL_CTX_free(ctx);
    if (!ca_file.empty())
      unlink(ca_file.c_str());
  }
};

std::string
FakeHttpServer::Request::Header(std::string_view name) const
{
  for (const auto &[n, v] : headers)
    if (EqualsNoCase(n, name))
      return v;
  return {};
}

FakeHttpServer::FakeHttpServer(bool use_tls)
{
  if (use_tls)
    tls = std::make_unique<Tls>();

  listen_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  setsockopt(listen_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (listen_fd < 0 ||
      bind(listen_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) < 0 ||
      listen(listen_fd, 512) < 0 ||
      getsockname(listen_fd, reinterpret_cast<sockaddr *>(&address), &length) < 0 ||
      pipe2(wake_pipe, O_CLOEXEC) < 0) {
    if (listen_fd >= 0)
      close(listen_fd);
    throw std::runtime_error("cannot set up the fake HTTP server");
  }

  port = ntohs(address.sin_port);
  listener = std::thread([this]{ RunListener(); });
}

FakeHttpServer::~FakeHttpServer() noexcept
{
  Stop();
  close(wake_pipe[0]);
  close(wake_pipe[1]);
}

std::string
FakeHttpServer::Url(std::string_view path) const
{
  return std::string{tls ? "https" : "http"} + "://127.0.0.1:" +
    std::to_string(port) + std::string{path};
}

std::string
FakeHttpServer::GetCAFile() const
{
  return tls ? tls->ca_file : std::string{};
}

void
FakeHttpServer::Route(std::string path, Response response)
{
  Route(std::move(path), Handler{[response](const Request &){ return response; }});
}

void
FakeHttpServer::Route(std::string path, Handler handler)
{
  const std::lock_guard lock{mutex};
  routes.insert_or_assign(std::move(path), std::move(handler));
}

std::vector<FakeHttpServer::Request>
FakeHttpServer::GetRequests() const
{
  const std::lock_guard lock{mutex};
  return requests;
}

std::size_t
FakeHttpServer::CountRequests() const
{
  const std::lock_guard lock{mutex};
  return requests.size();
}

unsigned
FakeHttpServer::CountConnections() const
{
  const std::lock_guard lock{mutex};
  return n_connections;
}

FakeHttpServer::Request
FakeHttpServer::LastRequest() const
{
  const std::lock_guard lock{mutex};
  return requests.empty() ? Request{} : requests.back();
}

bool
FakeHttpServer::WaitForRequests(std::size_t n,
                                std::chrono::milliseconds timeout) const
{
  std::unique_lock lock{mutex};
  return const_cast<std::condition_variable &>(cond).wait_for(lock, timeout, [&]{
    return requests.size() >= n;
  });
}

void
FakeHttpServer::Stop() noexcept
{
  std::vector<Connection> threads;
  {
    const std::lock_guard lock{mutex};
    if (stopping && !listener.joinable())
      return;
    stopping = true;
    for (int fd : client_fds)
      shutdown(fd, SHUT_RDWR);
  }
  cond.notify_all();

  const char byte = 0;
  [[maybe_unused]] auto n = write(wake_pipe[1], &byte, 1);
  if (listener.joinable())
    listener.join();

  {
    const std::lock_guard lock{mutex};
    threads = std::move(connections);
  }
  for (auto &c : threads)
    c.thread.join();

  if (listen_fd >= 0) {
    close(listen_fd);
    listen_fd = -1;
  }
}

bool
FakeHttpServer::Sleep(std::chrono::milliseconds d)
{
  std::unique_lock lock{mutex};
  return !cond.wait_for(lock, d, [this]{ return stopping; });
}

void
FakeHttpServer::WaitForStop()
{
  std::unique_lock lock{mutex};
  cond.wait(lock, [this]{ return stopping; });
}

void
FakeHttpServer::RunListener() noexcept
{
  while (true) {
    pollfd fds[2] = {{listen_fd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0)
      continue;
    if (fds[1].revents != 0)
      return;

    const int fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      continue;

    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));

    const std::lock_guard lock{mutex};
    if (stopping) {
      close(fd);
      return;
    }
    ++n_connections;
    client_fds.push_back(fd);

    /* reap the connections that ended: a benchmark opens thousands */
    std::erase_if(connections, [](Connection &c){
      if (!*c.done)
        return false;
      c.thread.join();
      return true;
    });

    auto done = std::make_shared<std::atomic_bool>(false);
    connections.push_back({std::thread([this, fd, done]{ RunConnection(fd, *done); }),
                           done});
  }
}

FakeHttpServer::Handler
FakeHttpServer::FindRoute(std::string_view target) const
{
  const std::string_view path = target.substr(0, target.find('?'));
  const std::lock_guard lock{mutex};
  if (auto i = routes.find(path); i != routes.end())
    return i->second;
  return {};
}

static std::string
HexSize(std::size_t n)
{
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%zx", n);
  return buffer;
}

void
FakeHttpServer::RunConnection(int fd, std::atomic_bool &done_flag) noexcept
{
  /* a client that hangs up makes OpenSSL's write fail with EPIPE, not
     kill the test */
  sigset_t pipe_set;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, nullptr);

  SSL *ssl = nullptr;
  if (tls) {
    ssl = SSL_new(tls->ctx);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
      SSL_free(ssl);
      ssl = nullptr;
      goto done;
    }
  }

  try {
    Stream stream{fd, ssl};
    std::string input;
    char buffer[16384];

    while (true) {
      /* the head */
      std::size_t end;
      while ((end = input.find("\r\n\r\n")) == input.npos) {
        const long n = stream.Read(buffer, sizeof(buffer));
        if (n <= 0)
          goto done;
        input.append(buffer, n);
      }

      Request request;
      const std::string head = input.substr(0, end);
      input.erase(0, end + 4);

      std::size_t line_end = head.find("\r\n");
      const std::string line = head.substr(0, line_end);
      {
        const auto a = line.find(' ');
        const auto b = line.find(' ', a + 1);
        request.method = line.substr(0, a);
        request.target = line.substr(a + 1, b - a - 1);
        request.version = b != line.npos ? line.substr(b + 1) : "";
      }
      while (line_end != head.npos) {
        const std::size_t start = line_end + 2;
        line_end = head.find("\r\n", start);
        const std::string h = head.substr(start, line_end - start);
        const auto colon = h.find(':');
        if (colon == h.npos)
          continue;
        std::string value = h.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        request.headers.emplace_back(h.substr(0, colon), std::move(value));
      }

      if (EqualsNoCase(request.Header("Expect"), "100-continue") &&
          !stream.Write("HTTP/1.1 100 Continue\r\n\r\n"))
        goto done;

      const std::size_t length = std::strtoul(request.Header("Content-Length").c_str(),
                                              nullptr, 10);
      while (input.size() < length) {
        const long n = stream.Read(buffer, sizeof(buffer));
        if (n <= 0)
          goto done;
        input.append(buffer, n);
      }
      request.body = input.substr(0, length);
      input.erase(0, length);

      const bool client_close = EqualsNoCase(request.Header("Connection"), "close");

      const Handler handler = FindRoute(request.target);
      {
        const std::lock_guard lock{mutex};
        requests.push_back(request);
      }
      cond.notify_all();

      Response response;
      if (handler)
        response = handler(request);
      else {
        response.status = 404;
        response.body = "not found";
      }

      if (response.byte_ranges && !response.ranges_as_200)
        ApplyByteRange(request, response);

      if (response.mode == Mode::CLOSE_AT_ONCE)
        goto done;

      if (response.mode == Mode::HANG_SILENT) {
        WaitForStop();
        goto done;
      }

      std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " +
        ReasonPhrase(response.status) + "\r\n";
      for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";

      switch (response.mode) {
      case Mode::CHUNKED:
        out += "Transfer-Encoding: chunked\r\n";
        break;
      case Mode::NO_LENGTH:
        out += "Connection: close\r\n";
        break;
      default:
        out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
      }
      out += "\r\n";

      if (!stream.Write(out))
        goto done;

      const std::string_view body = response.body;
      const bool head_request = request.method == "HEAD";

      switch (head_request ? Mode::NORMAL : response.mode) {
      case Mode::NORMAL:
        if (!head_request && !stream.Write(body))
          goto done;
        break;

      case Mode::CHUNKED:
        for (std::size_t i = 0; i < body.size(); i += response.drip_size) {
          const auto piece = body.substr(i, response.drip_size);
          if (!stream.Write(HexSize(piece.size()) + "\r\n") ||
              !stream.Write(piece) || !stream.Write("\r\n"))
            goto done;
        }
        if (!stream.Write("0\r\n\r\n"))
          goto done;
        break;

      case Mode::NO_LENGTH:
        stream.Write(body);
        goto done;

      case Mode::SLOW_DRIP:
        for (std::size_t i = 0; i < body.size(); i += response.drip_size) {
          if (!stream.Write(body.substr(i, response.drip_size)) ||
              !Sleep(response.drip_interval))
            goto done;
        }
        break;

      case Mode::HANG:
        WaitForStop();
        goto done;

      case Mode::CLOSE_MID_BODY:
        stream.Write(body.substr(0, body.size() / 2));
        goto done;

      case Mode::HANG_SILENT:
      case Mode::CLOSE_AT_ONCE:
        break;
      }

      if (client_close)
        goto done;
    }
  } catch (...) {
  }

done:
  if (ssl != nullptr) {
    SSL_shutdown(ssl);
    SSL_free(ssl);
  }

  const std::lock_guard lock{mutex};
  client_fds.erase(std::remove(client_fds.begin(), client_fds.end(), fd),
                   client_fds.end());
  close(fd);
  done_flag = true;
}

FakeHttpServer::Response
FakeHttpServer::Response::Gzip(std::string_view body, unsigned status)
{
  z_stream z{};
  /* 16 + 15 window bits: a gzip wrapper */
  if (deflateInit2(&z, 6, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2() failed");

  std::string out(deflateBound(&z, uLong(body.size())), '\0');
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.data()));
  z.avail_in = uInt(body.size());
  z.next_out = reinterpret_cast<Bytef *>(out.data());
  z.avail_out = uInt(out.size());
  const int result = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (result != Z_STREAM_END)
    throw std::runtime_error("deflate() failed");

  Response r;
  r.status = status;
  r.body = std::move(out);
  r.headers.emplace_back("Content-Encoding", "gzip");
  return r;
}
