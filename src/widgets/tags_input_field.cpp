#include "widgets/tags_input_field.h"

using namespace Qt::StringLiterals;

void TagsInputState::setTags(const QStringList &tags)
{
    if (_tags == tags)
        return;
    _tags = tags;
    Q_EMIT tagsChanged();
}

void TagsInputState::setInputText(const QString &text)
{
    if (m_inputText != text) {
        m_inputText = text;
        Q_EMIT inputTextChanged();
    }
    if (text.endsWith(u','))
        _addTag(text);
}

void TagsInputState::submit()
{
    _addTag(m_inputText);
}

bool TagsInputState::_addTag(const QString &text)
{
    // Commas never split a text: a pasted "x, y" becomes the one tag "x y".
    QString tag = text.trimmed();
    tag.remove(u',');
    tag = tag.trimmed();
    const bool added = !tag.isEmpty() && !_tags.contains(tag);
    if (added) {
        _tags.append(tag);
        Q_EMIT tagsChanged();
        Q_EMIT edited(_tags);
    }
    if (!m_inputText.isEmpty()) {
        m_inputText.clear();
        Q_EMIT inputTextChanged();
    }
    return added;
}

bool TagsInputState::_removeTag(const QString &tag)
{
    const qsizetype index = _tags.indexOf(tag);
    if (index < 0)
        return false;
    _tags.removeAt(index);
    Q_EMIT tagsChanged();
    Q_EMIT edited(_tags);
    return true;
}
