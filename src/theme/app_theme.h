#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <cstddef>

class QQmlEngine;
class QJSEngine;
class QVariantAnimation;

// Every colour role: name, light value, dark value. A value is 0xRRGGBB, a QColor, or a role listed
// above it. First the roles of the Material 3 scheme of seed #6C63FF (tonal spot, default contrast)
// that the views or the app's own roles use, with the app's own dark surface and highest surface
// container; then the app's own roles (the light ones are the toolkit's defaults for a Material 3
// light scheme); then the fixed colours of particular views, the same in both themes: glyphs and
// text on strong fills, the statistics and settings tiles, the link kinds' tiles and the colour
// picker's thumbs.
#define NOOKMARK_THEME_COLOURS(X)                                                                                      \
    X(surface, 0xFCF8FF, 0x1A1D27)                                                                                     \
    X(surfaceContainerLow, 0xF6F2FA, 0x1C1B21)                                                                         \
    X(surfaceContainer, 0xF0ECF4, 0x201F25)                                                                            \
    X(surfaceContainerHigh, 0xEAE7EF, 0x2A292F)                                                                        \
    X(surfaceContainerHighest, 0xE5E1E9, 0x22263A)                                                                     \
    X(onSurface, 0x1C1B21, 0xE5E1E9)                                                                                   \
    X(onSurfaceVariant, 0x47464F, 0xC8C5D0)                                                                            \
    X(outline, 0x787680, 0x928F9A)                                                                                     \
    X(outlineVariant, 0xC8C5D0, 0x47464F)                                                                              \
    X(inverseSurface, 0x313036, 0xE5E1E9)                                                                              \
    X(inverseOnSurface, 0xF3EFF7, 0x313036)                                                                            \
    X(scrim, 0x000000, 0x000000)                                                                                       \
    X(primary, 0x5A5891, 0xC4C0FF)                                                                                     \
    X(secondaryContainer, 0xE3E0F9, 0x464559)                                                                          \
    X(onSecondaryContainer, 0x464559, 0xE3E0F9)                                                                        \
    X(error, 0xBA1A1A, 0xFFB4AB)                                                                                       \
    X(accent, 0x6C63FF, 0x6C63FF)                                                                                      \
    X(onAccent, 0xFFFFFF, 0xFFFFFF)                                                                                    \
    X(destructive, 0xEF5350, 0xEF5350)                                                                                 \
    X(favourite, 0xFFCA28, 0xFFCA28)                                                                                   \
    X(textPrimary, onSurface, onSurface)                                                                               \
    X(textMuted, onSurfaceVariant, onSurfaceVariant)                                                                   \
    X(scaffold, surface, 0x0F1117)                                                                                     \
    X(appBar, surface, 0x1A1D27)                                                                                       \
    X(appBarForeground, onSurface, onSurface)                                                                          \
    X(cardBackground, surfaceContainerLow, 0x1A1D27)                                                                   \
    X(cardBorder, 0xEEEEEE, 0x333856)                                                                                  \
    X(inputFill, surfaceContainerHighest, 0x22263A)                                                                    \
    X(inputBorder, outline, 0x333856)                                                                                  \
    X(inputFocusBorder, primary, 0x6C63FF)                                                                             \
    X(chipBackground, surfaceContainerLow, 0x22263A)                                                                   \
    X(divider, outlineVariant, 0x333856)                                                                               \
    X(navigationBarBackground, surfaceContainer, 0x1A1D27)                                                             \
    X(navigationIndicator, secondaryContainer, withAlpha(QColor(0x6C63FF), 0.2))                                       \
    X(onColorFill, 0xFFFFFF, 0xFFFFFF)                                                                                 \
    X(transparent, QColor(Qt::transparent), QColor(Qt::transparent))                                                   \
    X(destructiveLight, 0xE57373, 0xE57373)                                                                            \
    X(statCategoriesTint, 0x2DD4A0, 0x2DD4A0)                                                                          \
    X(statYouTubeTint, 0xFF4444, 0xFF4444)                                                                             \
    X(exportTint, 0x2DD4A0, 0x2DD4A0)                                                                                  \
    X(importTint, 0x60A5FA, 0x60A5FA)                                                                                  \
    X(templateTint, 0x9CA3AF, 0x9CA3AF)                                                                                \
    X(databaseTint, 0x4285F4, 0x4285F4)                                                                                \
    X(activeChip, 0x2DD4A0, 0x2DD4A0)                                                                                  \
    X(sourceYouTube, 0xFF0000, 0xFF0000)                                                                               \
    X(sourceMaps, 0x34A853, 0x34A853)                                                                                  \
    X(sourceWikipedia, 0x54A3FF, 0x54A3FF)                                                                             \
    X(sourceNews, 0x1A73E8, 0x1A73E8)                                                                                  \
    X(sourceGoogle, 0x4285F4, 0x4285F4)                                                                                \
    X(sourceImage, 0xEA4335, 0xEA4335)                                                                                 \
    X(sourceWeb, 0x546E7A, 0x546E7A)                                                                                   \
    X(pickerThumbRing, 0xFFFFFF, 0xFFFFFF)                                                                             \
    X(pickerThumbEdge, QColor::fromRgba(0x66000000), QColor::fromRgba(0x66000000))

