#include "theme/app_theme.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestAppTheme : public QObject
{
    Q_OBJECT

private:
    static QJsonObject referenceScheme()
    {
        QFile file(QStringLiteral(NOOKMARK_REFERENCE_SCHEME));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("reference scheme missing");
        return QJsonDocument::fromJson(file.readAll()).object();
    }

private Q_SLOTS:
    void schemeRolesMatchTheReference_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addRow("light") << false;
        QTest::addRow("dark") << true;
    }
    void schemeRolesMatchTheReference()
    {
        QFETCH(bool, dark);
        const QJsonObject roles = referenceScheme().value(dark ? u"dark"_s : u"light"_s).toObject();
        QVERIFY(roles.size() > 40);
        const QVariantMap theme = dark ? AppTheme::darkTheme() : AppTheme::lightTheme();
        const QHash<QString, QString> overrides = dark
            ? QHash<QString, QString> { { u"surface"_s, u"#1a1d27"_s }, { u"surfaceContainerHighest"_s, u"#22263a"_s } }
            : QHash<QString, QString> {};
        for (auto it = roles.begin(); it != roles.end(); ++it) {
            const QString expected = overrides.value(it.key(), it.value().toString().toLower());
            QVERIFY2(theme.contains(it.key()), qPrintable(it.key()));
            QCOMPARE(
                theme.value(it.key()).value<QColor>().name(QColor::HexArgb), QColor(expected).name(QColor::HexArgb));
        }
    }

    void appValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("light");
        QTest::addColumn<QVariant>("dark");
        const auto c = [](QRgb rgb) { return QVariant(QColor(rgb)); };
        QTest::addRow("scaffold") << u"scaffold"_s << c(0xFCF8FF) << c(0x0F1117);
        QTest::addRow("app bar") << u"appBar"_s << c(0xFCF8FF) << c(0x1A1D27);
        QTest::addRow("card background") << u"cardBackground"_s << c(0xF6F2FA) << c(0x1A1D27);
        QTest::addRow("card border") << u"cardBorder"_s << c(0xEEEEEE) << c(0x333856);
        QTest::addRow("input fill") << u"inputFill"_s << c(0xE5E1E9) << c(0x22263A);
        QTest::addRow("input border") << u"inputBorder"_s << c(0x787680) << c(0x333856);
        QTest::addRow("input focus border") << u"inputFocusBorder"_s << c(0x5A5891) << c(0x6C63FF);
        QTest::addRow("input focus width") << u"inputFocusBorderWidth"_s << QVariant(2) << QVariant(1.5);
        QTest::addRow("chip background") << u"chipBackground"_s << c(0xF6F2FA) << c(0x22263A);
        QTest::addRow("divider") << u"divider"_s << c(0xC8C5D0) << c(0x333856);
        QTest::addRow("drawer") << u"drawerBackground"_s << c(0xF6F2FA) << c(0x1A1D27);
        QTest::addRow("navigation bar") << u"navigationBarBackground"_s << c(0xF0ECF4) << c(0x1A1D27);
        QTest::addRow("navigation indicator")
            << u"navigationIndicator"_s << c(0xE3E0F9) << QVariant(QColor(0x6C, 0x63, 0xFF, 51));
        QTest::addRow("card radius") << u"cardRadius"_s << QVariant(12) << QVariant(12);
        QTest::addRow("input radius") << u"inputRadius"_s << QVariant(10) << QVariant(10);
        QTest::addRow("input padding h") << u"inputPaddingHorizontal"_s << QVariant(14) << QVariant(14);
        QTest::addRow("input padding v") << u"inputPaddingVertical"_s << QVariant(12) << QVariant(12);
        QTest::addRow("chip radius") << u"chipRadius"_s << QVariant(6) << QVariant(6);
    }
    void appValues()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, light);
        QFETCH(QVariant, dark);
        QCOMPARE(AppTheme::lightTheme().value(name), light);
        QCOMPARE(AppTheme::darkTheme().value(name), dark);
    }

    void textStylesUseInterAtTheirWeights()
    {
        const QVariantMap theme = AppTheme::lightTheme();
        const QFont title = theme.value(u"titleMedium"_s).value<QFont>();
        QCOMPARE(title.families(), QStringList { u"Inter"_s });
        QCOMPARE(title.pixelSize(), 16);
        QCOMPARE(title.weight(), QFont::Medium);
        QCOMPARE(theme.value(u"bodyMedium"_s).value<QFont>().weight(), QFont::Normal);
        QCOMPARE(theme.value(u"iconFontFamily"_s).toString(), u"Material Icons"_s);
    }

    // Starts dark; each change fades over 200 ms from what is shown to the other theme, and every
    // step notifies, so bindings to a role follow the fade.
    void darkChangeIsAnimated()
    {
        AppTheme *theme = AppTheme::instance();
        QVERIFY(theme->dark());
        QCOMPARE(theme->scaffold(), QColor(0x0F1117));
        QCOMPARE(AppTheme::animationDuration(), 200);

        QSignalSpy steps(theme, &AppTheme::valuesChanged);
        theme->setDark(false);
        QVERIFY(theme->animating());
        QCOMPARE(theme->property("isDark").toBool(), false);
        QVERIFY(theme->scaffold() != QColor(0xFCF8FF));
        QTRY_VERIFY_WITH_TIMEOUT(!theme->animating(), 2000);
        QVERIFY(steps.size() > 2);
        QCOMPARE(theme->scaffold(), QColor(0xFCF8FF));
        QCOMPARE(theme->surface(), QColor(0xFCF8FF));

        theme->setDark(true);
        QVERIFY(theme->animating());
        QTRY_VERIFY_WITH_TIMEOUT(!theme->animating(), 2000);
        // Every role of the table is a property of the singleton with that value.
        for (const auto &[key, value] : AppTheme::darkTheme().asKeyValueRange())
            QCOMPARE(theme->property(key.toLatin1().constData()), value);
    }
};

QTEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
