#pragma once
// One selectable server and the location group it belongs to.

#include <QString>

#include <utility>
#include <vector>

#include "app/core/share_links/share_link_entry.h"

namespace orvantis::catalogue {

enum class ServerVariant { normal, legacyPort, alternate, central };

class ServerOption {
 public:
  ServerOption(QString protocol, links::ShareLinkEntry link, ServerVariant variant);

  // The protocol label ("VLESS", "Hysteria2", ...).
  const QString& protocol() const { return protocol_; }
  const links::ShareLinkEntry& link() const { return link_; }
  ServerVariant variant() const { return variant_; }
  // The share-link text: the server's identity everywhere in the program.
  const QString& id() const { return id_; }
  // The protocol with the variant's Russian note, as reports and path keys name it.
  const QString& reportName() const { return reportName_; }

 private:
  QString protocol_;
  links::ShareLinkEntry link_;
  ServerVariant variant_;
  QString id_;
  QString reportName_;
};

class ServerGroup {
 public:
  ServerGroup(QString name, std::vector<ServerOption> options) : name_(std::move(name)), options_(std::move(options)) {}

  // The location name.
  const QString& name() const { return name_; }
  const std::vector<ServerOption>& options() const { return options_; }
  bool contains(const QString& link) const;

 private:
  QString name_;
  std::vector<ServerOption> options_;
};

}  // namespace orvantis::catalogue