// Sizes in pixels, the same in both themes: name and value.
#define NOOKMARK_THEME_METRICS(X)                                                                                      \
    X(cardRadius, 12)                                                                                                  \
    X(cardBorderWidth, 1)                                                                                              \
    X(appBarHeight, 64)                                                                                                \
    X(inputRadius, 10)                                                                                                 \
    X(inputPaddingHorizontal, 14)                                                                                      \
    X(inputPaddingVertical, 12)                                                                                        \
    X(inputBorderWidth, 1)                                                                                             \
    X(chipRadius, 6)                                                                                                   \
    X(dialogRadius, 28)                                                                                                \
    X(navigationBarHeight, 80)

// The styles of the Material 3 type scale that the views use, in Inter: name, pixel size, the
// nearest Inter weight, letter spacing.
#define NOOKMARK_THEME_TEXT_STYLES(X)                                                                                  \
    X(headlineSmall, 24, Normal, 0)                                                                                    \
    X(titleLarge, 22, Normal, 0)                                                                                       \
    X(titleMedium, 16, Medium, 0.15)                                                                                   \
    X(titleSmall, 14, Medium, 0.1)                                                                                     \
    X(bodyLarge, 16, Normal, 0.5)                                                                                      \
    X(bodyMedium, 14, Normal, 0.25)                                                                                    \
    X(bodySmall, 12, Normal, 0.4)                                                                                      \
    X(labelLarge, 14, Medium, 0.1)                                                                                     \
    X(labelMedium, 12, Medium, 0.5)                                                                                    \
    X(labelSmall, 11, Medium, 0.5)

#define NOOKMARK_THEME_COLOUR_PROPERTY(name, light, dark) Q_PROPERTY(QColor name READ name NOTIFY valuesChanged)
#define NOOKMARK_THEME_COLOUR_GETTER(name, light, dark)                                                                \
    [[nodiscard]] QColor name() const                                                                                  \
    {                                                                                                                  \
        return m_shown[std::size_t(Colour::name)];                                                                     \
    }
#define NOOKMARK_THEME_COLOUR_ENUM(name, light, dark) name,
#define NOOKMARK_THEME_METRIC_PROPERTY(name, value) Q_PROPERTY(int name READ name CONSTANT)
#define NOOKMARK_THEME_METRIC_GETTER(name, value)                                                                      \
    [[nodiscard]] static constexpr int name()                                                                          \
    {                                                                                                                  \
        return value;                                                                                                  \
    }
#define NOOKMARK_THEME_TEXT_STYLE_PROPERTY(name, size, weight, spacing) Q_PROPERTY(QFont name READ name CONSTANT)
#define NOOKMARK_THEME_TEXT_STYLE_GETTER(name, size, weight, spacing) [[nodiscard]] static QFont name();

