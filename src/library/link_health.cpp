#include "library/link_health.h"

#include "library/app_state.h"
#include "linkhealth/link_checker.h"
#include "models/log.h"
#include "models/moment_text.h"

#include <QPointer>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Results are written in batches of this many, and at the end of a check.
constexpr qsizetype kBatch = 50;

} // namespace

LinkHealth::LinkHealth(AppState *appState, LinkHealthStore store)
    : QObject(appState)
    , m_appState(appState)
    , m_store(std::move(store))
    , m_checker(new LinkChecker(this))
{
    connect(m_checker, &LinkChecker::checked, this, &LinkHealth::onChecked);
    connect(m_checker, &LinkChecker::finished, this, &LinkHealth::onFinished);
    connect(appState, &AppState::libraryChanged, this, [this] {
        // The first change once the library is in reads the results (read against a library
        // still loading, they would be dropped); every later one may have removed references, or
        // changed their titles.
        if (m_appState->isLoading())
            return;
        if (!m_loaded && !m_loading)
            (void)load();
        else if (m_loaded)
            updateBroken();
    });
}

// The checker is a child: it stops its requests as it goes.
LinkHealth::~LinkHealth() = default;

bool LinkHealth::running() const
{
    return m_checker->isRunning();
}

int LinkHealth::done() const
{
    return m_checker->done();
}

int LinkHealth::total() const
{
    return m_checker->total();
}

QVariantList LinkHealth::broken() const
{
    QVariantList list;
    for (const auto &[reference, reason] : m_broken)
        list.append(QVariantMap { { u"reference"_s, QVariant::fromValue(reference) }, { u"reason"_s, reason } });
    return list;
}

QString LinkHealth::summary() const
{
    if (m_lastRun == Timestamp())
        return u"Never checked"_s;
    return u"Last checked %1 · %2 broken"_s.arg(MomentText::of(m_lastRun.toDateTime())).arg(m_broken.size());
}

QCoro::Task<> LinkHealth::load()
{
    m_loading = true;
    QPointer<LinkHealth> self(this);
    QHash<QString, LinkCheckResult> results = co_await m_store.load(m_appState->allReferences());
    if (!self)
        co_return;
    m_loading = false;
    m_loaded = true;
    // Results of a check that began meanwhile are newer.
    for (const LinkCheckResult &result : std::as_const(results)) {
        if (!m_results.contains(result.referenceId))
            keep(result);
    }
    for (const LinkCheckResult &result : std::as_const(m_results)) {
        if (result.checkedAt.localMicroseconds() > m_lastRun.localMicroseconds())
            m_lastRun = result.checkedAt;
    }
    updateBroken(true);
}

void LinkHealth::checkAll()
{
    start(m_appState->allReferences());
}

void LinkHealth::checkAgain(const QString &referenceId)
{
    for (const Reference &reference : m_appState->allReferences()) {
        if (reference.id() == referenceId)
            return start({ reference });
    }
}

void LinkHealth::start(const QList<Reference> &references)
{
    QList<LinkChecker::Link> links;
    links.reserve(references.size());
    for (const Reference &reference : references)
        links.append({ reference.id(), reference.url() });
    if (m_checker->start(links))
        Q_EMIT progressChanged();
}

void LinkHealth::cancel()
{
    m_checker->cancel();
}

void LinkHealth::onChecked(const LinkCheckResult &result)
{
    keep(result);
    m_unsaved.append(result);
    if (m_unsaved.size() >= kBatch)
        (void)flush();
    Q_EMIT progressChanged();
}

void LinkHealth::onFinished()
{
    (void)flush();
    m_lastRun = Timestamp::now();
    updateBroken(true);
    Q_EMIT progressChanged();
}

QCoro::Task<> LinkHealth::flush()
{
    if (m_unsaved.isEmpty())
        co_return;
    try {
        co_await m_store.save(std::exchange(m_unsaved, {}));
    } catch (const std::exception &error) {
        // The results stay in memory for this run; the next start reads what was written.
        qCWarning(lcDb) << "link check results not written:" << error.what();
    }
}

void LinkHealth::keep(const LinkCheckResult &result)
{
    const QByteArray id = result.referenceId.toUtf8();
    if (result.broken())
        m_brokenIds.insert(id);
    else
        m_brokenIds.remove(id);
    m_results.insert(result.referenceId, result);
}

void LinkHealth::updateBroken(bool announce)
{
    // Without a broken link there is nothing to look up.
    QList<std::pair<Reference, QString>> broken;
    if (!m_brokenIds.isEmpty()) {
        for (const Reference &reference : m_appState->allReferences()) {
            const QByteArrayView id = reference.idUtf8();
            if (m_brokenIds.contains(QByteArray::fromRawData(id.data(), id.size())))
                broken.append({ reference, m_results.value(reference.id()).reason() });
        }
    }
    if (broken == m_broken && !announce)
        return;
    m_broken = std::move(broken);
    Q_EMIT resultsChanged();
}
