#pragma once

#include <QByteArrayView>
#include <QVarLengthArray>

// Splits HTML (UTF-8 bytes) into start tags, end tags and text the way a browser's tokenizer does
// for what bookmark files hold: any letter case, attributes in any order, double-, single- or
// unquoted values, comments, doctypes, and the raw text of <title>, <script> and <style>. Tags
// are never matched or closed here; that is the reader's business. Every token is a view into the
// input, and each call moves forward by at least one byte, so no input makes it loop.
class HtmlTokenizer
{
public:
    enum class Kind { StartTag, EndTag, Text };
    struct Attribute
    {
        QByteArrayView name; // as written
        QByteArrayView value; // as written, character references not yet resolved
    };
    struct Token
    {
        Kind kind = Kind::Text;
        QByteArrayView name; // of a tag, as written
        QByteArrayView text; // of text, as written
        QVarLengthArray<Attribute, 8> attributes;
        // Whether the tag's name is `lowerName` (ASCII, lower case) in any letter case.
        [[nodiscard]] bool is(QByteArrayView lowerName) const;
        // The value of the attribute of that name (lower case) in any letter case; null when absent.
        [[nodiscard]] QByteArrayView attribute(QByteArrayView lowerName) const;
    };

    explicit HtmlTokenizer(QByteArrayView html);
    // The next token; false at the end of the input.
    bool next(Token &token);
    // How far the input has been read, for progress.
    [[nodiscard]] qsizetype position() const { return m_at; }

private:
    bool readTag(Token &token);
    void readAttributes(Token &token);
    void skipPast(QByteArrayView end);

    QByteArrayView m_html;
    qsizetype m_at = 0;
    // Set after <title>, <script> or <style>: the text up to its end tag is all one text token.
    QByteArrayView m_rawTextEnd;
};
