#include "app/features/account/account_error_text.h"

#include "app/core/api/api_error.h"
#include "app/core/foundation/redaction.h"
#include "app/core/l10n/words.h"
#include "app/core/service_answers/answer_format_error.h"

namespace orvantis::account_screens {

using l10n::words;
namespace {

QString apiText(const api::OrvantisApiException& error, const QString& domain, bool russian) {
  if (error.statusCode() == 401) return words(russian, "Wrong e-mail or password", "Неверный e-mail или пароль");
  if (error.statusCode() == 409) {
    return words(russian, "This e-mail is already registered", "Такой e-mail уже зарегистрирован");
  }
  const QString message = QString::fromUtf8(error.what());
  switch (error.kind()) {
    case api::ApiErrorKind::storage:
      return words(russian, "Could not save the session. Check storage health in Diagnostics.",
                   "Не удалось сохранить сессию. Проверьте состояние хранилища в диагностике.");
    case api::ApiErrorKind::routeUnavailable:
      return words(russian, "This operation is unavailable through the fallback route. Try another network.",
                   "Эта операция недоступна через резервный маршрут. Попробуйте другую сеть.");
    case api::ApiErrorKind::noConnection:
      return russian ? QStringLiteral("Нет связи с ") + domain + QStringLiteral(". Проверьте интернет.")
                     : QStringLiteral("No connection to ") + domain + QStringLiteral(". Check your internet.");
    case api::ApiErrorKind::timeout:
      return words(russian, "The server is not responding. Please try again.",
                   "Сервер не отвечает. Попробуйте ещё раз.");
    case api::ApiErrorKind::network:
      return words(russian, "Network unavailable: ", "Сеть недоступна: ") + message;
    case api::ApiErrorKind::server:
      break;
  }
  return message;
}

QString textFor(const std::exception_ptr& failure, const QString& fallbackText, const QString& domain, bool russian) {
  if (!failure) return fallbackText;
  try {
    std::rethrow_exception(failure);
  } catch (const answers::AnswerFormatError&) {
    return words(russian, "That link returned no servers. Check the code.",
                 "По этой ссылке не пришло ни одного сервера. Проверьте код.");
  } catch (const api::OrvantisApiException& error) {
    return apiText(error, domain, russian);
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  } catch (...) {
    return fallbackText;
  }
}

}  // namespace

QString accountErrorText(const std::exception_ptr& failure, const QString& fallbackText, const QString& domain,
                         bool russian) {
  return redactSensitive(textFor(failure, fallbackText, domain, russian));
}

}  // namespace orvantis::account_screens
