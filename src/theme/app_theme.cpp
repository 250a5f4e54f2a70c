#include "theme/app_theme.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace {

struct Role
{
    const char16_t *name;
    QRgb light;
    QRgb dark;
};

// Material 3 scheme of seed #6C63FF (tonal spot, default contrast), light and dark.
// Dark surface and highest surface container are the app's own.
constexpr Role schemeRoles[] = {
    {u"primaryPaletteKeyColor", 0x7371AC, 0x7371AC},
    {u"secondaryPaletteKeyColor", 0x77758B, 0x77758B},
    {u"tertiaryPaletteKeyColor", 0x956B81, 0x956B81},
    {u"neutralPaletteKeyColor", 0x78767D, 0x78767D},
    {u"neutralVariantPaletteKeyColor", 0x787680, 0x787680},
    {u"errorPaletteKeyColor", 0xDE3730, 0xDE3730},
    {u"background", 0xFCF8FF, 0x131318},
    {u"onBackground", 0x1C1B21, 0xE5E1E9},
    {u"surface", 0xFCF8FF, 0x1A1D27},
    {u"surfaceDim", 0xDCD8E0, 0x131318},
    {u"surfaceBright", 0xFCF8FF, 0x39383F},
    {u"surfaceContainerLowest", 0xFFFFFF, 0x0E0E13},
    {u"surfaceContainerLow", 0xF6F2FA, 0x1C1B21},
    {u"surfaceContainer", 0xF0ECF4, 0x201F25},
    {u"surfaceContainerHigh", 0xEAE7EF, 0x2A292F},
    {u"surfaceContainerHighest", 0xE5E1E9, 0x22263A},
    {u"onSurface", 0x1C1B21, 0xE5E1E9},
    {u"surfaceVariant", 0xE4E1EC, 0x47464F},
    {u"onSurfaceVariant", 0x47464F, 0xC8C5D0},
    {u"outline", 0x787680, 0x928F9A},
    {u"outlineVariant", 0xC8C5D0, 0x47464F},
    {u"inverseSurface", 0x313036, 0xE5E1E9},
    {u"inverseOnSurface", 0xF3EFF7, 0x313036},
    {u"shadow", 0x000000, 0x000000},
    {u"scrim", 0x000000, 0x000000},
    {u"surfaceTint", 0x5A5891, 0xC4C0FF},
    {u"primary", 0x5A5891, 0xC4C0FF},
    {u"onPrimary", 0xFFFFFF, 0x2C2960},
    {u"primaryContainer", 0xE3DFFF, 0x434078},
    {u"onPrimaryContainer", 0x434078, 0xE3DFFF},
    {u"inversePrimary", 0xC4C0FF, 0x5A5891},
    {u"primaryFixed", 0xE3DFFF, 0xE3DFFF},
    {u"primaryFixedDim", 0xC4C0FF, 0xC4C0FF},
    {u"onPrimaryFixed", 0x16134A, 0x16134A},
    {u"onPrimaryFixedVariant", 0x434078, 0x434078},
    {u"secondary", 0x5E5C71, 0xC7C4DD},
    {u"onSecondary", 0xFFFFFF, 0x2F2E42},
    {u"secondaryContainer", 0xE3E0F9, 0x464559},
    {u"onSecondaryContainer", 0x464559, 0xE3E0F9},
    {u"secondaryFixed", 0xE3E0F9, 0xE3E0F9},
    {u"secondaryFixedDim", 0xC7C4DD, 0xC7C4DD},
    {u"onSecondaryFixed", 0x1A1A2C, 0x1A1A2C},
    {u"onSecondaryFixedVariant", 0x464559, 0x464559},
    {u"tertiary", 0x7A5368, 0xEAB9D1},
    {u"onTertiary", 0xFFFFFF, 0x472639},
    {u"tertiaryContainer", 0xFFD8EA, 0x603B4F},
    {u"onTertiaryContainer", 0x603B4F, 0xFFD8EA},
    {u"tertiaryFixed", 0xFFD8EA, 0xFFD8EA},
    {u"tertiaryFixedDim", 0xEAB9D1, 0xEAB9D1},
    {u"onTertiaryFixed", 0x2F1123, 0x2F1123},
    {u"onTertiaryFixedVariant", 0x603B4F, 0x603B4F},
    {u"error", 0xBA1A1A, 0xFFB4AB},
    {u"onError", 0xFFFFFF, 0x690005},
    {u"errorContainer", 0xFFDAD6, 0x93000A},
    {u"onErrorContainer", 0x93000A, 0xFFDAD6},
};

