/*
 * Decides over the session bus whether this process runs itself or passes its start on to another.
 * claim() exports the object and then asks for the name. Getting it makes this process the first;
 * losing it turns the process into a client that calls Activate on the holder with the tokens from
 * its own environment. In the holder that call arrives at Activate(), which picks one token and
 * emits activated().
 */
#include "platform/single_instance.h"

#include "models/app_identity.h"
#include "models/log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

using namespace Qt::StringLiterals;

namespace {

// Long enough for a busy first instance, short enough that a hung one does not leave the user
// waiting for nothing.
constexpr int kHandOverTimeoutMs = 5000;

} // namespace

SingleInstance::SingleInstance(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

QString SingleInstance::objectPath(const QString &applicationId)
{
    // Dashes become underscores because a D-Bus object path allows only letters, digits and
    // underscores between its slashes: "org.my-app.Main" gives "/org/my_app/Main".
    return u'/' + QString(applicationId).replace(u'.', u'/').replace(u'-', u'_');
}

SingleInstance::Role SingleInstance::claim()
{
    if (!m_bus.isConnected())
        return Role::Alone;
    const QString id = AppIdentity::applicationId();
    const QString path = objectPath(id);
    // The object is there before the name, so whoever finds the name finds the object.
    m_bus.registerObject(path, this, QDBusConnection::ExportScriptableSlots);
    // Without queueing, a name already taken is refused at once rather than granted later.
    const auto registered = m_bus.interface()->registerService(
        id, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (registered.isValid() && registered.value() == QDBusConnectionInterface::ServiceRegistered)
        return Role::First;
    m_bus.unregisterObject(path);

    QDBusMessage call = QDBusMessage::createMethodCall(id, path, u"org.freedesktop.Application"_s, u"Activate"_s);
    call << ownPlatformData();
    // Blocks this thread for at most 5 seconds; a timeout comes back as an error message and so
    // ends in Unanswered.
    const QDBusMessage answer = m_bus.call(call, QDBus::Block, kHandOverTimeoutMs);
    if (answer.type() == QDBusMessage::ReplyMessage)
        return Role::HandedOver;
    qCWarning(lcUi, "Another Nookmark holds %s but did not answer: %s", qUtf8Printable(id),
        qUtf8Printable(answer.errorMessage()));
    return Role::Unanswered;
}

void SingleInstance::Activate(const QVariantMap &platformData)
{
    // The first token wins when both are sent; with neither, activated() still goes out, with an
    // empty token.
    QString token = platformData.value(u"activation-token"_s).toString();
    if (token.isEmpty())
        token = platformData.value(u"desktop-startup-id"_s).toString();
    qCInfo(lcUi, "Raised by another start");
    Q_EMIT activated(token);
}

QVariantMap SingleInstance::ownPlatformData()
{
    QVariantMap data;
    if (const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); !token.isEmpty())
        data.insert(u"activation-token"_s, token);
    if (const QString startupId = qEnvironmentVariable("DESKTOP_STARTUP_ID"); !startupId.isEmpty())
        data.insert(u"desktop-startup-id"_s, startupId);
    return data;
}
