/*
 * Holds the seed table and converts colours to and from their stored text. Reading goes through
 * parse(), with colorOf() adding the default for text it rejects; writing goes through toText().
 */
#include "models/category_palette.h"

namespace {

// Colours are 0xAARRGGBB, all opaque. seeds() hands out this order unchanged.
constexpr CategoryPalette::Seed kSeeds[] = {
    { u"AI", 0xFF6C63FF },
    { u"App Building", 0xFF2DD4A0 },
    { u"Politics", 0xFFF87171 },
    { u"History", 0xFFFBBF24 },
    { u"Technology", 0xFF60A5FA },
    { u"News", 0xFFF472B6 },
    { u"Religion", 0xFFA78BFA },
    { u"Music", 0xFFF9A8D4 },
    { u"Books", 0xFF86EFAC },
    { u"Language", 0xFF67E8F9 },
    { u"Motivation", 0xFFFCD34D },
    { u"Personal", 0xFFC084FC },
    { u"Location", 0xFF34D399 },
    { u"General", CategoryPalette::defaultRgb },
};

int hexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    // Negative, so it cannot be confused with the digit 0.
    return -1;
}

} // namespace

QString CategoryPalette::defaultColorText()
{
    return toText(defaultColor());
}

std::span<const CategoryPalette::Seed> CategoryPalette::seeds()
{
    return kSeeds;
}

std::optional<QColor> CategoryPalette::builtInColor(QStringView name)
{
    for (const Seed &seed : kSeeds) {
        if (name == QStringView(seed.name))
            return QColor::fromRgba(seed.color);
    }
    return std::nullopt;
}

std::optional<QRgb> CategoryPalette::parse(QStringView text)
{
    quint32 value = 0;
    int digits = 0;
    for (const QChar c : text.trimmed()) {
        if (c == u'#')
            continue;
        const int digit = hexDigitValue(c.unicode());
        // A ninth digit is refused before it is shifted in, so the 32-bit value cannot overflow.
        if (digit < 0 || ++digits > 8)
            return std::nullopt;
        value = value << 4 | static_cast<quint32>(digit);
    }
    // Six digits carry no alpha, so full opacity is added: "#F87171" reads as 0x00F87171 and
    // returns 0xFFF87171.
    if (digits == 6)
        return 0xFF000000u | value;
    if (digits == 8)
        return value;
    return std::nullopt;
}

QColor CategoryPalette::colorOf(QStringView text)
{
    return QColor::fromRgba(parse(text).value_or(defaultRgb));
}

QString CategoryPalette::toText(const QColor &color)
{
    return color.name(QColor::HexRgb).toUpper();
}
