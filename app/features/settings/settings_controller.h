#pragma once
// The settings screen's words. Its rows bind to the controllers of what they
// show (the update row to the update banner's controller).

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace orvantis::settings_screen {

class SettingsController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the program")
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

 public:
  explicit SettingsController(bool russian, QObject* parent = nullptr) : QObject(parent), russian_(russian) {}

  // header, helpHeading, helpSubtitle
  QVariantMap texts() const;

 private:
  bool russian_;
};

}  // namespace orvantis::settings_screen
