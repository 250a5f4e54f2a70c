#pragma once

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The one page stack of the window. The root view registers its StackView (`Navigation.stack =
// stack`); any view then opens a full page with
//   Navigation.push(Qt.resolvedUrl("AddEditScreen.qml"), { appState: appState })
//   Navigation.push(Qt.resolvedUrl("CategoryScreen.qml"), {}, function() { state.onCategoryScreenClosed() })
// where the optional third argument runs once the page has been closed, and closes the top page
// with Navigation.pop(). push returns the new page item.
// Open app pages by URL: the stack then makes them in its own context, which lives as long as the
// window. A page made from a Component stops working when the view that declared the Component
// goes away, e.g. a card that saving its own edit page removes from the list.
class Navigation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickItem *stack READ stack WRITE setStack NOTIFY stackChanged)
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(QQuickItem *currentPage READ currentPage NOTIFY depthChanged)

public:
    static Navigation *instance();
    static Navigation *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] QQuickItem *stack() const { return m_stack; }
    void setStack(QQuickItem *stack);
    [[nodiscard]] int depth() const;
    [[nodiscard]] QQuickItem *currentPage() const;

    Q_INVOKABLE QQuickItem *push(
        const QVariant &page, const QVariantMap &properties = {}, const QJSValue &onClosed = {});
    // Closes the top page; the home page stays.
    Q_INVOKABLE bool pop();

Q_SIGNALS:
    void stackChanged();
    void depthChanged();

private:
    Navigation() = default;
    QJSValue callStack(const char *method, const QJSValueList &arguments);

    QPointer<QQuickItem> m_stack;
};
