#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <span>

// The categories a new library starts with, their colours, the default grey, and the one reading
// of colour text.
//
// Colour text is what the "color_hex" column stores. The program writes "#RRGGBB" (upper case);
// older files may hold "#AARRGGBB", and hand-edited ones anything. It reads as follows:
// - every "#" is dropped and white space around the digits is ignored, then
// - six hexadecimal digits (either case) are the opaque colour RRGGBB,
// - eight are AARRGGBB and keep their alpha; places that only show opaque colours (the category
//   manager, the colour picker) drop it,
// - anything else (empty, null, too short or long, a sign, a non-hexadecimal letter) is not a
//   colour: parse() gives nothing and colorOf() the opaque default grey #9CA3AF.
// In QML: CategoryPalette.defaultColor and CategoryPalette.newCategoryColor.
class CategoryPalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor defaultColor READ defaultColor CONSTANT)
    Q_PROPERTY(QColor newCategoryColor READ newCategoryColor CONSTANT)

public:
    struct Seed
    {
        const char16_t *name;
        QRgb color;
    };

    explicit CategoryPalette(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    // The colour of every category that has none of its own.
    static constexpr QRgb defaultRgb = 0xFF9CA3AF;
    [[nodiscard]] static QColor defaultColor() { return QColor::fromRgba(defaultRgb); }
    // "#9CA3AF".
    [[nodiscard]] static QString defaultColorText();
    // Where the colour picker starts for a category the user is about to make: #6C63FF.
    [[nodiscard]] static QColor newCategoryColor() { return QColor::fromRgba(0xFF6C63FF); }

    // The categories of a new library in table order, "General" (in the default grey) last.
    [[nodiscard]] static std::span<const Seed> seeds();
    // The colour a seed category has before the library says otherwise; names compared exactly.
    [[nodiscard]] static std::optional<QColor> builtInColor(QStringView name);

    // ARGB of a colour text as described above; nothing when it is not a colour.
    [[nodiscard]] static std::optional<QRgb> parse(QStringView text);
    // The colour of a stored text; the default grey for null or unreadable text.
    [[nodiscard]] static QColor colorOf(QStringView text);
    // "#RRGGBB" in upper case, as the program stores a colour; the alpha is not written.
    [[nodiscard]] static QString toText(const QColor &color);
};
