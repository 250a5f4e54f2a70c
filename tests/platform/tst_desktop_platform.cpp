#include "fake_platform.h"
#include "platform/desktop_documents_directory.h"
#include "platform/desktop_file_picker.h"
#include "platform/desktop_share_sheet.h"
#include "platform/portal_file_chooser.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

// Stands in for the desktop's file manager on a private bus.
class FileManagerStub : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> shown;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId)
        shown.append(uris);
    }
};

// Stands in for the desktop portal's file chooser on a private bus: answers OpenFile with its
// request's path, then sends that request's Response.
class FileChooserStub : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

public:
    explicit FileChooserStub(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }
    uint response = 0;
    QStringList uris;
    QStringList titles;
    QStringList optionNames;

public Q_SLOTS:
    QDBusObjectPath OpenFile(const QString &parentWindow, const QString &title, const QVariantMap &options)
    {
        Q_UNUSED(parentWindow)
        titles.append(title);
        optionNames = options.keys();
        QString sender = message().service();
        sender.remove(0, 1).replace(u'.', u'_');
        const QString path = u"/org/freedesktop/portal/desktop/request/"_s + sender + u'/'
            + options.value(u"handle_token"_s).toString();
        QTimer::singleShot(0, this, [this, path] {
            QDBusMessage signal = QDBusMessage::createSignal(path, u"org.freedesktop.portal.Request"_s, u"Response"_s);
            signal << response << QVariantMap { { u"uris"_s, uris } };
            m_bus.send(signal);
        });
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection m_bus;
};

