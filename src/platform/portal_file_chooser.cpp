/*
 * Opens the desktop portal's file dialog over D-Bus and turns its reply into an Answer. The
 * OpenFile call returns only the handle of a request; the user's choice comes later as a Response
 * signal on that request's path, and PortalResponse stores it. openFile() therefore predicts the
 * path from a token, subscribes, calls, moves the subscription if the handle names another path,
 * and then waits for the signal. A failed call gives an empty Answer.
 */
#include "platform/portal_file_chooser.h"

#include "models/log.h"

#include <QCoro/QCoroSignal>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRandomGenerator>
#include <QUrl>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kPortalService = u"org.freedesktop.portal.Desktop"_s;
const QString kPortalPath = u"/org/freedesktop/portal/desktop"_s;
// Limits the wait for the request handle, not the time the user spends in the dialog.
constexpr int kCallTimeoutMs = 5000;

// One file name pattern of a filter: (0, "*.csv"). The portal's type is (us).
struct FilterRule
{
    uint kind = 0; // 0: a glob pattern
    QString pattern;
};
// A named filter, (sa(us)).
struct Filter
{
    QString name;
    QList<FilterRule> rules;
};

// Field order and nesting have to match the D-Bus signature (us), here and in the reading
// operator.
QDBusArgument &operator<<(QDBusArgument &argument, const FilterRule &rule)
{
    argument.beginStructure();
    argument << rule.kind << rule.pattern;
    argument.endStructure();
    return argument;
}
// Nothing here reads a filter back, but registering a type with QtDBus requires both operators.
const QDBusArgument &operator>>(const QDBusArgument &argument, FilterRule &rule)
{
    argument.beginStructure();
    argument >> rule.kind >> rule.pattern;
    argument.endStructure();
    return argument;
}
QDBusArgument &operator<<(QDBusArgument &argument, const Filter &filter)
{
    argument.beginStructure();
    // The list is written as an array, with the operator for FilterRule applied to each entry.
    argument << filter.name << filter.rules;
    argument.endStructure();
    return argument;
}
const QDBusArgument &operator>>(const QDBusArgument &argument, Filter &filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.rules;
    argument.endStructure();
    return argument;
}

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template, and ahead of
// the code that puts these types into a QVariant.
Q_DECLARE_METATYPE(FilterRule)
Q_DECLARE_METATYPE(Filter)

namespace {

// Receives the one Response signal of a portal request.
class PortalResponse : public QObject
{
    Q_OBJECT

public:
    // Lets openFile() recognise an answer that came before it began to wait for received().
    bool arrived = false;
    uint code = 2; // "ended another way" until the portal says
    QVariantMap results;

public Q_SLOTS:
    void onResponse(uint response, const QVariantMap &answer)
    {
        arrived = true;
        code = response;
        results = answer;
        // Emitted last: it can resume openFile(), which reads the fields above and owns this
        // object, so nothing may touch a member afterwards.
        Q_EMIT received();
    }

Q_SIGNALS:
    void received();
};

// The path at which the portal will publish the request made with `token` by this connection.
QString requestPath(const QDBusConnection &bus, const QString &token)
{
    QString sender = bus.baseService();
    // The portal builds the path from the unique bus name without its colon and with "_" for ".":
    // ":1.42" becomes "1_42", and with token "t" the path ends in "/request/1_42/t".
    sender.remove(0, 1).replace(u'.', u'_');
    return kPortalPath + u"/request/"_s + sender + u'/' + token;
}

bool subscribe(QDBusConnection &bus, const QString &path, PortalResponse *response)
{
    // The slot is found by its text signature, so this string has to change together with
    // onResponse().
    return bus.connect(kPortalService, path, u"org.freedesktop.portal.Request"_s, u"Response"_s, response,
        SLOT(onResponse(uint, QVariantMap)));
}

} // namespace

PortalFileChooser::PortalFileChooser(QDBusConnection bus)
    : m_bus(std::move(bus))
{
    // The filters travel inside QVariants, so QtDBus must know how to write each type, and each
    // list of it, before the first call.
    qDBusRegisterMetaType<FilterRule>();
    qDBusRegisterMetaType<QList<FilterRule>>();
    qDBusRegisterMetaType<Filter>();
    qDBusRegisterMetaType<QList<Filter>>();
}

