#include "widgets/color_picker_model.h"

#include "models/category_palette.h"

#include <QtGlobal>
#include <algorithm>

using namespace Qt::StringLiterals;

void ColorPickerModel::setColor(const QColor &color)
{
    // Setting the colour it already shows keeps the hue and saturation as they are.
    if (!color.isValid() || color.rgb() == m_color.rgb())
        return;
    const QColor hsv = color.toHsv();
    if (hsv.hsvHueF() >= 0)
        m_hue = hsv.hsvHueF();
    if (hsv.valueF() > 0)
        m_saturation = hsv.hsvSaturationF();
    m_value = hsv.valueF();
    // The exact RGB is kept: going through HSV and back may move a channel by one.
    m_color = QColor::fromRgb(color.rgb());
    Q_EMIT changed();
}

void ColorPickerModel::setHue(qreal hue)
{
    setHsv(hue, m_saturation, m_value);
}

void ColorPickerModel::setSaturation(qreal saturation)
{
    setHsv(m_hue, saturation, m_value);
}

void ColorPickerModel::setValue(qreal value)
{
    setHsv(m_hue, m_saturation, value);
}

void ColorPickerModel::setHsv(qreal hue, qreal saturation, qreal value)
{
    // Hue 1 is hue 0 again; the slider's bottom end stays red rather than wrapping.
    hue = std::clamp(hue, 0.0, 1.0);
    if (hue >= 1.0)
        hue = 0.0;
    saturation = std::clamp(saturation, 0.0, 1.0);
    value = std::clamp(value, 0.0, 1.0);
    if (qFuzzyCompare(hue + 1, m_hue + 1) && qFuzzyCompare(saturation + 1, m_saturation + 1)
        && qFuzzyCompare(value + 1, m_value + 1))
        return;
    m_hue = hue;
    m_saturation = saturation;
    m_value = value;
    m_color = QColor::fromHsvF(hue, saturation, value).toRgb();
    Q_EMIT changed();
}

QColor ColorPickerModel::hueColor() const
{
    return QColor::fromHsvF(m_hue, 1, 1);
}

QColor ColorPickerModel::hsv(qreal hue, qreal saturation, qreal value, qreal alpha)
{
    return QColor::fromHsvF(hue, saturation, value, alpha).toRgb();
}

QString ColorPickerModel::hex() const
{
    return m_color.name(QColor::HexRgb).toUpper();
}

QString ColorPickerModel::normalizedHex(const QString &text)
{
    // The picker has no transparency: a stored alpha is dropped, as the category manager does.
    const std::optional<QRgb> rgba = CategoryPalette::parse(text);
    return rgba ? CategoryPalette::toText(QColor::fromRgb(*rgba)) : QString();
}

bool ColorPickerModel::setHex(const QString &text)
{
    const QString hex = normalizedHex(text);
    if (hex.isEmpty())
        return false;
    setColor(QColor::fromString(hex));
    return true;
}
