/*
 * Holds the Russian wording and turns a key into text in two ways. Fixed texts come from raw, one
 * switch that hands back a literal for its key; phrases with a number come from counted, which
 * asks russianPlural for the noun form and returns a finished QString. Many fixed texts are
 * pieces, not sentences: some carry a %1 marker, others begin or end with a space so that a value
 * can be joined on. That spacing and punctuation is part of the text and has to survive editing.
 * Neither method changes any state.
 */
#include "app/core/l10n/texts_ru.h"

#include "app/core/l10n/plurals.h"

namespace orvantis::l10n {

// Returns the whole phrase with the number in it, so the count must not be added again. For
// entries and 22 the digits come first, then a space, then the few form: "22 входа".
QString LRu::counted(Counted key, std::int64_t count) const {
  // QString::number writes plain digits without grouping, whatever the locale: 1500 becomes
  // "1500".
  const QString n = QString::number(count);
  // The forms for a count ending in 1, in 2–4, and the rest ("1 вход",
  // "3 входа", "5 входов"); after "до" the noun is genitive throughout.
  const auto form = [count](const char* one, const char* few, const char* many) {
    switch (russianPlural(count)) {
      case RussianPlural::one:
        // The word arrives as a narrow literal and is decoded as UTF-8, so the compiler has to
        // read this source and store its literals as UTF-8, or the Cyrillic comes out garbled.
        return QString::fromUtf8(one);
      case RussianPlural::few:
        return QString::fromUtf8(few);
      case RussianPlural::many:
        // Leaves the switch instead of returning, so the many form also answers for a value
        // without a case and the lambda returns on every path.
        break;
    }
    return QString::fromUtf8(many);
  };
  switch (key) {
    case Counted::devicesUpTo:
      // The few and many arguments are the same word, because "до" turns both into the genitive
      // plural: 3 gives "до 3 устройств" and 5 gives "до 5 устройств", while 1 gives "до 1
      // устройства".
      return QStringLiteral("до ") + n + QLatin1Char(' ') + form("устройства", "устройств", "устройств");
    case Counted::entries:
      return n + QLatin1Char(' ') + form("вход", "входа", "входов");
  }
  // A key without a case still yields its bare digits, and the function does not run off its end.
  return n;
}

// The pointers refer to string literals, which live as long as the program, so nobody frees them.
// The cases are sorted by key name, ignoring letter case; a new key goes in its sorted place, and
// a repeated one does not compile. There is no default label, so GCC and Clang can warn with
// -Wswitch when an enumerator has no case.
const char* LRu::raw(Text key) const {
  switch (key) {
    case Text::acceptTerms:
      return "Принимаю условия сервиса";
    case Text::acceptTermsFirst:
      return "Примите условия сервиса и ознакомьтесь с политикой обработки данных.";
    case Text::accessNotVerified:
      return "Состояние доступа не подтверждено";
    case Text::accessStartsHere:
      return "Ваш доступ начинается здесь";
    case Text::account:
      return "Аккаунт";
    case Text::accountIntro:
      return "Один аккаунт на сайте, в боте и в приложениях. Оплата — на сайте или в боте.";
    case Text::accountStatusUnknown:
      return "Состояние аккаунта неизвестно. Если вы уже входили, сессия сохранена — повторите, когда появится сеть.";
    case Text::accountUnreachableVpnWorks:
      return "Нет связи с аккаунтом. Подключение VPN остаётся доступным; попробуйте позже.";
    case Text::acknowledgePrivacy:
      return "Ознакомился с политикой обработки данных";
    case Text::adBlockTitle:
      return "AdBlock";
    case Text::addAndVerifyEmail:
      return "Указать и подтвердить почту";
    case Text::adminRightsRestart:
      return "Нужны права администратора — перезапустить";
    // With 4 in place of the marker the text reads "и ещё 4". No noun follows, so no plural form
    // has to be chosen.
    case Text::andMore:
      return "и ещё %1";
    case Text::answerNotUnderstood:
      return "Сервис ответил так, что приложение его не поняло. Повторите позже или обновите приложение.";
    case Text::appearanceTitle:
      return "Оформление";
    case Text::back:
      return "Назад";
    case Text::backToSignIn:
      return "Вернуться ко входу";
    case Text::bypassAppsTitle:
      return "Мимо туннеля";
    case Text::bypassHostsTitle:
      return "Сайты мимо туннеля";
    // The leading space belongs to the unit, so a figure is joined on directly: "512" and this
    // text make "512 Б". The kilobyte, megabyte, gigabyte, hour and minute units are built the
    // same way, and a separator added by the caller would double the space.
    case Text::bytesUnit:
      return " Б";
    case Text::cancel:
      return "Отменить";
    case Text::checkEmailAddress:
      return "Проверьте адрес почты.";
    case Text::checkingRoute:
      return "Проверяем доступный маршрут";
    case Text::chooseServer:
      return "Выберите сервер";
    case Text::chooseServerFirst:
      return "Сначала выберите сервер";
    // The four cleanup texts are fragments without a full stop. They fit after
    // signedOutIncompletely, which ends in a colon and a space, and before
    // signedOutIncompletelyAdvice, which brings the full stop itself. A capital letter or a stop
    // added here would spoil the joined sentence.
    case Text::cleanupLinkKept:
      return "сохранённая ссылка подписки не удалена";
    case Text::cleanupServersKept:
      return "список серверов не удалён";
    case Text::cleanupSessionKept:
      return "сессию не удалось удалить с этого компьютера";
    case Text::cleanupVpnNotStopped:
      return "VPN не остановился";
    case Text::close:
      return "Закрыть";
    case Text::codeFromEmailField:
      return "Код из письма";
    // The code length is written out in words here, in enterSixDigits and in recoveryIntro, so a
    // code of another length means editing all three.
    case Text::codeIsSixDigits:
      return "Код — это шесть цифр из письма";
    // A marker is needed rather than a prefix, since the sentence goes on after the address, if
    // just with its full stop.
    case Text::codeSentToNotice:
      return "Код отправлен на %1.";
    case Text::codeWrongOrExpired:
      return "Код неверный или устарел. Запросите новый.";
    case Text::comingLater:
      return "Этот экран появится в одной из следующих версий Orvantis.";
    case Text::componentUp:
      return "работает";
    case Text::confirmEmailForPayment:
      return "Подтвердите e-mail в личном кабинете — без этого оплата недоступна.";
    case Text::connect:
      return "Подключить";
    case Text::connected:
      return "Подключено";
    // The button and the headline have separate keys because Russian words them differently: a
    // verb, "Подключаем…", for the action and a noun, "Подключение…", for the state.
    case Text::connectingButton:
      return "Подключаем…";
    case Text::connectingHeadline:
      return "Подключение…";
    case Text::consentAllow:
      return "Разрешить";
    // Adjacent literals are joined with nothing between them, so the first piece has to end in a
    // space; without it "этого" and "не" would run together. The other texts split over two lines
    // rely on the same trailing space, except where the break falls elsewhere in the sentence.
    case Text::consentBody:
      return "Блокировки у всех разные: у одного оператора узел отвечает, у другого молчит. Со стороны сервера этого "
             "не видно — видно только, что человек не подключился. Замеры из приложения показывают, где именно рвётся.";
    // Makes the same statement as telemetryCardNote: after a refusal nothing new is collected or
    // sent, the queue is deleted, and delivered reports cannot be recalled. The two have to be
    // edited together, or the user reads different terms in different places.
    case Text::consentFooter:
      return "Решение можно поменять в настройках в любой момент. После отказа новые данные не собираются и не "
             "отправляются, очередь удаляется. Уже доставленные отчёты отозвать нельзя.";
    // The four consentNever texts and the four consentSend texts tell the user what stays out of a
    // report and what goes into it. Consent is given on these words, so a new field in the reports
    // needs a matching change here.
    case Text::consentNeverAddress:
      return "Ваш адрес в интернете — он нигде не записывается";
    case Text::consentNeverPersonal:
      return "Ничего, что связывает замер лично с вами";
    case Text::consentNeverSites:
      return "Ничего о том, какие сайты вы открываете";
    case Text::consentNeverWifi:
      return "Имя вашей сети Wi-Fi";
    case Text::consentNotNow:
      return "Не сейчас";
    // Says that the operator is worked out on the server and that the address is not kept. It has
    // to agree with consentNeverAddress: storing the address for this lookup would make both texts
    // untrue.
    case Text::consentSendCarrier:
      return "Оператор связи — например «МегаФон». Определяем на сервере и адрес при этом не сохраняем";
    case Text::consentSendConnection:
      return "Тип подключения: Wi-Fi, мобильный интернет или провод";
    case Text::consentSendNodes:
      return "Какие узлы и протоколы ответили и за сколько миллисекунд";
    case Text::consentSendVersion:
      return "Версия приложения и система — Windows 11 или Android 14";
    case Text::consentTitle:
      return "Помогите чинить обходы";
    // The capitals are typed into the string, as in consentWhatWeSend and tagline, so the look
    // does not depend on any case conversion when it is drawn.
    case Text::consentWhatWeNever:
      return "ЧЕГО МЫ НЕ СОБИРАЕМ";
    case Text::consentWhatWeSend:
      return "ЧТО УХОДИТ";
    case Text::coolGray:
      return "Холодный серый";
    case Text::coreNotReady:
      return "Ядро ещё не готово";
    case Text::couldNotConnect:
      return "Не удалось подключиться";
    // Ends in a colon and a space so that a reason can follow at once. couldNotConnect is the same
    // sentence without that tail, for use on its own; showing this one without a reason would
    // leave a dangling colon.
    case Text::couldNotConnectPrefix:
      return "Не удалось подключиться: ";
    // Explains that the VPN stayed off because the chosen filter did not load, and gives the way
    // out: switch the filter off or reset it. Connecting without the filter would make the last
    // sentence false.
    case Text::couldNotLoadAdblock:
      return "AdBlock не удалось загрузить. Отключите или сбросьте его в настройках и повторите подключение. VPN без "
             "выбранного фильтра не запущен.";
    case Text::couldNotPrepareApp:
      return "Не удалось подготовить приложение. Перезапустите его.";
    case Text::couldNotReachAccount:
      return "Не удалось связаться с аккаунтом. Попробуйте позже.";
    // The preposition "с" calls for the instrumental case, so what follows should be a name that
    // does not decline, such as a host name.
    case Text::couldNotReachPrefix:
      return "Не удалось связаться с ";
    case Text::couldNotStartCorePrefix:
      return "Не удалось запустить ядро: ";
    case Text::couldNotUpdate:
      return "Не удалось обновиться";
    case Text::createAccount:
      return "Создать аккаунт";
    case Text::dark:
      return "Тёмная";
    // Answers the question of a user who compares a computer with a phone: the two lists differ on
    // purpose, because the nodes for mobile networks are not offered on a wired connection.
    case Text::desktopNodesNote:
      return "На компьютере показаны только обычные узлы: обход для мобильных сетей нужен операторам, а не проводному "
             "интернету, и на телефоне список другой.";
    case Text::devices:
      return "Устройства";
    case Text::diagnosticsTitle:
      return "Диагностика";
    case Text::disconnect:
      return "Отключить";
    case Text::disconnecting:
      return "Отключаем…";
    case Text::disconnectionUnconfirmed:
      return "Отключение не подтверждено";
    case Text::downloading:
      return "Загрузка…";
    // Takes the progress after its trailing space. rowDownloadingPrefix is the same word in lower
    // case, and downloading is the form for when there is no figure to show.
    case Text::downloadingPercentPrefix:
      return "Загрузка ";
    case Text::emailAddressField:
      return "Адрес почты";
    case Text::emailAlreadyRegistered:
      return "Такой e-mail уже зарегистрирован";
    // Has the same wording as codeFromEmailField but its own key, so changing one field leaves the
    // other as it was. The pairs loading and downloading, refresh and update, and notNow and
    // consentNotNow are alike in this.
    case Text::emailCodeField:
      return "Код из письма";
    case Text::emailField:
      return "E-mail";
    // The domain is reserved for examples, so the sample cannot be somebody's real mailbox.
    case Text::emailSample:
      return "name@example.com";
    case Text::emailVerifiedNotice:
      return "Почта подтверждена.";
    case Text::enterSixDigits:
      return "Введите шесть цифр из письма.";
    case Text::enterValidEmail:
      return "Введите корректный e-mail";
    // The feminine ending agrees with "подписка"; beside a masculine noun the word would need
    // another form.
    case Text::expired:
      return "истекла";
    case Text::expiredSubtitle:
      return "Узлы больше не отвечают. Продление возвращает доступ сразу.";
    // Promises that the days left are kept on renewal, and trafficUsedUpSubtitle promises it
    // again. Both depend on the same renewal rule.
    case Text::expiringSubtitle:
      return "Продлите заранее — доступ не прервётся, оставшиеся дни не сгорят.";
    case Text::fallbackRouteRefused:
      return "Эта операция недоступна через резервный маршрут. Попробуйте другую сеть.";
    case Text::forgetTheLink:
      return "Забыть ссылку";
    case Text::forgotYourPassword:
      return "Забыли пароль?";
    case Text::fullTunnel:
      return "Полный туннель";
    case Text::getASubscription:
      return "Оформить подписку";
    case Text::gigabytesUnit:
      return " ГБ";
    case Text::groupAccess:
      return "Групповой доступ";
    case Text::haveSubscriptionLink:
      return "Уже есть ссылка подписки";
    case Text::helpHeading:
      return "Рядом, когда нужно";
    case Text::helpSubtitle:
      return "Проверка приложения и связь с нами";
    case Text::hidePassword:
      return "Скрыть пароль";
    case Text::hoursUnit:
      return " ч";
    case Text::hysteria2Fast:
      return "Hysteria2 — быстрый";
    case Text::interfaceHeading:
      return "Под себя";
    case Text::interfaceSubtitle:
      return "Оформление и участие в развитии приложения";
    case Text::inviteCodeField:
      return "Код приглашения";
    case Text::inviteCodeHint:
      return "если вас пригласили";
    // Reports a partial success: the account exists and just the bonus is missing. The text has to
    // say so, or the user would try to register a second time with the same address.
    case Text::inviteCodeNotFound:
      return "Код приглашения не найден. Аккаунт создан, но бонус не начислен — проверьте код у того, кто вас "
             "пригласил.";
    case Text::iWasInvited:
      return "Меня пригласили";
    case Text::killSwitchLeftoverBody:
      return "Kill switch прошлого сеанса всё ещё блокирует интернет, а чтобы снять его, нужны права администратора.";
    case Text::killSwitchLeftoverTitle:
      return "Интернет всё ещё заблокирован";
    case Text::kilobytesUnit:
      return " КБ";
    case Text::language:
      return "Язык";
    // Each language is named in itself, here and in languageRussian, so that users can find their
    // own whichever language the interface is showing.
    case Text::languageEnglish:
      return "English";
    case Text::languageRussian:
      return "Русский";
    case Text::larger:
      return "Крупнее";
    case Text::largest:
      return "Ещё крупнее";
    // Begins with a space and a dash because it is attached to the end of a name.
    case Text::legacyPortSuffix:
      return " — старый порт";
    case Text::light:
      return "Светлая";
    // Tells the user that the code after the last slash is enough: for a link ending in "/abc123"
    // that is "abc123". The input therefore has to take a bare code as well as a full link, and
    // subscriptionLinkField names both.
    case Text::linkIntro:
      return "Возьмите ссылку в боте. Вводить её целиком не нужно — хватит кода после последней косой черты.";
    case Text::linkReturnedNoServers:
      return "По этой ссылке не пришло ни одного сервера. Проверьте код.";
    case Text::loading:
      return "Загрузка…";
    case Text::loadingOrvantis:
      return "Загрузка Orvantis";
    case Text::lookingForBestNode:
      return "Ищем лучший узел…";
    case Text::mailNotGoingOut:
      return "Почта сейчас не отправляется. Попробуйте позже или напишите в поддержку.";
    case Text::matchSystem:
      return "Как в системе";
    case Text::megabytesUnit:
      return " МБ";
    // Unlike the size and time units, this one has a marker with the space inside the text: 48
    // gives "48 мс". Appending it to a number would leave the marker visible.
    case Text::milliseconds:
      return "%1 мс";
    case Text::minimalistMode:
      return "Минималистичный режим";
    case Text::minimalistModeDetail:
      return "Однотонный фон, простые панели и меньше движений";
    case Text::minutesUnit:
      return " мин";
    case Text::mutedRose:
      return "Приглушённая роза";
    case Text::nameField:
      return "Имя";
    case Text::nameHint:
      return "Как к вам обращаться";
    case Text::navConnect:
      return "Связь";
    case Text::networkUnavailablePrefix:
      return "Сеть недоступна: ";
    case Text::newPasswordField:
      return "Новый пароль";
    case Text::noAnswer:
      return "не отвечает";
    case Text::noCap:
      return "без ограничения";
    case Text::noConnectionTo:
      return "Нет связи с %1. Проверьте интернет.";
    case Text::noDataFlowing:
      return "Данные не идут";
    // Covers storage that does not work at all, where the sign-in lasts until the app is closed.
    // secureStorageLocked is for storage that did not answer and may be locked; there the saved
    // data is still in place and a retry can succeed, so the advice differs.
    case Text::noSecureStorage:
      return "На этом компьютере не работает защищённое хранилище, поэтому вход сохранится только до закрытия "
             "Orvantis.";
    case Text::noServersYet:
      return "Серверов пока нет";
    case Text::noStatusYet:
      return "Данных о состоянии пока нет. Они появятся, как только приложение сможет их получить.";
    case Text::noSubscriptionYet:
      return "Подписки пока нет";
    case Text::notConnected:
      return "Не подключено";
    case Text::notNow:
      return "Не сейчас";
    // Takes a duration after the space: 5 with the minutes unit reads "не отвечает 5 мин". The
    // shortened units have one form for every number, so no plural choice is needed.
    case Text::notRespondingForPrefix:
      return "не отвечает ";
    case Text::notSignedIn:
      return "Вы не вошли в аккаунт";
    case Text::olive:
      return "Оливковая";
    case Text::openSite:
      return "Открыть сайт";
    case Text::palette:
      return "Палитра";
    case Text::passwordChanged:
      return "Пароль изменён. Войдите с новым.";
    case Text::passwordField:
      return "Пароль";
    case Text::passwordRecoveryTitle:
      return "Восстановление пароля";
    // The limit is written into the text: 7 characters are too few and 8 are enough. It has to
    // match the check that leads to this message.
    case Text::passwordTooShort:
      return "Пароль — от 8 символов";
    case Text::pathFailedHere:
      return "Общий сервис доступен, но этот путь не прошёл проверку на вашей сети";
    case Text::pickNodeForMe:
      return "Выбирать узел за меня";
    // Spells out the order of selection, reliability first and speed second. A node at 40 ms that
    // often goes silent under load loses to a steady one at 90 ms. A change in the ranking makes
    // this hint wrong.
    case Text::pickNodeForMeHint:
      return "После проверки приложение само встанет на лучший узел: сперва отбрасываются те, что часто молчат под "
             "нагрузкой, потом из оставшихся берётся самый быстрый";
    case Text::privacyPolicy:
      return "Политика обработки данных";
    case Text::probeChecking:
      return "Проверяем…";
    case Text::probeMeasured:
      return "замер приложения";
    case Text::probePartial:
      return "Частичный замер";
    // Names the limit of proxy mode because the user cannot see it: a system proxy carries just
    // the programs that honour it, while a full tunnel does not depend on their settings.
    case Text::proxyFallbackNotice:
      return "Полный туннель в этой версии недоступен, поэтому Orvantis подключается в режиме прокси: через VPN идут "
             "приложения, которые используют системный прокси.";
    case Text::recoveryCodeSentTo:
      return "Код отправлен на %1. Он действует недолго — если не пришёл, проверьте папку со спамом.";
    case Text::recoveryIntro:
      return "Укажите почту, на которую заведён аккаунт. Пришлём код из шести цифр.";
    case Text::refresh:
      return "Обновить";
    case Text::renew:
      return "Продлить";
    case Text::renewOnSite:
      return "Продлить на сайте";
    case Text::restartAsAdministrator:
      return "Перезапустить от имени администратора";
    case Text::restoringAccess:
      return "Восстанавливаем доступ";
    case Text::restoringConnection:
      return "Восстанавливаем соединение…";
    case Text::retryDisconnect:
      return "Повторить отключение";
    case Text::retryDisconnectAdvice:
      return "Повторите отключение, чтобы завершить остановку VPN.";
    case Text::retrySaving:
      return "Повторить сохранение";
    // The row texts start in lower case, unlike the full messages such as downloading and
    // startingTheInstaller, so the two sets should not be swapped.
    case Text::rowAvailable:
      return "доступна версия %1";
    case Text::rowCheckForUpdates:
      return "проверить обновления";
    case Text::rowChecking:
      return "проверяем…";
    case Text::rowDownloadingPrefix:
      return "загрузка ";
    case Text::rowStartingInstaller:
      return "установка запускается";
    case Text::rowUpToDate:
      return "версия %1 — последняя";
    case Text::sand:
      return "Песочная";
    case Text::savedSignInUnreadable:
      return "Не удалось прочитать сохранённый вход";
    case Text::savePassword:
      return "Сохранить пароль";
    case Text::secureStorageLocked:
      return "Защищённое хранилище системы не ответило (возможно, оно заблокировано). Ничего не удалено: разблокируйте "
             "его и повторите или войдите заново.";
    case Text::selectedRouteDown:
      return "Выбранный маршрут не отвечает";
    case Text::sendCode:
      return "Отправить код";
    case Text::sendTheCode:
      return "Выслать код";
    case Text::serverCaption:
      return "Сервер";
    case Text::serverDidNotRespond:
      return "Сервер не ответил. Попробуйте другой.";
    case Text::serverListNotLoaded:
      return "Список серверов загрузить не удалось. Нажмите «Обновить», когда появится сеть.";
    case Text::serverNotResponding:
      return "Сервер не отвечает. Попробуйте ещё раз.";
    // Putting the noun first in the genitive plural lets one text serve every number: "Серверов:
    // 1" is as correct as "Серверов: 3".
    case Text::serversCountPrefix:
      return "Серверов: ";
    case Text::serversEmpty:
      return "Серверов пока нет.";
    case Text::serversEmptyHint:
      return "Войдите в аккаунт — подписка загрузится сама.";
    case Text::serversTitle:
      return "Серверы";
    case Text::serviceIsUp:
      return "Сервис работает";
    case Text::serviceStatus:
      return "Состояние сервиса";
    case Text::serviceTerms:
      return "Условия сервиса";
    case Text::sessionNotSaved:
      return "Не удалось сохранить сессию. Проверьте состояние хранилища в диагностике.";
    case Text::settings:
      return "Настройки";
    case Text::setupTitle:
      return "Настройка";
    case Text::sharedTraffic:
      return "Общий трафик";
    case Text::showPassword:
      return "Показать пароль";
    // Joined with one cleanup text and the advice it reads "Вы вышли, но очистка не завершилась:
    // VPN не остановился. Загляните в диагностику…".
    case Text::signedOutIncompletely:
      return "Вы вышли, но очистка не завершилась: ";
    case Text::signedOutIncompletelyAdvice:
      return ". Загляните в диагностику или войдите и выйдите ещё раз.";
    case Text::signIn:
      return "Войти";
    case Text::signInFirstForEmail:
      return "Сначала войдите в аккаунт или создайте его с почтой.";
    case Text::signInLoadsServers:
      return "Войдите — серверы загрузятся сами. Аккаунт тот же, что на сайте и в боте.";
    case Text::signInOrRegister:
      return "Войти или зарегистрироваться";
    case Text::signInTitle:
      return "Вход";
    case Text::signInWithAccount:
      return "Войти в аккаунт";
    case Text::signInWithLinkTitle:
      return "Вход по ссылке";
    case Text::signOut:
      return "Выйти";
    case Text::signUp:
      return "Регистрация";
    // Gives the reason for the missing results: with the tunnel up, a probe of another node
    // travels through the tunnel too, so a failure says nothing about reaching that node directly.
    case Text::skippedWhileConnected:
      return "Пока туннель поднят, остальные узлы проверяются через него же — и выглядят мёртвыми, будучи живыми. "
             "Отключитесь, и замер покажет правду.";
    case Text::startingTheInstaller:
      return "Запускаем установку…";
    case Text::statusCaption:
      return "Состояние";
    case Text::statusUnknown:
      return "Состояние неизвестно";
    case Text::stopNotConfirmed:
      return "Служба VPN ещё не подтвердила остановку";
    case Text::subscription:
      return "Подписка";
    case Text::subscriptionConnected:
      return "Подписка подключена";
    case Text::subscriptionEnded:
      return "Подписка кончилась";
    // The abbreviation "дн." stays the same after 1, 3 and 5, so this text needs no plural form
    // and can live here instead of in counted. The last day has its own text,
    // subscriptionEndsToday, which spares the user "через 0 дн."; the trial texts are paired in
    // the same way.
    case Text::subscriptionEndsIn:
      return "Подписка кончается через %1 дн.";
    case Text::subscriptionEndsToday:
      return "Подписка кончается сегодня";
    case Text::subscriptionLinkField:
      return "Ссылка или код подписки";
    case Text::subscriptionServersLoaded:
      return "Серверы загружены — можно подключаться. Срок подписки, устройства и оплата смотрите в личном кабинете на "
             "сайте.";
    case Text::subscriptionServersNotLoaded:
      return "Подписка есть, но список серверов не загрузился. Нажмите «Обновить».";
    // Differs from linkReturnedNoServers: servers did arrive, but none in a form the app
    // understands. That is why updating the app is suggested here and not there.
    case Text::subscriptionUnreadable:
      return "По ссылке пришли серверы, но ни одного в понятном приложению виде. Проверьте код или обновите "
             "приложение.";
    case Text::switchOnDropout:
      return "Переключаться при обрыве";
    // Describes two preferences by network. On mobile the allow-list nodes keep priority if the
    // user has been using them; on Wi-Fi the ordinary servers come first. It also warns that the
    // exit country may change, which follows from moving to another server.
    case Text::switchOnDropoutHint:
      return "При обрыве проверим доступность и восстановим связь. На мобильной сети сохраним приоритет белых списков, "
             "если вы ими пользовались; на Wi-Fi предпочтём обычные серверы. Страна выхода может измениться";
    case Text::systemProxy:
      return "Системный прокси";
    case Text::tagline:
      return "ЛИЧНОЕ ПРОСТРАНСТВО";
    case Text::telegramAccountNote:
      return "Аккаунт создан через Telegram. Задайте пароль в кабинете, чтобы входить и по e-mail.";
    case Text::telemetryCardNote:
      return "После выключения новые данные не собираются и не отправляются, очередь удаляется. Уже доставленные "
             "отчёты отозвать нельзя.";
    case Text::telemetryCardText:
      return "Помогает понять, у каких сетей не поднимаются узлы, и чинить обходы. Ни адресов, ни имени сети, ни того, "
             "что вы открываете.";
    case Text::telemetryCardTitle:
      return "Отправлять обезличенные замеры связи";
    case Text::telemetrySaveFailed:
      return "Не удалось сохранить решение. Отправка остаётся выключенной — попробуйте ещё раз.";
    case Text::textSize:
      return "Размер текста";
    case Text::textSizeSystem:
      return "Системный";
    case Text::traffic:
      return "Трафик";
    // Running low, nearly gone and used up are three steps of one warning. None of them names a
    // figure, so the thresholds can move without touching the texts.
    case Text::trafficLow:
      return "Трафик белых списков на исходе";
    case Text::trafficLowSubtitle:
      return "Когда он кончится, обход перестанет работать. Прямые подключения продолжат.";
    case Text::trafficNearlyGone:
      return "Трафик белых списков почти кончился";
    case Text::trafficStopped:
      return "Туннель открыт, но данные не проходят";
    case Text::trafficUsedUp:
      return "Трафик белых списков кончился";
    case Text::trafficUsedUpSubtitle:
      return "Прямые подключения работают, обход белых списков — нет. Продление начнёт трафик заново, а оставшиеся дни "
             "не сгорят.";
    case Text::trialAvailability:
      return "Условия пробного доступа";
    case Text::trialEnded:
      return "Пробный период кончился";
    case Text::trialEndsIn:
      return "Пробный период кончается через %1 дн.";
    case Text::trialEndsToday:
      return "Пробный период кончается сегодня";
    case Text::trialTermsOnSite:
      return "Доступность и условия пробного доступа проверяются в личном кабинете.";
    case Text::tryAgain:
      return "Повторить";
    case Text::update:
      return "Обновить";
    // Needs a marker because "назад" follows the value: "5 мин" gives "обновлено 5 мин назад".
    case Text::updatedAgo:
      return "обновлено %1 назад";
    // Concerns a download that is not the expected file, and the update is simply cancelled.
    // updateUntrusted is about a signature that does not match, so it forbids installing and sends
    // the user to support.
    case Text::updateFileMismatch:
      return "Скачанный файл не совпал с ожидаемым. Обновление отменено.";
    case Text::updateManually:
      return "Не удалось обновиться автоматически. Скачайте новую версию с сайта.";
    case Text::updates:
      return "Обновления";
    case Text::updateUntrusted:
      return "Обновление не подтвердилось: подпись не сошлась. Ставить нельзя — обратитесь в поддержку";
    // The trailing space is for a date, which should be in a form that reads correctly after "до",
    // such as plain digits.
    case Text::validUntil:
      return "Действует до ";
    case Text::verificationActionFailed:
      return "Не удалось выполнить действие. Проверьте адрес или код и попробуйте ещё раз.";
    // Says that an unconfirmed address does not block the VPN, while confirmEmailForPayment says
    // that it does block payment. The two rules are separate and both texts rely on that.
    case Text::verificationIntro:
      return "Почта нужна для входа и восстановления доступа. Подтвердить её можно сейчас или позже; VPN не "
             "заблокируется.";
    case Text::verificationRouteRefused:
      return "На этой сети подтверждение недоступно. Попробуйте позже через обычный интернет.";
    case Text::verifiedEmail:
      return "Почта подтверждена: %1";
    case Text::verifyEmail:
      return "Подтвердить почту";
    case Text::versionPrefix:
      return "Версия ";
    // Repeats the words of legacyPortSuffix after the protocol name; keep the two alike so that
    // the same port is not described in two ways.
    case Text::vlessLegacyPort:
      return "VLESS — старый порт";
    case Text::vlessMain:
      return "VLESS — основной";
    case Text::vlessViaCentralEntry:
      return "VLESS — через центр";
    case Text::vpnPermissionRequired:
      return "Нужно разрешение на VPN";
    case Text::waitingForStop:
      return "Ждём остановки VPN-службы";
    case Text::webAccount:
      return "Личный кабинет";
    case Text::wrongEmailOrPassword:
      return "Неверный e-mail или пароль";
    case Text::yourEmailTitle:
      return "Ваша почта";
  }
  // Reached by a value without a case. Ending a function that returns a value without a return
  // statement is undefined behaviour in C++, so this line has to stay even when the switch covers
  // every key.
  return "";
}

}  // namespace orvantis::l10n
