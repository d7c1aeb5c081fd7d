/*
 * Downloads one URL through libcurl into a temporary file beside the target, which is renamed over
 * the target only after a full success. HttpDownload creates that file and a TSink, and Transfer
 * configures a curl handle and runs it. During the run, WriteBody writes each chunk to the file
 * while counting it against MaxBytes, and CancelWhenAsked polls the caller's cancel flag. Each
 * failure becomes a text reason, and once the temporary file exists, any failure removes it.
 */
#include "platform/uOsHttp.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace os {

namespace {

// Where the body goes while it arrives; a refusal stops the transfer.
struct TSink {
  int Handle = -1;
  std::int64_t Received = 0;
  std::int64_t MaxBytes = 0;
  // Set so that Transfer reports the size limit rather than the write error curl raises after a
  // refused chunk.
  bool TooLarge = false;
  // The errno of a failed write, or EIO when write reports no progress.
  int WriteError = 0;
};

std::size_t WriteBody(char* Data, std::size_t Size, std::size_t Count, void* User) {
  TSink& Sink = *static_cast<TSink*>(User);
  const std::size_t Bytes = Size * Count;
  // A chunk is checked before any of it is written: with MaxBytes 1048576, Received 1048000 and a
  // chunk of 1000 bytes, nothing of it reaches the file.
  if (Sink.Received + std::int64_t(Bytes) > Sink.MaxBytes) {
    Sink.TooLarge = true;
    // Returning fewer bytes than offered makes curl abort the transfer.
    return 0;
  }
  for (std::size_t Done = 0; Done < Bytes;) {
    const ssize_t Written = write(Sink.Handle, Data + Done, Bytes - Done);
    // A write cut short by a signal is simply repeated.
    if (Written < 0 && errno == EINTR) continue;
    if (Written <= 0) {
      Sink.WriteError = Written < 0 ? errno : EIO;
      return 0;
    }
    Done += std::size_t(Written);
  }
  Sink.Received += std::int64_t(Bytes);
  return Bytes;
}

int CancelWhenAsked(void* Cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // Any nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK.
  return static_cast<const std::atomic<bool>*>(Cancel)->load() ? 1 : 0;
}

// libcurl's global set-up is not thread-safe; it is done once, before the first transfer.
void InitializeCurl() {
  static std::once_flag Once;
  std::call_once(Once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TCurlCleanup {
  void operator()(CURL* Handle) const { curl_easy_cleanup(Handle); }
};

std::string Transfer(const std::string& Url, TSink& Sink, const THttpLimits& Limits) {
  InitializeCurl();
  // The handle is cleaned up on every return from here on.
  const std::unique_ptr<CURL, TCurlCleanup> Handle(curl_easy_init());
  if (!Handle) return "The HTTP client cannot be created";
  CURL* const Curl = Handle.get();
  // The buffer must live until curl_easy_perform returns; it stays empty when curl adds no detail.
  char Detail[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, Detail);
  curl_easy_setopt(Curl, CURLOPT_URL, Url.c_str());
  // A redirect may lead only to another web address, never to a local file or another protocol.
  curl_easy_setopt(Curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(Curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(Curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(Curl, CURLOPT_MAXREDIRS, long(Limits.MaxRedirects));
  // Makes an HTTP status of 400 or above end the transfer as an error.
  curl_easy_setopt(Curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT_MS, long(Limits.ConnectTimeout));
  curl_easy_setopt(Curl, CURLOPT_TIMEOUT_MS, long(Limits.TotalTimeout));
  // Refused at once when the server announces the size; WriteBody catches the rest.
  curl_easy_setopt(Curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(Limits.MaxBytes));
  // Timeouts without SIGALRM, which would hit whatever thread the process picks.
  curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(Curl, CURLOPT_WRITEDATA, &Sink);
  if (Limits.Cancel) {
    // curl calls the progress function only while NOPROGRESS is off.
    curl_easy_setopt(Curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(Curl, CURLOPT_XFERINFOFUNCTION, CancelWhenAsked);
    curl_easy_setopt(Curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(Limits.Cancel));
  }
  const CURLcode Code = curl_easy_perform(Curl);
  if (Code == CURLE_OK) return std::string();
  // Checked before WriteError because a size refusal also surfaces as a write failure.
  if (Sink.TooLarge || Code == CURLE_FILESIZE_EXCEEDED)
    return "The answer is larger than " + std::to_string(Limits.MaxBytes) + " bytes";
  if (Sink.WriteError != 0) return std::string(std::strerror(Sink.WriteError)) + " (write)";
  if (Code == CURLE_ABORTED_BY_CALLBACK) return "The transfer was cancelled";
  std::string Reason = curl_easy_strerror(Code);
  // The detail is appended only when it says more than the generic text.
  if (Detail[0] != '\0' && Reason != Detail) Reason += std::string(": ") + Detail;
  return Reason;
}

}  // namespace

std::string HttpDownload(const std::string& Url, const std::string& FileName, const THttpLimits& Limits) {
  // mkostemp replaces the six X's in place, so Partial then holds the real temporary name.
  std::string Partial = FileName + ".XXXXXX";
  TSink Sink;
  Sink.MaxBytes = Limits.MaxBytes;
  Sink.Handle = mkostemp(Partial.data(), O_CLOEXEC);
  if (Sink.Handle < 0) return std::string(std::strerror(errno)) + " (mkostemp)";
  std::string Failure = Transfer(Url, Sink, Limits);
  // A close error is reported only when the transfer itself succeeded, keeping the first reason.
  if (close(Sink.Handle) != 0 && Failure.empty()) Failure = std::string(std::strerror(errno)) + " (close)";
  if (Failure.empty() && rename(Partial.c_str(), FileName.c_str()) != 0)
    Failure = std::string(std::strerror(errno)) + " (rename)";
  // Also covers a failed rename, so no temporary file is left behind.
  if (!Failure.empty()) unlink(Partial.c_str());
  return Failure;
}

}  // namespace os
