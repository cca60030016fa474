/*
 * Fetches one web address in a blocking call and gives back either a complete 2xx body or a reason
 * in Turkish. A request first passes the address check, then libcurl is loaded on demand, a handle
 * is set up, and the transfer runs with two callbacks that share one Transfer on the stack.
 * WriteBody collects the bytes and Progress polls the stop flag. Each leaves a mark there, which
 * is read before libcurl's own result code to tell why the transfer ended.
 */
#include "platform/Http.h"

#include <QLibrary>
#include <QStringList>
#include <QUrl>
#include <curl/curl.h>
#include <memory>

#include "platform/Stream.h"

bool IsAllowedServiceUrl(const QString& Url)
{
  const QUrl url(Url, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty())
    return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https"))
    return true;
  if (scheme != QLatin1String("http"))
    return false;
  const QString host = url.host().toLower();
  if (host == QLatin1String("localhost") || host == QLatin1String("::1"))
    return true;
  // 127.0.0.0/8 in dotted form.
  const QStringList octets = host.split(u'.');
  if (octets.size() != 4 || octets.at(0) != QLatin1String("127"))
    return false;
  // A host name can also have four parts and start with 127: "127.example.co.uk" gets this far and
  // is refused because "example" is not a number.
  for (const QString& o : octets) {
    bool ok = false;
    const int v = o.toInt(&ok);
    if (!ok || v < 0 || v > 255)
      return false;
  }
  return true;
}

namespace {

// State shared with the callbacks during one easy_perform. Stop is borrowed and must outlive the
// transfer; Max has to be set, since with 0 the first byte counts as too many.
struct Transfer {
  QByteArray Data;
  int64_t Max = 0;
  bool TooLarge = false;
  const std::atomic<bool>* Stop = nullptr;
  bool Stopped = false;
};

size_t WriteBody(char* ptr, size_t size, size_t nmemb, void* user)
{
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * nmemb;
  // Tested before appending, so Data never exceeds Max: with Max 10 and 8 bytes held, a piece of 2
  // is taken and a piece of 3 ends the transfer.
  if (t->Data.size() + static_cast<int64_t>(n) > t->Max) {
    t->TooLarge = true;
    return 0;  // makes libcurl stop with a write error
  }
  t->Data.append(ptr, static_cast<qsizetype>(n));
  return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
  auto* t = static_cast<Transfer*>(user);
  // A non-zero return makes libcurl abort; Stopped records that the caller wanted it.
  if (t->Stop && t->Stop->load()) {
    t->Stopped = true;
    return 1;
  }
  return 0;
}

/// libcurl is loaded on the first request, not with the program: it and the
/// TLS, Kerberos and LDAP libraries it stands on would cost every start
/// their loading and set-up, while most sessions never go online.
struct TCurl {
  bool Loaded = false;
  CURLcode (*global_init)(long) = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_perform)(CURL*) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  const char* (*easy_strerror)(CURLcode) = nullptr;
  void (*easy_cleanup)(CURL*) = nullptr;
  curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
  void (*slist_free_all)(curl_slist*) = nullptr;
};

template <typename F>
bool Resolve(QLibrary& Library, const char* Name, F& Function)
{
  Function = reinterpret_cast<F>(Library.resolve(Name));
  return Function != nullptr;
}

/// The loaded library, initialised once; Loaded is false when it is missing.
const TCurl& Curl()
{
  static const TCurl curl = [] {
    TCurl c;
    // Never unloaded: libcurl keeps its global state until the process ends.
    QLibrary library(QStringLiteral("curl"), 4);
    // The chain ends at the first missing function, so global_init below is called only when all
    // nine pointers are set.
    const bool all = Resolve(library, "curl_global_init", c.global_init) &&
                     Resolve(library, "curl_easy_init", c.easy_init) &&
                     Resolve(library, "curl_easy_setopt", c.easy_setopt) &&
                     Resolve(library, "curl_easy_perform", c.easy_perform) &&
                     Resolve(library, "curl_easy_getinfo", c.easy_getinfo) &&
                     Resolve(library, "curl_easy_strerror", c.easy_strerror) &&
                     Resolve(library, "curl_easy_cleanup", c.easy_cleanup) &&
                     Resolve(library, "curl_slist_append", c.slist_append) &&
                     Resolve(library, "curl_slist_free_all", c.slist_free_all);
    c.Loaded = all && c.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return c;
  }();
  return curl;
}

