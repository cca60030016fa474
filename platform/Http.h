#pragma once
// HTTP requests over libcurl, for the maker's web services and the update
// server. Certificates and host names are always verified, redirects are
// never followed, and anything but a complete 2xx reply is a failure: the
// caller never gets a truncated body as if it were whole.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>

class TStream;

/// One request. An empty PostData with Post false is a GET.
struct THttpRequest {
  QString Url;
  bool Post = false;
  QByteArray PostData;
  QString ContentType = QStringLiteral("application/x-www-form-urlencoded");
  QString UserAgent = QStringLiteral("Internet Explorer 6.0 / Ornavex");
  int ConnectTimeoutMs = 30000;
  /// Whole-transfer limit; 0 = none (a stalled transfer still ends after LowSpeedTimeSec).
  int TimeoutMs = 0;
  /// A transfer that moves no byte for this long is abandoned.
  int LowSpeedTimeSec = 60;
  /// Replies larger than this are refused rather than held in memory.
  int64_t MaxBodyBytes = 64LL * 1024 * 1024;
  /// Set by another thread to abandon the transfer (it then fails).
  const std::atomic<bool>* Stop = nullptr;
};

struct THttpResult {
  bool Ok = false;
  /// The HTTP status, 0 when no reply arrived.
  int32_t Status = 0;
  /// Why it failed, for the user; names the host only, never the query.
  QString Error;
};

/// True for an https address, or an http address of this machine (127.0.0.1,
/// ::1, localhost) as local test servers use. Other schemes are refused.
bool IsAllowedServiceUrl(const QString& Url);

/// Performs the request; on success Body holds the whole reply, otherwise it is unchanged.
THttpResult HttpFetch(const THttpRequest& Request, QByteArray& Body);
/// As above, writing the reply at the stream's position only on success.
THttpResult HttpFetch(const THttpRequest& Request, TStream& Body);
