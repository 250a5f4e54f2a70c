#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// Turns a response body into text, picking its encoding the way browsers do.
class HttpBodyDecoder
{
public:
    // The encoding comes from, in this order: a byte-order mark (UTF-8, UTF-16 LE or BE); the
    // Content-Type charset; for anything but JSON, a <meta charset> or http-equiv Content-Type
    // in the first 1,024 bytes; else UTF-8 for JSON and Windows-1252 for the rest. A charset
    // name we do not know counts as absent. nullopt for a Content-Type without a media type or
    // bytes that are not valid in the chosen encoding. complete is false when the body was cut
    // short, so that a character cut in half at its end is no error.
    [[nodiscard]] static std::optional<QString> decode(QByteArrayView contentType, QByteArrayView body, bool complete);
};
