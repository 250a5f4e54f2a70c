#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The value behind ColorPicker.qml: an opaque colour held as hue, saturation and value (0..1),
// plus its "#RRGGBB" text. Hue and saturation are kept where the colour alone loses them (greys
// have no hue, black has no saturation), so dragging out of a grey or black does not jump.
class ColorPickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal hue READ hue WRITE setHue NOTIFY changed)
    Q_PROPERTY(qreal saturation READ saturation WRITE setSaturation NOTIFY changed)
    Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY changed)
    // The pure hue at full saturation and value: the colour of the area's base.
    Q_PROPERTY(QColor hueColor READ hueColor NOTIFY changed)
    Q_PROPERTY(QString hex READ hex NOTIFY changed)

public:
    using QObject::QObject;

    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    [[nodiscard]] qreal hue() const { return m_hue; }
    void setHue(qreal hue);
    [[nodiscard]] qreal saturation() const { return m_saturation; }
    void setSaturation(qreal saturation);
    [[nodiscard]] qreal value() const { return m_value; }
    void setValue(qreal value);
    [[nodiscard]] QColor hueColor() const;
    [[nodiscard]] QString hex() const;

    // A colour of the space the picker offers, for its own drawing (the hue strip's stops, the fades
    // to white and black over the area): hue, saturation, value and alpha from 0 to 1.
    Q_INVOKABLE [[nodiscard]] static QColor hsv(qreal hue, qreal saturation, qreal value, qreal alpha = 1);

    // Takes colour text as CategoryPalette reads it ("#RRGGBB", "RRGGBB", either case); false, and
    // nothing changes, for anything that is not a colour.
    Q_INVOKABLE bool setHex(const QString &text);
    // "#RRGGBB" of a colour text, its alpha dropped; empty when it is not a colour.
    [[nodiscard]] static QString normalizedHex(const QString &text);

Q_SIGNALS:
    void changed();

private:
    void setHsv(qreal hue, qreal saturation, qreal value);

    qreal m_hue = 0;
    qreal m_saturation = 0;
    qreal m_value = 0;
    QColor m_color = QColor(Qt::black);
};
