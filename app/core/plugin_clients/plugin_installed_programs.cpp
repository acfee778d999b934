/*
 * Asks the plugin for the installed programs, or for one executable the person picks, and converts
 * its maps through rowOf into the application's own types. A failed call comes back as no value.
 * Only when the plugin has no handler for picking does localPicker_ show a dialog instead.
 */
#include "app/core/plugin_clients/plugin_installed_programs.h"

#include <QFileInfo>

#include <chrono>
#include <utility>

#include "app/core/foundation/debug_log.h"

namespace orvantis::bypass {
namespace {

using namespace std::chrono_literals;

// A full system with game libraries takes a while to walk.
constexpr std::chrono::milliseconds kListTimeout = 120s;
// The dialog waits for the person.
constexpr std::chrono::milliseconds kPickTimeout = 1h;

QString text(const channel::Value& map, const char* key) {
  const channel::Value* value = map.Find(key);
  const std::string* utf8 = value != nullptr ? value->As<std::string>() : nullptr;
  return utf8 != nullptr ? QString::fromStdString(*utf8) : QString();
}

// A missing or mistyped field does not reject the row: texts and icon stay empty, and exists stays
// unset rather than false, so the caller can tell unknown from gone.
ProgramRow rowOf(const channel::Value& map) {
  ProgramRow row{text(map, "id"), text(map, "name"), {}, std::nullopt, text(map, "source")};
  if (const channel::Value* icon = map.Find("icon")) {
    if (const auto* bytes = icon->As<channel::ByteList>()) {
      row.icon = QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
    }
  }
  if (const channel::Value* exists = map.Find("exists")) {
    if (const bool* flag = exists->As<bool>()) row.exists = *flag;
  }
  return row;
}

void reportFailure(const host::MethodAnswer& answer, const char* method) {
  if (answer.kind == host::MethodAnswer::Kind::kNotImplemented) return;  // no plugin: said by the caller
  debugLine(QString::fromLatin1(method) + QStringLiteral(" did not answer: ") +
            QString::fromStdString(answer.code.empty() ? "timeout" : answer.code));
}

}  // namespace

PluginInstalledPrograms::PluginInstalledPrograms(host::PluginHost& host, LocalPicker localPicker)
    : channel_(host, QStringLiteral("orvantis/prilozheniya")), localPicker_(std::move(localPicker)) {}

QCoro::Task<std::optional<QList<ProgramRow>>> PluginInstalledPrograms::list() {
  const host::MethodAnswer answer = co_await channel_.invoke("spisok", {}, kListTimeout);
  const channel::List* rows = answer.ok() ? answer.result.As<channel::List>() : nullptr;
  if (rows == nullptr) {
    reportFailure(answer, "spisok");
    co_return std::nullopt;
  }
  QList<ProgramRow> programs;
  for (const channel::Value& row : *rows) {
    // An item that is not a map is skipped and the rest of the list is kept.
    if (row.Is<channel::Map>()) programs.push_back(rowOf(row));
  }
  co_return programs;
}

QCoro::Task<std::optional<CatalogueEntry>> PluginInstalledPrograms::pickExecutable() {
  const host::MethodAnswer answer = co_await channel_.invoke("vybratExe", {}, kPickTimeout);
  if (answer.ok()) {
    if (!answer.result.Is<channel::Map>()) co_return std::nullopt;  // cancelled
    const ProgramRow row = rowOf(answer.result);
    // A row without an id counts as nothing chosen. Below, an unset exists is taken as true, since
    // the person has just picked the file.
    if (row.id.isEmpty()) co_return std::nullopt;
    co_return CatalogueEntry{row.id, row.name, row.icon, row.exists.value_or(true), row.source};
  }
  if (answer.kind != host::MethodAnswer::Kind::kNotImplemented) {
    reportFailure(answer, "vybratExe");
    co_return std::nullopt;
  }
  // An empty std::function throws when called, so a missing picker is treated like a cancelled
  // dialog.
  const QString path = localPicker_ ? localPicker_() : QString();
  if (path.isEmpty()) co_return std::nullopt;
  // The path serves as the id and its last part as the name: /usr/bin/foo is shown as "foo".
  co_return CatalogueEntry{path, QFileInfo(path).fileName(), {}, true, QStringLiteral("running")};
}

}  // namespace orvantis::bypass
