#pragma once

#include <QString>
#include <QStringView>

// Character references in HTML text, resolved the way a browser shows them in text.
class HtmlEntities
{
public:
    // Replaces named references ("&amp;", "&eacute;", … the HTML 4 set and "&apos;"; the ";" is
    // required) and numeric ones ("&#39;", "&#x2014;", ";" optional). An unknown name stays as
    // written; a number that is no character (zero, a surrogate, beyond U+10FFFF) becomes U+FFFD,
    // and 128–159 are read as the Windows-1252 characters that pages mean by them.
    [[nodiscard]] static QString decode(QStringView text);
};
