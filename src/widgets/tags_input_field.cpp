#include "widgets/tags_input_field.h"

#include "library/app_state.h"

#include <algorithm>

using namespace Qt::StringLiterals;

void TagsInputState::setTags(const QStringList &tags)
{
    if (_tags == tags)
        return;
    _tags = tags;
    Q_EMIT tagsChanged();
    updateSuggestions();
}

void TagsInputState::setInputText(const QString &text)
{
    if (m_inputText != text) {
        m_inputText = text;
        m_closed = false;
        Q_EMIT inputTextChanged();
    }
    if (text.endsWith(u','))
        _addTag(text);
    else
        updateSuggestions();
}

void TagsInputState::setAppState(AppState *appState)
{
    if (m_appState == appState)
        return;
    m_appState = appState;
    Q_EMIT appStateChanged();
    updateSuggestions();
}

void TagsInputState::updateSuggestions()
{
    QVariantList suggestions;
    if (m_appState && !m_closed) {
        for (const auto &[tag, count] : m_appState->suggestTags(m_inputText, _tags))
            suggestions.append(QVariantMap { { u"tag"_s, tag }, { u"count"_s, count } });
    }
    setSuggestions(std::move(suggestions));
}

void TagsInputState::setSuggestions(QVariantList suggestions)
{
    if (suggestions == m_suggestions && m_highlighted == -1)
        return;
    m_suggestions = std::move(suggestions);
    m_highlighted = -1;
    Q_EMIT suggestionsChanged();
}

bool TagsInputState::moveHighlight(int step)
{
    if (m_closed) {
        // Opens the list again on its first entry.
        m_closed = false;
        updateSuggestions();
        if (m_suggestions.isEmpty())
            return false;
        m_highlighted = step > 0 ? 0 : -1;
        Q_EMIT suggestionsChanged();
        return true;
    }
    if (m_suggestions.isEmpty())
        return false;
    const int last = static_cast<int>(m_suggestions.size()) - 1;
    const int highlighted = std::clamp(m_highlighted + step, -1, last);
    if (highlighted != m_highlighted) {
        m_highlighted = highlighted;
        Q_EMIT suggestionsChanged();
    }
    return true;
}

bool TagsInputState::takeHighlighted()
{
    if (m_highlighted < 0)
        return false;
    takeSuggestion(m_highlighted);
    return true;
}

void TagsInputState::takeSuggestion(int index)
{
    if (index < 0 || index >= m_suggestions.size())
        return;
    _addTag(m_suggestions.at(index).toMap().value(u"tag"_s).toString());
}

bool TagsInputState::closeSuggestions()
{
    if (m_suggestions.isEmpty())
        return false;
    m_closed = true;
    setSuggestions({});
    return true;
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
        m_closed = false;
        Q_EMIT inputTextChanged();
    }
    updateSuggestions();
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
    updateSuggestions();
    return true;
}
