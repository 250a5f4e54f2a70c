/*
 * Drives the registered StackView without its C++ type: depth and current item are read as dynamic
 * properties, while push and pop go through the JavaScript engine. The stack is held by a
 * QPointer, so with none registered, or once it is destroyed, depth is 0, the page is null, and
 * push and pop do nothing.
 */
#include "ui/navigation.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QQuickItem>

using namespace Qt::StringLiterals;

Navigation *Navigation::instance()
{
    static Navigation *navigation = new Navigation;
    return navigation;
}

Navigation *Navigation::create(QQmlEngine *, QJSEngine *)
{
    Navigation *navigation = instance();
    // Without this the engine could take ownership and delete the object, leaving instance() with
    // a dangling pointer.
    QJSEngine::setObjectOwnership(navigation, QJSEngine::CppOwnership);
    return navigation;
}

void Navigation::setStack(QQuickItem *stack)
{
    if (m_stack == stack)
        return;
    if (m_stack)
        disconnect(m_stack, nullptr, this, nullptr);
    m_stack = stack;
    if (m_stack) {
        // StackView's own notification of depth; currentItem follows it.
        connect(m_stack, SIGNAL(depthChanged()), this, SIGNAL(depthChanged()));
        // Replacing a page can change currentItem at the same depth, and currentPage notifies
        // through depthChanged too.
        connect(m_stack, SIGNAL(currentItemChanged()), this, SIGNAL(depthChanged()));
    }
    Q_EMIT stackChanged();
    Q_EMIT depthChanged();
}

int Navigation::depth() const
{
    return m_stack ? m_stack->property("depth").toInt() : 0;
}

QQuickItem *Navigation::currentPage() const
{
    return m_stack ? m_stack->property("currentItem").value<QQuickItem *>() : nullptr;
}

QJSValue Navigation::callStack(const char *method, const QJSValueList &arguments)
{
    QJSEngine *engine = m_stack ? qjsEngine(m_stack) : nullptr;
    if (!engine)
        return {};
    // StackView's push/pop take JavaScript arguments, so they are called through the engine.
    QJSValue view = engine->newQObject(m_stack);
    QJSValue function = view.property(QString::fromLatin1(method));
    return function.callWithInstance(view, arguments);
}

QQuickItem *Navigation::push(const QVariant &page, const QVariantMap &properties, const QJSValue &onClosed)
{
    QJSEngine *engine = m_stack ? qjsEngine(m_stack) : nullptr;
    if (!engine)
        return nullptr;
    const QJSValue result = callStack("push", { engine->toScriptValue(page), engine->toScriptValue(properties) });
    auto *item = qobject_cast<QQuickItem *>(result.toQObject());
    // When the push yields no item, nothing is connected and onClosed never runs.
    if (item && onClosed.isCallable()) {
        // StackView destroys a page it made from a component once the page has been popped.
        connect(item, &QObject::destroyed, this, [onClosed]() mutable { onClosed.call(); });
    }
    return item;
}

bool Navigation::pop()
{
    // Depth 2 pops to 1; at 1 (the home page) or 0, nothing is closed.
    if (depth() <= 1)
        return false;
    callStack("pop", {});
    return true;
}
