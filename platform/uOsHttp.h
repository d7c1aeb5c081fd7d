// HTTP(S) downloads through libcurl: one GET into a file, following redirects,
// bounded in time and size so that no server can hang or flood the caller.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace os {

struct THttpLimits {
  // Milliseconds to reach the server, and for the whole transfer.
  std::int64_t ConnectTimeout = 10000;
  std::int64_t TotalTimeout = 30000;
  // Bytes of the answer's body; a longer answer fails.
  std::int64_t MaxBytes = 1 << 20;
  std::int32_t MaxRedirects = 5;
  // While it points at true, a transfer stops within about a second (the
  // program ends and does not wait for a slow server).
  const std::atomic<bool>* Cancel = nullptr;
};

// Fetches Url (http or https only, also after a redirect) into FileName: the
// body goes to a file beside it that takes FileName only when the transfer
// succeeded, so a failure leaves FileName as it was and no partial file. An
// HTTP status of 400 or above is a failure. Empty on success, else the reason
// ("Couldn't connect to server: ...", "The requested URL returned error: 404").
// Safe to call from any thread.
std::string HttpDownload(const std::string& Url, const std::string& FileName, const THttpLimits& Limits);

}  // namespace os