// The active look of the app, as the QML singleton `Theme`: every colour role, the sizes and the text
// styles above, one typed property each, so a mistyped role is a lint and compile error in QML. E.g.
//   Rectangle { color: Theme.cardBackground; radius: Theme.cardRadius; border.color: Theme.cardBorder }
//   Text { font: Theme.bodyMedium; color: Theme.onSurface }
// Setting `dark` (bound to AppState.isDarkMode by the root view) fades every colour to the other
// theme over `animationDuration` ms; each step of the fade is one `valuesChanged`.
class AppTheme : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)
    Q_PROPERTY(int animationDuration READ animationDuration CONSTANT)
    Q_PROPERTY(bool isDark READ dark NOTIFY valuesChanged)
    Q_PROPERTY(qreal inputFocusBorderWidth READ inputFocusBorderWidth NOTIFY valuesChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT)
    Q_PROPERTY(QString monospaceFamily READ monospaceFamily CONSTANT)
    NOOKMARK_THEME_COLOURS(NOOKMARK_THEME_COLOUR_PROPERTY)
    NOOKMARK_THEME_METRICS(NOOKMARK_THEME_METRIC_PROPERTY)
    NOOKMARK_THEME_TEXT_STYLES(NOOKMARK_THEME_TEXT_STYLE_PROPERTY)

public:
    enum class Colour : std::size_t { NOOKMARK_THEME_COLOURS(NOOKMARK_THEME_COLOUR_ENUM) Count };
    using Colours = std::array<QColor, std::size_t(Colour::Count)>;

    static AppTheme *instance();
    static AppTheme *create(QQmlEngine *, QJSEngine *);

    // Every colour role of one theme, in the order of the table.
    [[nodiscard]] static Colours colours(bool dark);
    // The theme as a palette for the few toolkit widgets the app shows (the fallback file dialog).
    [[nodiscard]] static QPalette widgetPalette(bool dark);
    // Every role of one theme by its QML name, as the singleton shows it once a fade has ended.
    [[nodiscard]] static QVariantMap lightTheme();
    [[nodiscard]] static QVariantMap darkTheme();

    [[nodiscard]] bool dark() const { return m_dark; }
    void setDark(bool dark);
    [[nodiscard]] bool animating() const;
    [[nodiscard]] static constexpr int animationDuration() { return 200; }
    [[nodiscard]] qreal inputFocusBorderWidth() const { return m_dark ? 1.5 : 2; }
    [[nodiscard]] static QString fontFamily();
    [[nodiscard]] static QString iconFontFamily();
    [[nodiscard]] static QString monospaceFamily();

    NOOKMARK_THEME_COLOURS(NOOKMARK_THEME_COLOUR_GETTER)
    NOOKMARK_THEME_METRICS(NOOKMARK_THEME_METRIC_GETTER)
    NOOKMARK_THEME_TEXT_STYLES(NOOKMARK_THEME_TEXT_STYLE_GETTER)

    // Colour `color` with its alpha set to `opacity` (0..1): the "at N %" of the design.
    Q_INVOKABLE [[nodiscard]] static QColor withAlpha(const QColor &color, qreal opacity);
    // A text style at another weight: `font: Theme.withWeight(Theme.bodyMedium, Font.DemiBold)`.
    // (QML refuses `font: Theme.bodyMedium` together with `font.weight: …` on one item.)
    Q_INVOKABLE [[nodiscard]] static QFont withWeight(const QFont &font, int weight);
    // A text style with the font's shaping (kerning, ligatures) only where the text needs it
    // (DisplayText::needsShaping): for the texts that a list lays out many of at once.
    Q_INVOKABLE [[nodiscard]] static QFont withShaping(const QFont &font, bool shaping);

Q_SIGNALS:
    void darkChanged();
    void animatingChanged();
    void valuesChanged();

private:
    AppTheme();
    [[nodiscard]] static QVariantMap theme(bool dark);
    void applyStep(qreal progress);

    bool m_dark = true;
    Colours m_shown;
    Colours m_from;
    Colours m_to;
    QVariantAnimation *m_animation;
};
