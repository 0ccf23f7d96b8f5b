#pragma once

#include "Easy.hpp"
#include "CurlResponseParser.hpp"

#include <boost/intrusive/list_hook.hpp>

#include <exception>

class CurlGlobal;

/**
 * One transfer: owns its easy handle and reports the response to a
 * CurlResponseHandler.  Destroying it cancels the transfer; no handler
 * call follows.  I/O thread only.
 */
class CurlRequest {
  friend class CurlGlobal;

  using Hook = boost::intrusive::list_member_hook<
    boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;
  /** in the global's list while registered */
  Hook hook;

  CurlGlobal &global;

  CurlResponseParser parser;

  CurlEasyHandle easy;

  bool registered = false;

public:
  /**
   * Takes over a prepared easy handle: the private pointer, the parser's
   * callbacks and then the default options are set on it, so the
   * defaults replace what the caller set for them.
   */
  CurlRequest(CurlGlobal &global, CurlEasyHandle &&easy,
              CurlResponseHandler &handler);

  ~CurlRequest() noexcept {
    FreeEasy();
  }

  CurlRequest(const CurlRequest &) = delete;
  CurlRequest &operator=(const CurlRequest &) = delete;

  CurlGlobal &GetGlobal() const noexcept {
    return global;
  }

  CURL *Get() const noexcept {
    return easy.Get();
  }

  bool IsRegistered() const noexcept {
    return registered;
  }

  /** Adds the transfer to the multi handle; throws std::runtime_error
      with libcurl's text (and stays unregistered) on failure. */
  void Start();

  /** Removes the transfer from the multi handle, if it is there. */
  void Stop() noexcept;

  /** Called by CurlGlobal::ReadInfo() with the transfer's result. */
  void Done(CURLcode result) noexcept;

  /** Stops the transfer and frees the easy handle. */
  void FreeEasy() noexcept;

  /** Continues a transfer that the handler paused. */
  void Resume() noexcept {
    if (easy)
      curl_easy_pause(easy.Get(), CURLPAUSE_CONT);
  }

private:
  /** The global is going away: the transfer ends with @p error. */
  void Abort(std::exception_ptr error) noexcept;
};