// unique_ptr calls a deleter only for a non-null handle, and one exists only after a successful
// load, so the function pointer is set here.
struct CurlDeleter {
  void operator()(CURL* c) const { Curl().easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { Curl().slist_free_all(l); }
};

}  // namespace

THttpResult HttpFetch(const THttpRequest& Request, QByteArray& Body)
{
  THttpResult result;
  const QString host = QUrl(Request.Url).host();
  if (!IsAllowedServiceUrl(Request.Url)) {
    result.Error = QStringLiteral("Güvenli olmayan ya da geçersiz adres reddedildi (yalnız https): %1")
                       .arg(host.isEmpty() ? QStringLiteral("?") : host);
    return result;
  }
  const TCurl& lib = Curl();
  if (!lib.Loaded) {
    result.Error = QStringLiteral("HTTP kitaplığı (libcurl) yüklenemedi.");
    return result;
  }
  std::unique_ptr<CURL, CurlDeleter> curl(lib.easy_init());
  if (!curl) {
    result.Error = QStringLiteral("HTTP bağlantısı kurulamadı.");
    return result;
  }
  CURL* c = curl.get();
  const QByteArray url = Request.Url.toUtf8();
  const QByteArray agent = Request.UserAgent.toUtf8();
  char errorBuffer[CURL_ERROR_SIZE] = {0};
  Transfer t;
  t.Max = Request.MaxBodyBytes;
  t.Stop = Request.Stop;

  // easy_setopt is variadic and converts nothing: number options must be passed as long (or
  // curl_off_t for the _LARGE one), hence the suffixes and casts below.
  lib.easy_setopt(c, CURLOPT_URL, url.constData());
  lib.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect therefore arrives as a plain reply, and a 302 ends in the status check below as a
  // failure.
  lib.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  lib.easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  lib.easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  lib.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  lib.easy_setopt(c, CURLOPT_USERAGENT, agent.constData());
  lib.easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
  lib.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(Request.ConnectTimeoutMs));
  if (Request.TimeoutMs > 0)
    lib.easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(Request.TimeoutMs));
  lib.easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // At least 1, because 0 would switch the stall check off.
  lib.easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max(1, Request.LowSpeedTimeSec)));
  lib.easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteBody);
  lib.easy_setopt(c, CURLOPT_WRITEDATA, &t);
  // Without this libcurl does not call Progress, and Stop would have no effect.
  lib.easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  lib.easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Progress);
  lib.easy_setopt(c, CURLOPT_XFERINFODATA, &t);

  std::unique_ptr<curl_slist, SlistDeleter> headers;
  if (Request.Post) {
    lib.easy_setopt(c, CURLOPT_POST, 1L);
    // The explicit size lets the body contain zero bytes. libcurl does not copy the POSTFIELDS
    // data, so Request must stay alive until easy_perform returns.
    lib.easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Request.PostData.size()));
    lib.easy_setopt(c, CURLOPT_POSTFIELDS, Request.PostData.constData());
    const QByteArray type = "Content-Type: " + Request.ContentType.toUtf8();
    headers.reset(lib.slist_append(nullptr, type.constData()));
    lib.easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  }

  const CURLcode code = lib.easy_perform(c);
  long status = 0;
  lib.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  result.Status = static_cast<int32_t>(status);

  // Both marks come before the code check: a stopped or oversized transfer also yields an error
  // code and would otherwise be reported as a communication failure.
  if (t.Stopped) {
    result.Error = QStringLiteral("İndirme durduruldu.");
    return result;
  }
  if (t.TooLarge) {
    result.Error = QStringLiteral("Sunucunun yanıtı çok büyük: %1").arg(host);
    return result;
  }
  if (code != CURLE_OK) {
    const QString detail = QString::fromUtf8(errorBuffer[0] ? errorBuffer : lib.easy_strerror(code));
    result.Error = QStringLiteral("Sunucuyla iletişim kurulamadı (%1): %2").arg(host, detail.trimmed());
    return result;
  }
  if (status < 200 || status > 299) {
    result.Error = QStringLiteral("Sunucu isteği kabul etmedi (%1): HTTP %2").arg(host).arg(status);
    return result;
  }
  // The caller's buffer is touched only here, after every check has passed.
  Body = std::move(t.Data);
  result.Ok = true;
  return result;
}

THttpResult HttpFetch(const THttpRequest& Request, TStream& Body)
{
  QByteArray data;
  THttpResult result = HttpFetch(Request, data);
  if (result.Ok && !data.isEmpty())
    Body.WriteBuffer(data.constData(), data.size());
  return result;
}