class TestDesktopPlatform : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_file;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.path() + u"/Nookmark_export.csv"_s;
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    void documentsDirectoryIsCreated()
    {
        const QByteArray home = qgetenv("HOME");
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", m_dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + u"/config"_s).toUtf8());
        const std::optional<QString> path = DesktopDocumentsDirectory().path();
        qputenv("HOME", home);
        config.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", config);
        QCOMPARE(path, m_dir.path() + u"/Documents"_s);
        QVERIFY(QFileInfo(*path).isDir());
    }

    // Without a bus the folder of the file is opened instead; its answer is the result.
    void shareFallsBackToOpeningTheFolder()
    {
        FakePlatform platform;
        DesktopShareSheet sheet(QDBusConnection(u"no such bus"_s));
        QVERIFY(QCoro::waitFor(sheet.shareFile(m_file, u"Nookmark Export"_s)));
        QCOMPARE(platform.urlLauncher->opened, QList<QUrl> { QUrl::fromLocalFile(m_dir.path()) });

        platform.urlLauncher->accept = false;
        QVERIFY(!QCoro::waitFor(sheet.shareFile(m_file, u"Nookmark Export"_s)));
        QVERIFY(!QCoro::waitFor(sheet.shareFile(m_dir.path() + u"/missing.csv"_s, u"Nookmark Export"_s)));
        QCOMPARE(platform.urlLauncher->opened.size(), 2);
    }

    void portalPicksTheFile_data()
    {
        QTest::addColumn<uint>("response");
        QTest::addColumn<QStringList>("uris");
        QTest::addColumn<QVariant>("picked"); // invalid: nothing
        QTest::addRow("picked") << 0u << QStringList { u"file:///home/u/My%20links.csv"_s }
                                << QVariant(u"/home/u/My links.csv"_s);
        QTest::addRow("upper-case extension")
            << 0u << QStringList { u"file:///tmp/A.CSV"_s } << QVariant(u"/tmp/A.CSV"_s);
        QTest::addRow("another extension") << 0u << QStringList { u"file:///tmp/a.txt"_s } << QVariant();
        QTest::addRow("not a local file") << 0u << QStringList { u"https://a.example/a.csv"_s } << QVariant();
        QTest::addRow("cancelled") << 1u << QStringList {} << QVariant();
    }
    void portalPicksTheFile()
    {
        QFETCH(uint, response);
        QFETCH(QStringList, uris);
        QFETCH(QVariant, picked);
        if (QStandardPaths::findExecutable(u"dbus-daemon"_s).isEmpty())
            QSKIP("dbus-daemon is not installed");
        QProcess daemon;
        daemon.start(u"dbus-daemon"_s, { u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s });
        QVERIFY(daemon.waitForReadyRead(10000));
        const QString address = QString::fromUtf8(daemon.readLine().trimmed());
        {
            QDBusConnection portalBus = QDBusConnection::connectToBus(address, u"portal"_s);
            QDBusConnection appBus = QDBusConnection::connectToBus(address, u"app"_s);
            QVERIFY(portalBus.isConnected() && appBus.isConnected());
            DesktopFilePicker picker(appBus);
            QVERIFY(!PortalFileChooser(appBus).available());

            FileChooserStub portal(portalBus);
            portal.response = response;
            portal.uris = uris;
            QVERIFY(portalBus.registerObject(
                u"/org/freedesktop/portal/desktop"_s, &portal, QDBusConnection::ExportAllSlots));
            QVERIFY(portalBus.registerService(u"org.freedesktop.portal.Desktop"_s));
            QVERIFY(PortalFileChooser(appBus).available());

            const std::optional<QString> path = QCoro::waitFor(picker.pickFile(u"csv"_s));
            QCOMPARE(path.has_value(), picked.isValid());
            if (path)
                QCOMPARE(*path, picked.toString());
            QCOMPARE(portal.titles, QStringList { u"Open CSV file"_s });
            for (const QString &option : { u"handle_token"_s, u"filters"_s, u"current_filter"_s, u"modal"_s })
                QVERIFY2(portal.optionNames.contains(option), qPrintable(option));
        }
        QDBusConnection::disconnectFromBus(u"portal"_s);
        QDBusConnection::disconnectFromBus(u"app"_s);
        daemon.terminate();
        QVERIFY(daemon.waitForFinished(10000));
    }

    void shareShowsTheFileInTheFileManager()
    {
        if (QStandardPaths::findExecutable(u"dbus-daemon"_s).isEmpty())
            QSKIP("dbus-daemon is not installed");
        QProcess daemon;
        daemon.start(u"dbus-daemon"_s, { u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s });
        QVERIFY(daemon.waitForReadyRead(10000));
        const QString address = QString::fromUtf8(daemon.readLine().trimmed());
        {
            FakePlatform platform;
            QDBusConnection managerBus = QDBusConnection::connectToBus(address, u"file manager"_s);
            QDBusConnection appBus = QDBusConnection::connectToBus(address, u"app"_s);
            QVERIFY(managerBus.isConnected() && appBus.isConnected());
            DesktopShareSheet sheet(appBus);

            // No file manager on the bus yet: the folder is opened.
            QVERIFY(QCoro::waitFor(sheet.shareFile(m_file, u"Nookmark Export"_s)));
            QCOMPARE(platform.urlLauncher->opened.size(), 1);

            FileManagerStub manager;
            QVERIFY(managerBus.registerObject(
                u"/org/freedesktop/FileManager1"_s, &manager, QDBusConnection::ExportAllSlots));
            QVERIFY(managerBus.registerService(u"org.freedesktop.FileManager1"_s));
            QVERIFY(QCoro::waitFor(sheet.shareFile(m_file, u"Nookmark Export"_s)));
            QCOMPARE(manager.shown, QList<QStringList> { { QUrl::fromLocalFile(m_file).toString() } });
            QCOMPARE(platform.urlLauncher->opened.size(), 1);
        }
        QDBusConnection::disconnectFromBus(u"file manager"_s);
        QDBusConnection::disconnectFromBus(u"app"_s);
        daemon.terminate();
        QVERIFY(daemon.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TestDesktopPlatform)
#include "tst_desktop_platform.moc"
