#include "fake_platform.h"
#include "platform/desktop_documents_directory.h"
#include "platform/desktop_share_sheet.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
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