bool PortalFileChooser::available() const
{
    if (!m_bus.isConnected())
        return false;
    if (m_bus.interface()->isServiceRegistered(kPortalService))
        return true;
    // A portal that is not running may still be started by the bus on demand, so the activatable
    // names count too. This call blocks until the bus replies.
    const QDBusReply<QStringList> activatable = m_bus.call(QDBusMessage::createMethodCall(
        u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus"_s, u"ListActivatableNames"_s));
    return activatable.isValid() && activatable.value().contains(kPortalService);
}

// The parameters are taken by value so that the coroutine owns them across its suspensions.
QCoro::Task<PortalFileChooser::Answer> PortalFileChooser::openFile(
    QString title, QStringList extensions, QString parentWindow)
{
    // The random number keeps the paths of separate requests apart. Letters and digits are valid
    // in an object path, so the token can be its last element.
    const QString token = u"nookmark%1"_s.arg(QRandomGenerator::global()->generate());
    auto response = std::make_unique<PortalResponse>();
    // Listening before the call: the answer can come before the call returns.
    QString path = requestPath(m_bus, token);
    subscribe(m_bus, path, response.get());

    Filter filter { u"%1 files"_s.arg(extensions.value(0).toUpper()), {} };
    // "html" and "htm" become the rules (0, "*.html") and (0, "*.htm") of one filter.
    for (const QString &each : std::as_const(extensions))
        filter.rules.append({ 0, u"*."_s + each });
    // handle_token makes the portal publish the request at the path subscribed to above.
    QVariantMap options {
        { u"handle_token"_s, token },
        { u"modal"_s, true },
        { u"multiple"_s, false },
        { u"filters"_s, QVariant::fromValue(QList<Filter> { filter }) },
        { u"current_filter"_s, QVariant::fromValue(filter) },
    };
    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, u"org.freedesktop.portal.FileChooser"_s, u"OpenFile"_s);
    call << parentWindow << title << options;
    const std::unique_ptr<QDBusPendingCallWatcher, void (*)(QDBusPendingCallWatcher *)> watcher(
        new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs)),
        [](QDBusPendingCallWatcher *w) { w->deleteLater(); });
    if (!watcher->isFinished())
        co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QDBusObjectPath> handle = *watcher;
    if (handle.isError()) {
        // No request came about, so the early subscription is dropped before the response object
        // goes.
        m_bus.disconnect(kPortalService, path, u"org.freedesktop.portal.Request"_s, u"Response"_s, response.get(),
            SLOT(onResponse(uint, QVariantMap)));
        qCInfo(lcUi, "The portal's file chooser did not answer: %s", qUtf8Printable(handle.error().message()));
        co_return Answer {};
    }
    // An older portal may publish the request elsewhere.
    if (handle.value().path() != path) {
        m_bus.disconnect(kPortalService, path, u"org.freedesktop.portal.Request"_s, u"Response"_s, response.get(),
            SLOT(onResponse(uint, QVariantMap)));
        path = handle.value().path();
        subscribe(m_bus, path, response.get());
    }
    // The signal may have come while the handle was awaited; as it is sent once, waiting for it
    // then would never end. This wait has no time limit, since the dialog stays open as long as
    // the user likes.
    if (!response->arrived)
        co_await qCoro(response.get(), &PortalResponse::received);
    m_bus.disconnect(kPortalService, path, u"org.freedesktop.portal.Request"_s, u"Response"_s, response.get(),
        SLOT(onResponse(uint, QVariantMap)));

    // From here on the portal counts as having answered, even if no path follows.
    Answer answer { true, std::nullopt };
    if (response->code != 0) // 1: cancelled by the user, 2: ended another way
        co_return answer;
    const QStringList uris = response->results.value(u"uris"_s).toStringList();
    if (uris.size() == 1) {
        const QUrl url(uris.first());
        if (url.isLocalFile())
            answer.path = url.toLocalFile();
    }
    co_return answer;
}

#include "portal_file_chooser.moc"
