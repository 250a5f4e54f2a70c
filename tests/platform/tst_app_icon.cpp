#include "platform/app_icon.h"

#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// The window's icon when the desktop's icon theme has none of ours: the built-in drawing.
class TestAppIcon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtInCopyWhenTheThemeHasNone()
    {
        QTemporaryDir emptyThemes;
        QVERIFY(emptyThemes.isValid());
        QIcon::setThemeSearchPaths({ emptyThemes.path() });
        const QIcon icon = appIcon();
        QVERIFY(!icon.isNull());
        const QImage image = icon.pixmap(64, 64).toImage();
        QCOMPARE(image.size(), QSize(64, 64));
        // Drawn, not an empty square.
        QVERIFY(qAlpha(image.pixel(32, 32)) > 0);
    }
};

QTEST_MAIN(TestAppIcon)
#include "tst_app_icon.moc"
