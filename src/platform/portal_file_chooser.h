#pragma once

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <optional>

// The desktop portal's open-file dialog (org.freedesktop.portal.FileChooser), spoken over the
// session bus: the dialog of the user's desktop, in its look, whatever toolkit drew this window.
class PortalFileChooser
{
public:
    explicit PortalFileChooser(QDBusConnection bus);

    // Whether a portal is running on the bus or can be started by it.
    [[nodiscard]] bool available() const;

    struct Answer
    {
        bool answered = false; // false: the portal failed, ask another way
        std::optional<QString> path; // the local file picked; none when the user cancelled
    };
    // One file whose name ends in "." + one of the extensions (the first names the kind), with the
    // given title, over `parentWindow` (the portal's window identifier, "x11:<id>", or empty).
    QCoro::Task<Answer> openFile(QString title, QStringList extensions, QString parentWindow);

private:
    QDBusConnection m_bus;
};
