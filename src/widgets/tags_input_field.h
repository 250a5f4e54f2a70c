#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppState;

// State of the tag editor (TagsInputField.qml): the tags shown as chips and the text being typed.
// The view binds `tags` to its owner's list, so tags the owner adds (auto-fill) show at once and
// the next change starts from them. Every real change is reported through `edited`, right after
// `tags` was updated; nothing is reported when a change adds or removes nothing.
// While text is typed, tags already used in the library that fit it are offered (`suggestions`);
// none is highlighted until the user moves into the list, so Enter still commits what was typed.
class TagsInputState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList tags READ tags WRITE setTags NOTIFY tagsChanged)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
    // Where the suggestions come from; none without it.
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged)
    // Up to eight { tag, count } maps; empty while the list is closed.
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY suggestionsChanged)
    // Index into suggestions, or -1.
    Q_PROPERTY(int highlighted READ highlighted NOTIFY suggestionsChanged)

public:
    using QObject::QObject;

    [[nodiscard]] const QStringList &tags() const { return _tags; }
    void setTags(const QStringList &tags);
    [[nodiscard]] const QString &inputText() const { return m_inputText; }
    // Every change of the input's text; a text ending in "," is committed as a tag.
    void setInputText(const QString &text);
    [[nodiscard]] AppState *appState() const { return m_appState; }
    void setAppState(AppState *appState);
    [[nodiscard]] const QVariantList &suggestions() const { return m_suggestions; }
    [[nodiscard]] int highlighted() const { return m_highlighted; }

    // Up/Down: moves the highlight by step, between none (-1) and the last entry; Down reopens a
    // list that Escape closed, on its first entry. False when there is no list to move in.
    Q_INVOKABLE bool moveHighlight(int step);
    // Enter or Tab: takes the highlighted suggestion as a tag. False when none is highlighted.
    Q_INVOKABLE bool takeHighlighted();
    // A click: takes the suggestion at index as a tag.
    Q_INVOKABLE void takeSuggestion(int index);
    // Escape: closes the list until the text changes. False when it was not open.
    Q_INVOKABLE bool closeSuggestions();

    // Enter in the input: commits its text.
    Q_INVOKABLE void submit();
    // Commits a text as a tag (commas dropped, trimmed; no empty tag, no second copy) and empties
    // the input. True when a tag was added.
    Q_INVOKABLE bool _addTag(const QString &text);
    // Removes the first tag equal to `tag`. True when one was removed.
    Q_INVOKABLE bool _removeTag(const QString &tag);

Q_SIGNALS:
    void tagsChanged();
    void inputTextChanged();
    void appStateChanged();
    void suggestionsChanged();
    // The whole list after an addition or removal made in the editor.
    void edited(const QStringList &tags);

private:
    void updateSuggestions();
    void setSuggestions(QVariantList suggestions);

    QStringList _tags;
    QString m_inputText;
    QPointer<AppState> m_appState;
    QVariantList m_suggestions;
    int m_highlighted = -1;
    bool m_closed = false; // by Escape, until the text changes
};