QFont textStyle(int pixelSize, QFont::Weight weight, qreal letterSpacing)
{
    QFont font;
    // "Inter" is both the family and its fallback; without it the system font is used.
    font.setFamilies({u"Inter"_s});
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

// The Material 3 type scale, each style at its size with the nearest Inter weight.
void addTextStyles(QVariantMap &theme)
{
    theme[u"displayLarge"_s] = textStyle(57, QFont::Normal, -0.25);
    theme[u"displayMedium"_s] = textStyle(45, QFont::Normal, 0);
    theme[u"displaySmall"_s] = textStyle(36, QFont::Normal, 0);
    theme[u"headlineLarge"_s] = textStyle(32, QFont::Normal, 0);
    theme[u"headlineMedium"_s] = textStyle(28, QFont::Normal, 0);
    theme[u"headlineSmall"_s] = textStyle(24, QFont::Normal, 0);
    theme[u"titleLarge"_s] = textStyle(22, QFont::Normal, 0);
    theme[u"titleMedium"_s] = textStyle(16, QFont::Medium, 0.15);
    theme[u"titleSmall"_s] = textStyle(14, QFont::Medium, 0.1);
    theme[u"bodyLarge"_s] = textStyle(16, QFont::Normal, 0.5);
    theme[u"bodyMedium"_s] = textStyle(14, QFont::Normal, 0.25);
    theme[u"bodySmall"_s] = textStyle(12, QFont::Normal, 0.4);
    theme[u"labelLarge"_s] = textStyle(14, QFont::Medium, 0.1);
    theme[u"labelMedium"_s] = textStyle(12, QFont::Medium, 0.5);
    theme[u"labelSmall"_s] = textStyle(11, QFont::Medium, 0.5);
}

// Values that are the same in both themes.
void addSharedValues(QVariantMap &theme)
{
    theme[u"fontFamily"_s] = u"Inter"_s;
    theme[u"iconFontFamily"_s] = u"Material Icons"_s;
    theme[u"monospaceFamily"_s] = u"monospace"_s;
    theme[u"accent"_s] = QColor(0x6C63FF);
    theme[u"onAccent"_s] = QColor(Qt::white);
    theme[u"destructive"_s] = QColor(0xEF5350);
    theme[u"favourite"_s] = QColor(0xFFCA28);
    theme[u"cardRadius"_s] = 12;
    theme[u"cardBorderWidth"_s] = 1;
    theme[u"cardElevation"_s] = 0;
    theme[u"appBarElevation"_s] = 0;
    theme[u"appBarScrolledElevation"_s] = 1;
    theme[u"appBarHeight"_s] = 64;
    theme[u"inputRadius"_s] = 10;
    theme[u"inputPaddingHorizontal"_s] = 14;
    theme[u"inputPaddingVertical"_s] = 12;
    theme[u"inputBorderWidth"_s] = 1;
    theme[u"chipRadius"_s] = 6;
    theme[u"dialogRadius"_s] = 28;
    theme[u"navigationBarHeight"_s] = 80;
    addTextStyles(theme);
}

QVariantMap makeTheme(bool dark)
{
    QVariantMap theme;
    for (const Role &role : schemeRoles)
        theme[QString::fromUtf16(role.name)] = QColor(dark ? role.dark : role.light);
    addSharedValues(theme);
    const auto c = [&theme](const char16_t *name) { return theme.value(QString::fromUtf16(name)); };
    theme[u"isDark"_s] = dark;
    theme[u"textPrimary"_s] = c(u"onSurface");
    theme[u"textMuted"_s] = c(u"onSurfaceVariant");
    if (dark) {
        theme[u"scaffold"_s] = QColor(0x0F1117);
        theme[u"appBar"_s] = QColor(0x1A1D27);
        theme[u"cardBackground"_s] = QColor(0x1A1D27);
        theme[u"cardBorder"_s] = QColor(0x333856);
        theme[u"inputFill"_s] = QColor(0x22263A);
        theme[u"inputBorder"_s] = QColor(0x333856);
        theme[u"inputFocusBorder"_s] = QColor(0x6C63FF);
        theme[u"inputFocusBorderWidth"_s] = 1.5;
        theme[u"chipBackground"_s] = QColor(0x22263A);
        theme[u"divider"_s] = QColor(0x333856);
        theme[u"drawerBackground"_s] = QColor(0x1A1D27);
        theme[u"bottomNavigationBackground"_s] = QColor(0x1A1D27);
        theme[u"navigationBarBackground"_s] = QColor(0x1A1D27);
        theme[u"navigationIndicator"_s] = AppTheme::withAlpha(QColor(0x6C63FF), 0.2);
    } else {
        // The toolkit's defaults for a Material 3 light scheme.
        theme[u"scaffold"_s] = c(u"surface");
        theme[u"appBar"_s] = c(u"surface");
        theme[u"cardBackground"_s] = c(u"surfaceContainerLow");
        theme[u"cardBorder"_s] = QColor(0xEEEEEE);
        theme[u"inputFill"_s] = c(u"surfaceContainerHighest");
        theme[u"inputBorder"_s] = c(u"outline");
        theme[u"inputFocusBorder"_s] = c(u"primary");
        theme[u"inputFocusBorderWidth"_s] = 2;
        theme[u"chipBackground"_s] = c(u"surfaceContainerLow");
        theme[u"divider"_s] = c(u"outlineVariant");
        theme[u"drawerBackground"_s] = c(u"surfaceContainerLow");
        theme[u"bottomNavigationBackground"_s] = c(u"surfaceContainer");
        theme[u"navigationBarBackground"_s] = c(u"surfaceContainer");
        theme[u"navigationIndicator"_s] = c(u"secondaryContainer");
    }
    theme[u"appBarForeground"_s] = c(u"onSurface");
    return theme;
}

QColor mix(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t,
                            from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

} // namespace

AppTheme::AppTheme() : QQmlPropertyMap(this, nullptr), m_animation(new QVariantAnimation(this))
{
    const QVariantMap initial = darkTheme();
    for (auto it = initial.cbegin(); it != initial.cend(); ++it)
        insert(it.key(), it.value());
    m_animation->setDuration(animationDuration());
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyStep(value.toReal()); });
    connect(m_animation, &QVariantAnimation::stateChanged, this, &AppTheme::animatingChanged);
}

