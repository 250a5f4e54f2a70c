#pragma once

#include <QColor>
#include <QFont>
#include <QQmlPropertyMap>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QVariantAnimation;

// The active look of the app, as the QML singleton `Theme`: every colour role of the Material 3
// scheme of seed #6C63FF plus the app's own values (scaffold, app bar, cards, inputs, chips,
// dividers, navigation bar), and the text styles in Inter. Views bind to it, e.g.
//   Rectangle { color: Theme.cardBackground; radius: Theme.cardRadius; border.color: Theme.cardBorder }
//   Text { font: Theme.bodyMedium; color: Theme.onSurface }
// Setting `dark` (bound to AppState.isDarkMode by the root view) fades every colour to the other
// theme over `animationDuration` ms. The values are dynamic properties (a property map), so the
// set of roles stays one table in app_theme.cpp.
class AppTheme : public QQmlPropertyMap
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)
    Q_PROPERTY(int animationDuration READ animationDuration CONSTANT)

public:
    static AppTheme *instance();
    static AppTheme *create(QQmlEngine *, QJSEngine *);

    // The two themes: role or value name to value (QColor, number, QFont or text).
    [[nodiscard]] static QVariantMap lightTheme();
    [[nodiscard]] static QVariantMap darkTheme();

    [[nodiscard]] bool dark() const { return m_dark; }
    void setDark(bool dark);
    [[nodiscard]] bool animating() const;
    [[nodiscard]] static constexpr int animationDuration() { return 200; }

    // Colour `color` with its alpha set to `opacity` (0..1): the "at N %" of the design.
    Q_INVOKABLE [[nodiscard]] static QColor withAlpha(const QColor &color, qreal opacity);
    // A text style at another weight: `font: Theme.withWeight(Theme.bodyMedium, Font.DemiBold)`.
    // (QML refuses `font: Theme.bodyMedium` together with `font.weight: …` on one item.)
    Q_INVOKABLE [[nodiscard]] static QFont withWeight(const QFont &font, int weight);
    // A text style at another pixel size: `font: Theme.withSize(Theme.titleMedium, 22)`.
    Q_INVOKABLE [[nodiscard]] static QFont withSize(const QFont &font, int pixelSize);

Q_SIGNALS:
    void darkChanged();
    void animatingChanged();

private:
    AppTheme();
    void applyStep(qreal progress);

    bool m_dark = true;
    QVariantMap m_from;
    QVariantMap m_to;
    QVariantAnimation *m_animation;
};
