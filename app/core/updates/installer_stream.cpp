/*
 * Sends one GET and lets InstallerReply follow the reply: it judges the headers, then writes and
 * hashes the body chunk by chunk. Errors found on the way are stored and abort the reply, which
 * makes it finish, so both good and bad endings pass through finish() and its latch.
 * streamInstaller() sleeps on that latch, releases the reply and rethrows the stored failure. The
 * file, the deadline and the reply are only referred to and must outlive the transfer.
 */
#include "app/core/updates/installer_stream.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>
#include <optional>
#include <stdexcept>

#include "app/core/api/request_deadline.h"
#include "app/core/foundation/latch.h"

namespace orvantis::updates {
namespace {

// Follows one reply from its headers to its end; the first failure wins and
// aborts the reply, so no further byte is written.
class InstallerReply : public QObject {
 public:
  InstallerReply(QNetworkReply* reply, QFile& file, InstallerExpectation expected, DownloadProgress progress,
                 const api::RequestDeadline& deadline)
      : reply_(reply),
        file_(file),
        expected_(std::move(expected)),
        progress_(std::move(progress)),
        deadline_(deadline),
        hash_(QCryptographicHash::Sha256) {
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] { checkHeaders(); });
    connect(reply, &QNetworkReply::readyRead, this, [this] { readChunks(); });
    connect(reply, &QNetworkReply::finished, this, [this] { finish(); });
  }

  // Goes through fail(), so a cancel that comes after another failure or after the end changes
  // nothing.
  void stop() { fail(std::make_exception_ptr(UpdateDownloadError(UpdateDownloadFailure::cancelled))); }

  Latch& done() { return done_; }
  std::exception_ptr failure() const { return failure_; }

 private:
  void fail(std::exception_ptr failure) {
    if (failure_ || done_.fired()) return;
    // Stored before abort(), because abort() emits finished() and finish() would otherwise work
    // out an outcome of its own.
    failure_ = std::move(failure);
    reply_->abort();
  }

  void fail(UpdateDownloadFailure failure) { fail(std::make_exception_ptr(UpdateDownloadError(failure))); }

  // The status and the announced length decide before any byte is written.
  void checkHeaders() {
    // Reached from the metadata signal and from every read, but the status is judged once. While
    // no status is known the flag stays false and the next call tries again.
    if (headersChecked_ || failure_) return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return;
    headersChecked_ = true;
    // Redirects are not followed, so a 3xx arrives here as an ordinary answer and is refused.
    if (status.toInt() < 200 || status.toInt() > 299) return fail(UpdateDownloadFailure::response);
    const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
    // A missing length is accepted and left to the byte count. With 1000 bytes expected, an
    // announced 1200 is `oversized` and 900 is `truncated`.
    if (announced.isValid() && announced.toLongLong() != expected_.size) {
      fail(announced.toLongLong() > expected_.size ? UpdateDownloadFailure::oversized
                                                   : UpdateDownloadFailure::truncated);
    }
  }

  void readChunks() {
    // Data may be handled before the metadata signal has settled the matter, so the headers are
    // judged here before the first write.
    checkHeaders();
    while (!failure_ && reply_->bytesAvailable() > 0) {
      const QByteArray chunk = reply_->read(64 * 1024);
      received_ += chunk.size();
      // Counted before the write, so the file never grows past the expected size: with 990 of 1000
      // bytes in, a chunk of 20 is refused whole.
      if (received_ > expected_.size) return fail(UpdateDownloadFailure::oversized);
      if (file_.write(chunk) != chunk.size()) {
        return fail(std::make_exception_ptr(std::runtime_error("the update file could not be written")));
      }
      hash_.addData(chunk);
      if (progress_) progress_(received_, expected_.size);
    }
  }

  void finish() {
    // Bytes may still be buffered when the reply finishes; they must be counted and hashed before
    // the outcome is decided. After a failure the loop does not run.
    readChunks();
    if (!failure_) failure_ = outcomeAtEnd();
    done_.fire();
  }

  std::exception_ptr outcomeAtEnd() {
    // Asked first, so that a wait that ran out is reported as `timeout` even when the reply
    // carries a network error too.
    if (deadline_.expired()) return std::make_exception_ptr(UpdateDownloadError(UpdateDownloadFailure::timeout));
    // Without headers the host never answered, which is a plain runtime_error that the downloader
    // does not keep as its first failure. After the headers, a broken connection counts as
    // `truncated`.
    if (reply_->error() != QNetworkReply::NoError) {
      // Statuses were judged with the headers; this is a network failure.
      if (!headersChecked_) return std::make_exception_ptr(std::runtime_error("the update host did not answer"));
      return std::make_exception_ptr(UpdateDownloadError(UpdateDownloadFailure::truncated));
    }
    // Catches a body that ended early without a network error, for example when no length was
    // announced.
    if (received_ != expected_.size)
      return std::make_exception_ptr(UpdateDownloadError(UpdateDownloadFailure::truncated));
    if (QString::fromLatin1(hash_.result().toHex()) != expected_.sha256) {
      return std::make_exception_ptr(UpdateDownloadError(UpdateDownloadFailure::checksum));
    }
    // QFile buffers writes, so a full disk may show only here, before the file is accepted.
    if (!file_.flush()) return std::make_exception_ptr(std::runtime_error("the update file could not be written"));
    return nullptr;
  }

  QNetworkReply* reply_;
  QFile& file_;
  InstallerExpectation expected_;
  DownloadProgress progress_;
  const api::RequestDeadline& deadline_;
  QCryptographicHash hash_;
  qint64 received_ = 0;
  bool headersChecked_ = false;
  std::exception_ptr failure_;
  Latch done_;
};

}  // namespace

QCoro::Task<> streamInstaller(QNetworkAccessManager& manager, QUrl url, QSslConfiguration tls, QFile& file,
                              InstallerExpectation expected, const CancelToken& stop, DownloadProgress progress,
                              DownloadLimits limits) {
  // A token cancelled earlier will not signal again, so the connection below would miss it.
  if (stop.isCancelled()) throw UpdateDownloadError(UpdateDownloadFailure::cancelled);
  QNetworkRequest request(url);
  request.setSslConfiguration(tls);
  // Only this address passed the update URL policy; a redirect target has not.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // Qt inflates only what it asked to be compressed; asking for identity
  // keeps the bytes on the wire the bytes that are hashed.
  request.setRawHeader("Accept-Encoding", "identity");
  // The manager is shared between downloads, so cookies are neither sent nor stored.
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

  QNetworkReply* reply = manager.get(request);
  // Covers connecting and waits for data only; the limit on the whole download reaches this
  // function through `stop`.
  const auto* deadline = new api::RequestDeadline(reply, limits.connect, limits.idle);
  auto follower = std::make_shared<InstallerReply>(reply, file, std::move(expected), std::move(progress), *deadline);
  const QMetaObject::Connection onStop =
      QObject::connect(&stop, &CancelToken::cancelled, follower.get(), [follower] { follower->stop(); });
  // A latch that has already fired would not wake a wait begun afterwards.
  if (!follower->done().fired()) co_await qCoro(&follower->done(), &Latch::firedNow);
  // The lambda holds a share of the follower, so a connection left in place would keep it alive as
  // long as `stop`.
  QObject::disconnect(onStop);
  // Resumed inside the reply's finished(): it may only go later.
  reply->deleteLater();
  if (const std::exception_ptr failure = follower->failure()) std::rethrow_exception(failure);
}

}  // namespace orvantis::updates
