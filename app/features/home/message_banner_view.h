#pragma once
// The first of the service's notices as the home screen's banner shows it:
// its title and body as plain text, its importance, the button (only for a
// link to the service's own pages) and the close mark.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <functional>

#include "app/core/messages/messages_controller.h"

namespace orvantis::home {

class MessageBannerView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the program")
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  // "danger", "warn" or "info".
  Q_PROPERTY(QString importance READ importance NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString body READ body NOTIFY changed)
  Q_PROPERTY(bool actionShown READ actionShown NOTIFY changed)
  Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed)

 public:
  using OpenLink = std::function<bool(const QString&)>;

  MessageBannerView(messages::MessagesController& messages, OpenLink open, QObject* parent = nullptr);

  bool shown() const { return first() != nullptr; }
  QString importance() const;
  QString title() const;
  QString body() const;
  bool actionShown() const;
  QString actionLabel() const;

  Q_INVOKABLE void openAction();
  Q_INVOKABLE void close();

 signals:
  void changed();

 private:
  const api::Notice* first() const;

  messages::MessagesController& messages_;
  OpenLink open_;
};

}  // namespace orvantis::home
