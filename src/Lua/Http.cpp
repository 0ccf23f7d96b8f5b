#include "Http.hpp"
#include "LuaState.hpp"
#include "NetClient/Curl/Easy.hpp"
#include "NetClient/Curl/CurlResponseParser.hpp"
#include "NetClient/Curl/Setup.hpp"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <utility>

namespace Lua {

namespace {

constexpr const char *HTTP_REQUEST = "http.Request";

/* the user interface waits for the transfer: never for ever, and
   never longer than the calling script may run */
std::chrono::milliseconds http_timeout{30000};

/* what a request holds outside the interpreter (the transfer's handle
   and buffers), counted against the script's memory */
constexpr std::size_t NATIVE_SIZE = 64 * 1024;

/* a quit ends the transfer; curl asks at least once a second */
int
AbortOnQuit(void *, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept
{
  return IsQuitting() ? 1 : 0;
}

/** A script's synchronous HTTP request. */
class LuaHttpRequest final : public CurlResponseHandler {
  CurlEasyHandle easy;
  std::optional<CurlResponseParser> parser;

public:
  std::uint32_t status = 0;
  Curl::Headers headers;
  std::string body;
  std::exception_ptr error;
  /* the failed transfer's error, until it is raised */
  std::exception_ptr failure;
  /* the last transfer ran into its time-out */
  bool timed_out = false;

  explicit LuaHttpRequest(const char *url) {
    easy = CurlEasyHandle::Create();
    easy.SetURL(url);
    ApplyDefaultCurlOptions(easy, Curl::RequestKind::API);
    /* http and https only, also where a redirect leads */
    easy.SetOption(CURLOPT_PROTOCOLS_STR, "http,https");
    easy.SetOption(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    easy.SetOption(CURLOPT_XFERINFOFUNCTION, &AbortOnQuit);
    easy.SetOption(CURLOPT_NOPROGRESS, 0L);
  }

  /** The transfer, for at most @p timeout; an error to raise, or null. */
  std::exception_ptr Perform(std::chrono::milliseconds timeout) noexcept {
    error = nullptr;
    body.clear();
    headers.clear();
    status = 0;
    try {
      /* a fresh parser: each transfer reports its own response */
      parser.emplace(*this);
      parser->SetupCallbacks(easy);
      easy.SetOption(CURLOPT_TIMEOUT_MS,
                     std::max<long>(1, static_cast<long>(timeout.count())));
    } catch (...) {
      return std::current_exception();
    }

    const CURLcode result = curl_easy_perform(easy.Get());
    timed_out = result == CURLE_OPERATION_TIMEDOUT;
    if (result == CURLE_WRITE_ERROR || result == CURLE_FILESIZE_EXCEEDED) {
      /* the parser knows why: the body cap, which it names */
      parser->Done(result);
      if (error)
        return std::exchange(error, nullptr);
    }
    if (result != CURLE_OK)
      return std::make_exception_ptr(std::runtime_error(
        std::string("CURL failed: ") + curl_easy_strerror(result)));

    parser->Done(result);
    return std::exchange(error, nullptr);
  }

  /* CurlResponseHandler */
  void OnHeaders(std::uint32_t _status, Curl::Headers &&_headers) override {
    status = _status;
    headers = std::move(_headers);
  }

  void OnData(std::span<const std::byte> data) override {
    body.append(reinterpret_cast<const char *>(data.data()), data.size());
  }

  void OnEnd() override {}

  /** Frees what the last response took. */
  void Forget() noexcept {
    std::string{}.swap(body);
    headers.clear();
  }

  void OnError(std::exception_ptr e) noexcept override {
    error = std::move(e);
  }
};

LuaHttpRequest &
CheckRequest(lua_State *L, int idx)
{
  return *static_cast<LuaHttpRequest *>(luaL_checkudata(L, idx, HTTP_REQUEST));
}

int
l_request_new(lua_State *L)
{
  CheckArgs(L, 2);
  luaL_argcheck(L, lua_isstring(L, 2), 2, "URL expected");
  const char *url = lua_tostring(L, 2);

  void *memory = lua_newuserdatauv(L, sizeof(LuaHttpRequest), 1);
  if (!ReserveMemory(L, NATIVE_SIZE)) {
    lua_pop(L, 1);
    return luaL_error(L, "not enough memory");
  }
  std::exception_ptr error;
  try {
    new (memory) LuaHttpRequest(url);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    ReleaseMemory(L, NATIVE_SIZE);
    /* the half-made userdata has no metatable, so no __gc either */
    lua_pop(L, 1);
    RaiseException(L, std::move(error));
  }
  luaL_setmetatable(L, HTTP_REQUEST);
  return 1;
}

int
l_request_perform(lua_State *L)
{
  LuaHttpRequest &request = CheckRequest(L, 1);
  /* the UI thread waits: only for what is left of the script's time */
  CheckBudget(L);
  const auto left = RemainingBudget(L);
  request.failure = request.Perform(std::min(http_timeout, left));
  /* a transfer that took the rest of the time stops the script (curl's
     clock may end it a moment early); the error stays in the object,
     where no jump leaks it */
  if (request.failure) {
    request.Forget();
    if (request.timed_out && left < http_timeout)
      UseUpBudget(L);
  }
  CheckBudget(L);
  if (request.failure)
    RaiseException(L, std::exchange(request.failure, nullptr));

  lua_createtable(L, 0, 3);
  lua_pushinteger(L, request.status);
  lua_setfield(L, -2, "status");
  lua_newtable(L);
  /* of repeated headers the last one stays */
  for (const auto &[name, value] : request.headers) {
    lua_pushlstring(L, value.data(), value.size());
    lua_setfield(L, -2, name.c_str());
  }
  lua_setfield(L, -2, "headers");
  lua_pushlstring(L, request.body.data(), request.body.size());
  lua_setfield(L, -2, "body");
  /* the script has its copy */
  request.Forget();
  return 1;
}

int
l_request_gc(lua_State *L)
{
  CheckRequest(L, 1).~LuaHttpRequest();
  ReleaseMemory(L, NATIVE_SIZE);
  return 0;
}

} // namespace

void
SetHttpTimeout(std::chrono::milliseconds timeout) noexcept
{
  http_timeout = timeout;
}

void
InitHttp(lua_State *L)
{
  luaL_checkversion(L);

  lua_getglobal(L, "zeplor");
  lua_newtable(L);
  lua_newtable(L);
  lua_pushcfunction(L, l_request_new);
  lua_setfield(L, -2, "new");
  lua_setfield(L, -2, "Request");
  lua_setfield(L, -2, "http");
  lua_pop(L, 1);

  luaL_newmetatable(L, HTTP_REQUEST);
  ProtectMetatable(L);
  lua_pushcfunction(L, l_request_gc);
  lua_setfield(L, -2, "__gc");
  lua_newtable(L);
  lua_pushcfunction(L, l_request_perform);
  lua_setfield(L, -2, "perform");
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
}

} // namespace Lua