AppTheme *AppTheme::instance()
{
    // Lives until the process ends; every QML engine shares it.
    static AppTheme *theme = new AppTheme;
    return theme;
}

AppTheme *AppTheme::create(QQmlEngine *, QJSEngine *)
{
    AppTheme *theme = instance();
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

QVariantMap AppTheme::lightTheme() { return makeTheme(false); }
QVariantMap AppTheme::darkTheme() { return makeTheme(true); }

void AppTheme::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    // Start from what is shown now, so a toggle in mid-fade turns back smoothly.
    m_animation->stop();
    m_from.clear();
    m_to = dark ? darkTheme() : lightTheme();
    for (auto it = m_to.cbegin(); it != m_to.cend(); ++it) {
        if (it.value().metaType().id() == QMetaType::QColor)
            m_from.insert(it.key(), value(it.key()));
        else
            insert(it.key(), it.value());
    }
    Q_EMIT darkChanged();
    m_animation->start();
}

bool AppTheme::animating() const { return m_animation->state() == QAbstractAnimation::Running; }

QColor AppTheme::withAlpha(const QColor &color, qreal opacity)
{
    QColor result = color;
    result.setAlphaF(opacity);
    return result;
}

QFont AppTheme::withWeight(const QFont &font, int weight)
{
    QFont result = font;
    result.setWeight(static_cast<QFont::Weight>(weight));
    return result;
}

QFont AppTheme::withSize(const QFont &font, int pixelSize)
{
    QFont result = font;
    result.setPixelSize(pixelSize);
    return result;
}

void AppTheme::applyStep(qreal progress)
{
    for (auto it = m_from.cbegin(); it != m_from.cend(); ++it) {
        const QColor target = m_to.value(it.key()).value<QColor>();
        insert(it.key(), progress >= 1.0 ? target : mix(it.value().value<QColor>(), target, progress));
    }
}
