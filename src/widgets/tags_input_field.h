#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// State of the tag editor (TagsInputField.qml): the tags shown as chips and the text being typed.
// The view binds `tags` to its owner's list, so tags the owner adds (auto-fill) show at once and
// the next change starts from them. Every real change is reported through `edited`, right after
// `tags` was updated; nothing is reported when a change adds or removes nothing.
class TagsInputState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList tags READ tags WRITE setTags NOTIFY tagsChanged)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)

public:
    using QObject::QObject;

    [[nodiscard]] const QStringList &tags() const { return _tags; }
    void setTags(const QStringList &tags);
    [[nodiscard]] const QString &inputText() const { return m_inputText; }
    // Every change of the input's text; a text ending in "," is committed as a tag.
    void setInputText(const QString &text);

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
    // The whole list after an addition or removal made in the editor.
    void edited(const QStringList &tags);

private:
    QStringList _tags;
    QString m_inputText;
};
