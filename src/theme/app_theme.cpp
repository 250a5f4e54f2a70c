/*
 * Supplies the colours, metrics and fonts of the light and dark themes and fades between the two
 * colour sets. The macro tables are expanded here into colour arrays, map entries and font
 * functions, so a new table row reaches each of them. setDark takes the colours shown now as the
 * start and the other set as the target, then starts the animation; each of its values goes
 * through applyStep, which updates m_shown and emits valuesChanged. widgetPalette and theme build
 * their results from the final colour sets and do not follow the fade.
 */
#include "theme/app_theme.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace {

// The two overloads let a table entry be either a QRgb or a QColor. A QRgb loses its alpha here
// and comes out opaque; a QColor keeps its own.
QColor toColour(QRgb rgb)
{
    return QColor(rgb);
}
QColor toColour(const QColor &colour)
{
    return colour;
}

QFont textStyle(int pixelSize, QFont::Weight weight, qreal letterSpacing)
{
    QFont font;
    // "Inter" is both the family and its fallback; without it the system font is used.
    font.setFamilies({ AppTheme::fontFamily() });
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

// Linear in each channel, alpha included: from 0.2 to 0.8 at t = 0.25 gives 0.2 + 0.6 * 0.25 =
// 0.35.
QColor mix(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
        from.greenF() + (to.greenF() - from.greenF()) * t, from.blueF() + (to.blueF() - from.blueF()) * t,
        from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

} // namespace

AppTheme::AppTheme()
    : m_shown(colours(true))
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(animationDuration());
    // The animated value is the progress of the fade, from 0 to 1, and not a colour; applyStep
    // works out all the colours from it.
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
    // Without this the engine would take ownership of the object it gets from create and delete it
    // with itself, while other engines and C++ code still use it.
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

AppTheme::Colours AppTheme::colours(bool dark)
{
    Colours result;
    // Each role is also a local, so a later role can name an earlier one.
#define NOOKMARK_THEME_COLOUR_VALUE(name, light, darkValue)                                                            \
    [[maybe_unused]] const QColor name = dark ? toColour(darkValue) : toColour(light);                                 \
    result[std::size_t(Colour::name)] = name;
    // The order of the table matters: a role defined through another must stand below it. Both
    // alternatives pass through toColour, so the light and dark values of one role may differ in
    // type.
    NOOKMARK_THEME_COLOURS(NOOKMARK_THEME_COLOUR_VALUE)
#undef NOOKMARK_THEME_COLOUR_VALUE
    return result;
}

QPalette AppTheme::widgetPalette(bool dark)
{
    const Colours c = colours(dark);
    const auto role = [&c](Colour colour) { return c[std::size_t(colour)]; };
    QPalette palette;
    palette.setColor(QPalette::Window, role(Colour::scaffold));
    palette.setColor(QPalette::WindowText, role(Colour::onSurface));
    palette.setColor(QPalette::Base, role(Colour::surfaceContainer));
    palette.setColor(QPalette::AlternateBase, role(Colour::surfaceContainerHigh));
    palette.setColor(QPalette::Text, role(Colour::onSurface));
    palette.setColor(QPalette::PlaceholderText, role(Colour::onSurfaceVariant));
    palette.setColor(QPalette::Button, role(Colour::surfaceContainerHigh));
    palette.setColor(QPalette::ButtonText, role(Colour::onSurface));
    palette.setColor(QPalette::Highlight, role(Colour::accent));
    palette.setColor(QPalette::HighlightedText, role(Colour::onAccent));
    palette.setColor(QPalette::ToolTipBase, role(Colour::inverseSurface));
    palette.setColor(QPalette::ToolTipText, role(Colour::inverseOnSurface));
    palette.setColor(QPalette::Link, role(Colour::accent));
    palette.setColor(QPalette::Mid, role(Colour::outlineVariant));
    palette.setColor(QPalette::Dark, role(Colour::outline));
    // The calls above set a role for every colour group, the disabled one included, so these
    // overrides have to come after them.
    for (const QPalette::ColorRole dimmed : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, dimmed, role(Colour::onSurfaceVariant));
    return palette;
}

QVariantMap AppTheme::theme(bool dark)
{
    QVariantMap result;
    const Colours values = colours(dark);
#define NOOKMARK_THEME_COLOUR_ENTRY(name, light, darkValue)                                                            \
    result.insert(QString::fromLatin1(#name), values[std::size_t(Colour::name)]);
    // The keys are the identifiers from the tables, so renaming a table entry also renames the key
    // that readers of the map look up.
    NOOKMARK_THEME_COLOURS(NOOKMARK_THEME_COLOUR_ENTRY)
#undef NOOKMARK_THEME_COLOUR_ENTRY
#define NOOKMARK_THEME_METRIC_ENTRY(name, value) result.insert(QString::fromLatin1(#name), name());
    NOOKMARK_THEME_METRICS(NOOKMARK_THEME_METRIC_ENTRY)
#undef NOOKMARK_THEME_METRIC_ENTRY
#define NOOKMARK_THEME_TEXT_STYLE_ENTRY(name, size, weight, spacing) result.insert(QString::fromLatin1(#name), name());
    NOOKMARK_THEME_TEXT_STYLES(NOOKMARK_THEME_TEXT_STYLE_ENTRY)
#undef NOOKMARK_THEME_TEXT_STYLE_ENTRY
    result.insert(u"isDark"_s, dark);
    result.insert(u"inputFocusBorderWidth"_s, dark ? 1.5 : 2.0);
    result.insert(u"fontFamily"_s, fontFamily());
    result.insert(u"iconFontFamily"_s, iconFontFamily());
    result.insert(u"monospaceFamily"_s, monospaceFamily());
    return result;
}

QVariantMap AppTheme::lightTheme()
{
    return theme(false);
}
QVariantMap AppTheme::darkTheme()
{
    return theme(true);
}

// The weight column holds a bare QFont enumerator: Bold in the table becomes QFont::Bold here.
#define NOOKMARK_THEME_TEXT_STYLE_DEFINITION(name, size, weight, spacing)                                              \
    QFont AppTheme::name()                                                                                             \
    {                                                                                                                  \
        return textStyle(size, QFont::weight, spacing);                                                                \
    }
NOOKMARK_THEME_TEXT_STYLES(NOOKMARK_THEME_TEXT_STYLE_DEFINITION)
#undef NOOKMARK_THEME_TEXT_STYLE_DEFINITION

QString AppTheme::fontFamily()
{
    return u"Inter"_s;
}
QString AppTheme::iconFontFamily()
{
    return u"Material Icons"_s;
}
QString AppTheme::monospaceFamily()
{
    return u"monospace"_s;
}

void AppTheme::setDark(bool dark)
{
    // Setting the current mode again must not restart the fade or emit anything.
    if (m_dark == dark)
        return;
    m_dark = dark;
    // Start from what is shown now, so a toggle in mid-fade turns back smoothly.
    m_animation->stop();
    // Toggled back halfway through a fade, m_from holds the half-mixed colours rather than a full
    // theme, so nothing jumps. The new fade still takes the full duration.
    m_from = m_shown;
    m_to = colours(dark);
    // m_dark already has its new value when these signals go out, but m_shown still holds the old
    // colours; the steps of the animation change them and emit valuesChanged again.
    Q_EMIT darkChanged();
    Q_EMIT valuesChanged();
    m_animation->start();
}

bool AppTheme::animating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QColor AppTheme::withAlpha(const QColor &color, qreal opacity)
{
    // The opacity replaces the colour's alpha and is not multiplied with it: a colour at 0.5 given
    // 0.5 stays at 0.5 and does not drop to 0.25.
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

QFont AppTheme::withShaping(const QFont &font, bool shaping)
{
    // This sets the whole style strategy, so other strategy flags the font carried, such as an
    // antialiasing choice, are dropped in the result.
    QFont result = font;
    // Scripts that cannot do without shaping keep it whatever this says.
    result.setStyleStrategy(shaping ? QFont::PreferDefault : QFont::PreferNoShaping);
    return result;
}

void AppTheme::applyStep(qreal progress)
{
    // The last step copies the target instead of mixing, so the fade ends on exactly the theme's
    // colours with no rounding left over. That also makes m_shown a clean starting point for the
    // next setDark.
    for (std::size_t i = 0; i < m_shown.size(); ++i)
        m_shown[i] = progress >= 1.0 ? m_to[i] : mix(m_from[i], m_to[i], progress);
    Q_EMIT valuesChanged();
}
