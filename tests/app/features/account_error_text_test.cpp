// The sign-in screen's wording of each kind of failure, in both languages.

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/core/api/api_error.h"
#include "app/core/service_answers/answer_format_error.h"
#include "app/core/share_links/subscription_format_error.h"
#include "app/features/account/account_error_text.h"
#include "tests/support/languages.h"

namespace orvantis::account_screens {
namespace {

using api::ApiErrorKind;
using api::OrvantisApiException;
using links::SubscriptionFormatError;

// Walks a table of stored failures and asks for the text of each twice, once per language. The two
// strings in a row must change together with the wording in the app, since the comparison is
// exact, punctuation included.
TEST(AccountErrorText, EachKindHasItsWords) {
  struct Case {
    std::exception_ptr failure;
    const char* english;
    const char* russian;
  };
  // Packs the exception into a pointer without throwing it, which is the form accountErrorText
  // takes. The status stays empty for failures that came without an HTTP answer, such as a
  // timeout.
  const auto api = [](ApiErrorKind kind, const char* message, std::optional<int> status = std::nullopt) {
    return std::make_exception_ptr(OrvantisApiException(kind, message, status));
  };
  // Within the server kind the status decides: 401 and 409 have fixed words, while 422 shows the
  // service's own message, the same in both languages. The "x" rows carry a message that must not
  // reach the screen. In the vless row the part before the @ is replaced, and the host and port
  // stay.
  const Case cases[] = {
      {api(ApiErrorKind::server, "HTTP 401", 401), "Wrong e-mail or password", "Неверный e-mail или пароль"},
      {api(ApiErrorKind::server, "HTTP 409", 409), "This e-mail is already registered",
       "Такой e-mail уже зарегистрирован"},
      {api(ApiErrorKind::storage, "Session storage is unavailable"),
       "Could not save the session. Check storage health in Diagnostics.",
       "Не удалось сохранить сессию. Проверьте состояние хранилища в диагностике."},
      {api(ApiErrorKind::routeUnavailable, "HTTP 405", 405),
       "This operation is unavailable through the fallback route. Try another network.",
       "Эта операция недоступна через резервный маршрут. Попробуйте другую сеть."},
      {api(ApiErrorKind::noConnection, "x"), "No connection to orvantis.test. Check your internet.",
       "Нет связи с orvantis.test. Проверьте интернет."},
      {api(ApiErrorKind::timeout, "x"), "The server is not responding. Please try again.",
       "Сервер не отвечает. Попробуйте ещё раз."},
      {api(ApiErrorKind::network, "TLS failed"), "Network unavailable: TLS failed", "Сеть недоступна: TLS failed"},
      {api(ApiErrorKind::server, "Invalid invite code", 422), "Invalid invite code", "Invalid invite code"},
      {std::make_exception_ptr(SubscriptionFormatError(SubscriptionFormatError::Reason::kNoLink)),
       "That link returned no servers. Check the code.", "По этой ссылке не пришло ни одного сервера. Проверьте код."},
      {std::make_exception_ptr(SubscriptionFormatError(SubscriptionFormatError::Reason::kEmpty)),
       "That link returned no servers. Check the code.", "По этой ссылке не пришло ни одного сервера. Проверьте код."},
      {std::make_exception_ptr(SubscriptionFormatError(SubscriptionFormatError::Reason::kUnsupported)),
       "Servers came by that link, but none in a form this app can use. Check the code or update the app.",
       "По ссылке пришли серверы, но ни одного в понятном приложению виде. Проверьте код или обновите приложение."},
      {std::make_exception_ptr(answers::AnswerFormatError("Unexpected POST response for /auth/login")),
       "The service answered in a way this app does not understand. Try again later or update the app.",
       "Сервис ответил так, что приложение его не поняло. Повторите позже или обновите приложение."},
      {std::make_exception_ptr(std::runtime_error("sent vless://secret-id@h:1")), "sent vless://<redacted>@h:1",
       "sent vless://<redacted>@h:1"},
      {nullptr, "what the state said", "what the state said"},
  };
  for (const Case& c : cases) {
    // The domain is passed in, not built into the wording; of these rows it shows in the
    // noConnection one, as "No connection to orvantis.test."
    const QString domain = QStringLiteral("orvantis.test");
    // Comes back only for the null failure. Every other row must find words of its own, even the
    // plain runtime_error, whose message is shown after redaction.
    const QString fallback = QStringLiteral("what the state said");
    // toStdString gives UTF-8, so the Russian literals compare byte for byte, and a mismatch
    // prints both texts.
    EXPECT_EQ(accountErrorText(c.failure, fallback, domain, en).toStdString(), c.english);
    EXPECT_EQ(accountErrorText(c.failure, fallback, domain, ru).toStdString(), c.russian);
  }
}

}  // namespace
}  // namespace orvantis::account_screens
