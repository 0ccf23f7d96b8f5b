#include "SerialPort.hpp"
#include "SerialLine.hpp"
#include "DeviceTimeout.hpp"
#include "Foundation/OS/SystemError.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>
#include <thread>
#include <utility>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

unsigned
ParseComPortNumber(std::string_view path) noexcept
{
  if (path.starts_with("\\\\.\\"))
    path.remove_prefix(4);

  if (!path.starts_with("COM"))
    return 0;
  path.remove_prefix(3);

  if (path.ends_with(':'))
    path.remove_suffix(1);

  if (path.empty() || path.size() > 3)
    return 0;

  unsigned number = 0;
  for (const char ch : path) {
    if (ch < '0' || ch > '9')
      return 0;
    number = number * 10 + unsigned(ch - '0');
  }

  return number;
}

std::string
GetSerialDevicePath(std::string_view path)
{
  if (const unsigned number = ParseComPortNumber(path); number > 0)
    return "/dev/ttyS" + std::to_string(number - 1);

  if (path.find('/') == path.npos)
    return "/dev/" + std::string{path};

  return std::string{path};
}

/** Milliseconds left until @p deadline for poll(), at least 0. */
static int
RemainingMilliseconds(Clock::time_point deadline) noexcept
{
  const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return int(std::clamp<std::chrono::milliseconds::rep>(remaining.count(), 0, 60000));
}

SerialPort::SerialPort(PortListener *_listener, DataHandler &_handler)
  :BufferedPort(_listener, _handler),
   StoppableThread("SerialPort")
{
}

SerialPort::~SerialPort() noexcept
{
  if (fd < 0)
    return;

  /* the reader thread must be gone before the descriptor number can be
     reused by somebody else */
  StoppableThread::Stop();

  if (close(fd) == 0)
    std::this_thread::sleep_for(CLOSE_DELAY);
}

static void
ConfigureLine(int fd, unsigned baud_rate)
{
  /* nobody else may open the device while we use it */
  if (ioctl(fd, TIOCEXCL) < 0)
    throw MakeErrno("Failed to configure serial port");

  struct termios t;
  if (tcgetattr(fd, &t) < 0)
    throw MakeErrno("Failed to configure serial port");

  /* raw 8N1: no line editing, echo, translation, signals or flow
     control; reads return at once with what is there */
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                 IXON | IXOFF | IXANY | INPCK);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;

  if (tcsetattr(fd, TCSANOW, &t) < 0 ||
      !SetSerialLineSpeed(fd, baud_rate))
    throw MakeErrno("Failed to configure serial port");

  /* DTR and RTS up; lines without modem control (a pseudo-terminal)
     refuse this, which does no harm */
  const int bits = TIOCM_DTR | TIOCM_RTS;
  (void)ioctl(fd, TIOCMBIS, &bits);
}

