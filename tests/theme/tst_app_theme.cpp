/*
 * Checks the theme's values against two sources: a reference scheme read from a JSON file, and a
 * table of the app's own colours written out here. The table serves twice, as the expected values
 * of one test and as the list of names another test skips, so a colour role belongs to one source
 * or the other. Further tests cover fonts, the fade of the shared theme object between dark and
 * light, and the contrast of the palette given to widgets.
 */
#include "theme/app_theme.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// The contrast ratio of two colours as accessibility guidelines define it (1 to 21).
double contrastRatio(const QColor &a, const QColor &b)
{
    // Relative luminance, 0 for black to 1 for white: each channel is first turned from its sRGB
    // encoding into linear light, then weighted by how bright the eye finds it. The weights add up
    // to 1.
    const auto luminance = [](const QColor &colour) {
        const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    const double first = luminance(a);
    const double second = luminance(b);
    // Taking the larger value first makes the order of the arguments irrelevant. White against
    // black gives (1 + 0.05) / (0 + 0.05) = 21, and equal colours give 1.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

} // namespace

// Slots with a _data partner run once per row of it. The shared AppTheme object is switched only
// in darkChangeIsAnimated, which expects it dark and leaves it dark.
class TestAppTheme : public QObject
{
    Q_OBJECT

private:
    // The path is a macro set by the build. A file that cannot be opened aborts the whole run,
    // while one that does not parse yields an empty object, which the caller's size check catches.
    static QJsonObject referenceScheme()
    {
        QFile file(QStringLiteral(NOOKMARK_REFERENCE_SCHEME));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("reference scheme missing");
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // The app's own colour roles, which the Material 3 scheme does not have: name, light, dark.
    static QList<std::tuple<QString, QColor, QColor>> appColours()
    {
        // QColor built from one number ignores alpha and is opaque, so translucent entries below
        // use other forms: alpha 51 of 255 is 20% for navigationIndicator, and 0x66 (102 of 255)
        // is 40% for pickerThumbEdge.
        const QColor onSurfaceLight(0x1C1B21);
        const QColor onSurfaceDark(0xE5E1E9);
        return {
            { u"accent"_s, QColor(0x6C63FF), QColor(0x6C63FF) },
            { u"onAccent"_s, QColor(0xFFFFFF), QColor(0xFFFFFF) },
            { u"destructive"_s, QColor(0xEF5350), QColor(0xEF5350) },
            { u"favourite"_s, QColor(0xFFCA28), QColor(0xFFCA28) },
            { u"textPrimary"_s, onSurfaceLight, onSurfaceDark },
            { u"textMuted"_s, QColor(0x47464F), QColor(0xC8C5D0) },
            { u"scaffold"_s, QColor(0xFCF8FF), QColor(0x0F1117) },
            { u"appBar"_s, QColor(0xFCF8FF), QColor(0x1A1D27) },
            { u"appBarForeground"_s, onSurfaceLight, onSurfaceDark },
            { u"cardBackground"_s, QColor(0xF6F2FA), QColor(0x1A1D27) },
            { u"cardBorder"_s, QColor(0xEEEEEE), QColor(0x333856) },
            { u"inputFill"_s, QColor(0xE5E1E9), QColor(0x22263A) },
            { u"inputBorder"_s, QColor(0x787680), QColor(0x333856) },
            { u"inputFocusBorder"_s, QColor(0x5A5891), QColor(0x6C63FF) },
            { u"chipBackground"_s, QColor(0xF6F2FA), QColor(0x22263A) },
            { u"divider"_s, QColor(0xC8C5D0), QColor(0x333856) },
            { u"navigationBarBackground"_s, QColor(0xF0ECF4), QColor(0x1A1D27) },
            { u"navigationIndicator"_s, QColor(0xE3E0F9), QColor(0x6C, 0x63, 0xFF, 51) },
            // Fixed colours of particular views, the same in both themes.
            { u"onColorFill"_s, QColor(0xFFFFFF), QColor(0xFFFFFF) },
            { u"transparent"_s, QColor(Qt::transparent), QColor(Qt::transparent) },
            { u"destructiveLight"_s, QColor(0xE57373), QColor(0xE57373) },
            { u"statCategoriesTint"_s, QColor(0x2DD4A0), QColor(0x2DD4A0) },
            { u"statYouTubeTint"_s, QColor(0xFF4444), QColor(0xFF4444) },
            { u"exportTint"_s, QColor(0x2DD4A0), QColor(0x2DD4A0) },
            { u"importTint"_s, QColor(0x60A5FA), QColor(0x60A5FA) },
            { u"templateTint"_s, QColor(0x9CA3AF), QColor(0x9CA3AF) },
            { u"databaseTint"_s, QColor(0x4285F4), QColor(0x4285F4) },
            { u"activeChip"_s, QColor(0x2DD4A0), QColor(0x2DD4A0) },
            { u"sourceYouTube"_s, QColor(0xFF0000), QColor(0xFF0000) },
            { u"sourceMaps"_s, QColor(0x34A853), QColor(0x34A853) },
            { u"sourceWikipedia"_s, QColor(0x54A3FF), QColor(0x54A3FF) },
            { u"sourceNews"_s, QColor(0x1A73E8), QColor(0x1A73E8) },
            { u"sourceGoogle"_s, QColor(0x4285F4), QColor(0x4285F4) },
            { u"sourceImage"_s, QColor(0xEA4335), QColor(0xEA4335) },
            { u"sourceWeb"_s, QColor(0x546E7A), QColor(0x546E7A) },
            { u"pickerThumbRing"_s, QColor(0xFFFFFF), QColor(0xFFFFFF) },
            { u"pickerThumbEdge"_s, QColor::fromRgba(0x66000000), QColor::fromRgba(0x66000000) },
        };
    }

private Q_SLOTS:
    void schemeRolesMatchTheReference_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addRow("light") << false;
        QTest::addRow("dark") << true;
    }
    // Every colour role is either a role of the reference scheme, with its value, or one of the
    // app's own roles (checked in appValues).
    void schemeRolesMatchTheReference()
    {
        QFETCH(bool, dark);
        const QJsonObject roles = referenceScheme().value(dark ? u"dark"_s : u"light"_s).toObject();
        // A missing section reads as an empty object; stopping here shows that the reference is at
        // fault, not the first role looked up.
        QVERIFY(roles.size() > 40);
        const QVariantMap theme = dark ? AppTheme::darkTheme() : AppTheme::lightTheme();
        // The dark theme departs from the reference in these two roles on purpose of its own
        // values; the light theme has no exceptions.
        const QHash<QString, QString> overrides = dark
            ? QHash<QString, QString> { { u"surface"_s, u"#1a1d27"_s }, { u"surfaceContainerHighest"_s, u"#22263a"_s } }
            : QHash<QString, QString> {};
        QStringList appRoles;
        for (const auto &[name, light, darkValue] : appColours())
            appRoles.append(name);
        int schemeRoles = 0;
        for (const auto &[name, value] : theme.asKeyValueRange()) {
            // The theme map also holds fonts, sizes and a font family name, which have no
            // counterpart in the scheme.
            if (value.metaType() != QMetaType::fromType<QColor>())
                continue;
            if (appRoles.contains(name))
                continue;
            QVERIFY2(roles.contains(name), qPrintable(name + u" is neither a scheme role nor one of the app's"_s));
            // The override wins when there is one: dark "surface" is expected as #1a1d27 whatever
            // the reference holds, and other roles fall back to the reference.
            const QString expected = overrides.value(name, roles.value(name).toString().toLower());
            // Compared with alpha included, so #1a1d27 becomes #ff1a1d27 and a translucent theme
            // colour would fail.
            QCOMPARE(value.value<QColor>().name(QColor::HexArgb), QColor(expected).name(QColor::HexArgb));
            ++schemeRoles;
        }
        // Without this count the test would pass even if the loop had skipped every entry.
        QVERIFY(schemeRoles > 10);
    }

    void appValues_data()
    {
        // The values travel as QVariant because the rows mix colours with whole and fractional
        // numbers.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("light");
        QTest::addColumn<QVariant>("dark");
        // Each row bears the name of its role, so a failure report says which colour is off.
        for (const auto &[name, light, dark] : appColours())
            QTest::addRow("%s", qPrintable(name)) << name << QVariant(light) << QVariant(dark);
        QTest::addRow("input focus width") << u"inputFocusBorderWidth"_s << QVariant(2) << QVariant(1.5);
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
        // A role missing from the map gives an invalid variant, which differs from any expected
        // value here, so absence fails as well.
        QCOMPARE(AppTheme::lightTheme().value(name), light);
        QCOMPARE(AppTheme::darkTheme().value(name), dark);
    }

    void textStylesUseInterAtTheirWeights()
    {
        const QVariantMap theme = AppTheme::lightTheme();
        const QFont title = theme.value(u"titleMedium"_s).value<QFont>();
        // The whole family list is compared, so an added fallback family would fail too.
        QCOMPARE(title.families(), QStringList { u"Inter"_s });
        // pixelSize() is -1 for a font sized in points, so this also pins the unit.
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
        // Holds only while no earlier slot has switched the shared object.
        QVERIFY(theme->dark());
        QCOMPARE(theme->scaffold(), QColor(0x0F1117));
        QCOMPARE(AppTheme::animationDuration(), 200);

        // Set up before the switch, so that the first step is counted as well.
        QSignalSpy steps(theme, &AppTheme::valuesChanged);
        theme->setDark(false);
        QVERIFY(theme->animating());
        // The flag flips at once while the colours lag behind it: the scaffold must not have
        // reached its light value yet.
        QCOMPARE(theme->property("isDark").toBool(), false);
        QVERIFY(theme->scaffold() != QColor(0xFCF8FF));
        // Waits with the event loop running, which the animation needs; 2000 ms is ten times the
        // fade, leaving room for slow machines.
        QTRY_VERIFY_WITH_TIMEOUT(!theme->animating(), 2000);
        // More than two notifications show a gradual fade rather than one jump to the end.
        QVERIFY(steps.size() > 2);
        QCOMPARE(theme->scaffold(), QColor(0xFCF8FF));
        // A scheme role must arrive together with the app's own scaffold role.
        QCOMPARE(theme->surface(), QColor(0xFCF8FF));

        theme->setDark(true);
        QVERIFY(theme->animating());
        // The properties hold blended colours during the fade, so the comparison with the dark
        // table has to wait for its end.
        QTRY_VERIFY_WITH_TIMEOUT(!theme->animating(), 2000);
        // Every role of the table is a property of the singleton with that value.
        for (const auto &[key, value] : AppTheme::darkTheme().asKeyValueRange())
            QCOMPARE(theme->property(key.toLatin1().constData()), value);
    }

    // A toolkit dialog shown over the app has the app's colours: dark over the dark theme.
    void widgetPaletteFollowsTheTheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addRow("dark") << true;
        QTest::addRow("light") << false;
    }
    void widgetPaletteFollowsTheTheme()
    {
        QFETCH(bool, dark);
        const QPalette palette = AppTheme::widgetPalette(dark);
        // The window colour is the scaffold colour of the same theme.
        QCOMPARE(palette.color(QPalette::Window), dark ? QColor(0x0F1117) : QColor(0xFCF8FF));
        for (const QPalette::ColorRole background : { QPalette::Window, QPalette::Base, QPalette::Button }) {
            // Lightness runs from 0 to 255 and 128 splits it in half: #0F1117 comes out near 19
            // and #FCF8FF near 251, both far from the limit.
            const bool darkBackground = palette.color(background).lightness() < 128;
            QCOMPARE(darkBackground, dark);
        }
        // Text reads on its background (3:1, the brand accent under white as on the app's buttons).
        for (const auto &[text, background] : { std::pair { QPalette::WindowText, QPalette::Window },
                 std::pair { QPalette::Text, QPalette::Base }, std::pair { QPalette::ButtonText, QPalette::Button },
                 std::pair { QPalette::HighlightedText, QPalette::Highlight } }) {
            // White on the accent #6C63FF, for example, has luminances of 1 and about 0.193, so
            // the ratio is 1.05 / 0.243, about 4.3, and passes.
            const double ratio = contrastRatio(palette.color(text), palette.color(background));
            QVERIFY2(ratio >= 3.0,
                qPrintable(
                    u"%1 on %2: %3"_s.arg(palette.color(text).name(), palette.color(background).name()).arg(ratio)));
        }
    }
};

// Supplies main() with an application object, which fonts, palettes and the animation's event loop
// rely on. The moc include after it is needed because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
