#include "models/display_text.h"

#include <QStringTokenizer>

QString DisplayText::shown(const QString &text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    qsizetype keep = qMax<qsizetype>(0, max - 1);
    // Never split a surrogate pair: half a character would show as a replacement glyph.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QChar(0x2026);
}

bool DisplayText::needsShaping(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Latin-1, Latin Extended-A and -B, IPA; then dashes, quotes, bullets and the ellipsis (not
        // the invisible joiners and direction marks around them); then currency signs.
        if (u < 0x0300 || (u >= 0x2010 && u <= 0x2027) || (u >= 0x2030 && u <= 0x205E) || (u >= 0x20A0 && u <= 0x20C0))
            continue;
        return true;
    }
    return false;
}

QStringList DisplayText::shownTags(const QString &tags, bool *cut)
{
    QStringList result;
    qsizetype room = limit;
    if (cut)
        *cut = false;
    for (QStringView piece : QStringTokenizer { tags, u',' }) {
        piece = piece.trimmed();
        if (piece.isEmpty())
            continue;
        if (room <= 0 || result.size() == tagLimit) {
            if (cut)
                *cut = true;
            break;
        }
        if (cut && piece.size() > room)
            *cut = true;
        // One character more than fits is enough for shown() to see that it must cut.
        result.append(shown(piece.left(room + 1).toString(), room));
        room -= piece.size();
    }
    return result;
}