void
SerialPort::Open(const char *path, unsigned _baud_rate)
{
  if (path == nullptr || *path == 0)
    throw std::runtime_error("Invalid serial port path");

  const std::string device = GetSerialDevicePath(path);

  const int new_fd = open(device.c_str(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (new_fd < 0)
    throw MakeErrno("Failed to open serial port");

  try {
    ConfigureLine(new_fd, _baud_rate);

    /* what arrived before the port was opened is stale; output that
       is still queued belongs to whoever wrote it and is left alone */
    tcflush(new_fd, TCIFLUSH);
  } catch (...) {
    close(new_fd);
    throw;
  }

  fd = new_fd;
  baud_rate = _baud_rate;
  failed.store(false);

  try {
    StoppableThread::Start();
  } catch (...) {
    close(std::exchange(fd, -1));
    throw;
  }

  StateChanged();
}

PortStatus
SerialPort::GetStatus() const noexcept
{
  return fd >= 0 && !failed.load()
    ? PortStatus::Ready
    : PortStatus::Failed;
}

std::size_t
SerialPort::Write(std::span<const std::byte> src)
{
  if (fd < 0)
    throw std::runtime_error("Port is closed");

  const auto deadline = Clock::now() +
    std::chrono::milliseconds(src.size() * 10 + 1000);

  std::size_t total = 0;
  while (total < src.size()) {
    const ssize_t n = write(fd, src.data() + total, src.size() - total);
    if (n > 0) {
      total += std::size_t(n);
      continue;
    }

    if (n < 0 && errno == EINTR)
      continue;

    if (n < 0 && errno != EAGAIN) {
      if (total > 0)
        /* the caller learns about the error with its next write */
        break;
      throw MakeErrno("Port write failed");
    }

    const int timeout = RemainingMilliseconds(deadline);
    if (timeout <= 0) {
      if (total > 0)
        break;
      throw DeviceTimeout{"Port write timeout"};
    }

    struct pollfd pfd{};
    pfd.fd = fd;
    pfd.events = POLLOUT;
    (void)poll(&pfd, 1, timeout);
  }

  return total;
}

bool
SerialPort::WaitOutputEmpty() const noexcept
{
  int queued;
  if (ioctl(fd, TIOCOUTQ, &queued) < 0)
    return false;

  const auto deadline = Clock::now() +
    std::chrono::milliseconds(std::max(queued, 0) * 10 + 1000);

  while (queued > 0) {
    if (Clock::now() >= deadline)
      return false;

    std::this_thread::sleep_for(5ms);

    if (ioctl(fd, TIOCOUTQ, &queued) < 0)
      return false;
  }

  return true;
}

bool
SerialPort::Drain()
{
  if (fd < 0 || !WaitOutputEmpty())
    return false;

  /* the queue is empty: this waits only for the last character to
     leave the transmitter */
  return tcdrain(fd) == 0;
}

void
SerialPort::Flush()
{
  /* input only: output not yet sent is a command the caller just wrote */
  if (fd >= 0)
    tcflush(fd, TCIFLUSH);

  ClearInput();
}

void
SerialPort::SetBaudrate(unsigned new_baud_rate)
{
  if (fd < 0)
    throw std::runtime_error("Port is closed");

  /* a queue that cannot be read or does not empty in time does not stop
     the change */
  (void)WaitOutputEmpty();
  std::this_thread::sleep_for(10ms);

  if (!SetSerialLineSpeed(fd, new_baud_rate))
    throw MakeErrno("Failed to set baud rate");
}

unsigned
SerialPort::GetBaudrate() const noexcept
{
  if (fd < 0)
    return 0;

  return GetSerialLineSpeed(fd);
}

void
SerialPort::LineFailed(const char *msg) noexcept
{
  failed.store(true);
  StateChanged();
  Error(msg);
}

void
SerialPort::LineFailed(std::exception_ptr e) noexcept
{
  failed.store(true);
  StateChanged();
  Error(std::move(e));
}

void
SerialPort::Run() noexcept
{
  std::array<std::byte, 1024> buffer;

  std::array<struct pollfd, 2> pfds{};
  pfds[0].fd = fd;
  pfds[0].events = POLLIN;
  pfds[1].fd = GetStopFileDescriptor();
  pfds[1].events = POLLIN;

  while (true) {
    /* while a driver reads for itself and is behind, the bytes wait in
       the line rather than being dropped from a full buffer */
    const std::size_t room = WaitForRoom(std::chrono::milliseconds{200});
    if (room == 0) {
      if (IsStopped())
        break;
      continue;
    }

    const int result = poll(pfds.data(), pfds.size(), -1);
    if (result < 0) {
      if (errno != EINTR)
        std::this_thread::sleep_for(100ms);
      continue;
    }

    if (pfds[1].revents != 0)
      break;

    const short revents = pfds[0].revents;
    if (revents & POLLIN) {
      const ssize_t n = read(fd, buffer.data(), std::min(buffer.size(), room));
      if (n > 0) {
        DataReceived({buffer.data(), std::size_t(n)});
      } else if (n == 0) {
        /* a raw line (VMIN 0) also reads nothing when a driver's
           Flush() took the input between poll() and read(): only a
           hang-up says that the device has gone */
        if (revents & (POLLHUP | POLLERR)) {
          LineFailed("Serial port disconnected");
          break;
        }
      } else if (errno != EAGAIN && errno != EINTR) {
        LineFailed(std::make_exception_ptr(MakeErrno("Failed to read from serial port")));
        break;
      }
    } else if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
      LineFailed("Serial port disconnected");
      break;
    }
  }
}
