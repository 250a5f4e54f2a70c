#pragma once

#include "linkhealth/link_check_result.h"
#include "linkhealth/link_health_store.h"
#include "models/reference.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppState;
class LinkChecker;

// The health of the library's links: the last check's results, kept in their own file (read once
// the library has loaded), the references whose links are broken, and the check of every link
// (or of one again) running in the background. Nothing is ever changed or deleted here: the
// broken ones are only listed. Results of references that are gone are left out at once and
// dropped from the file at the next start.
class LinkHealth : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AppState holds the one LinkHealth")
    Q_PROPERTY(bool running READ running NOTIFY progressChanged)
    Q_PROPERTY(int done READ done NOTIFY progressChanged)
    Q_PROPERTY(int total READ total NOTIFY progressChanged)
    // { reference, reason } of each broken link, in the library's order.
    Q_PROPERTY(QVariantList broken READ broken NOTIFY resultsChanged)
    Q_PROPERTY(int brokenCount READ brokenCount NOTIFY resultsChanged)
    // When the links were last checked and how many were broken; "Never checked" before that.
    Q_PROPERTY(QString summary READ summary NOTIFY resultsChanged)

public:
    // Results are kept in `store`'s file; the library is `appState`'s, which outlives this object.
    explicit LinkHealth(AppState *appState, LinkHealthStore store = LinkHealthStore());
    ~LinkHealth() override;

    [[nodiscard]] bool running() const;
    [[nodiscard]] int done() const;
    [[nodiscard]] int total() const;
    [[nodiscard]] QVariantList broken() const;
    [[nodiscard]] int brokenCount() const { return static_cast<int>(m_broken.size()); }
    [[nodiscard]] QString summary() const;
    [[nodiscard]] const QHash<QString, LinkCheckResult> &results() const { return m_results; }
    // Whether the results file has been read since the library's first load.
    [[nodiscard]] bool resultsRead() const { return m_loaded; }
    [[nodiscard]] LinkChecker &checker() const { return *m_checker; }

    // Checks every reference's link; nothing while a check runs.
    Q_INVOKABLE void checkAll();
    // Checks one reference's link; nothing while a check runs.
    Q_INVOKABLE void checkAgain(const QString &referenceId);
    Q_INVOKABLE void cancel();

    // Reads the results file; done once, after the library's first load.
    QCoro::Task<> load();

Q_SIGNALS:
    void progressChanged();
    void resultsChanged();

private:
    void start(const QList<Reference> &references);
    void onChecked(const LinkCheckResult &result);
    void onFinished();
    QCoro::Task<> flush();
    void keep(const LinkCheckResult &result);
    // Lists the broken links of the library as it is now; tells the view when that changed, or
    // when `announce` (the summary changed).
    void updateBroken(bool announce = false);

    AppState *m_appState;
    LinkHealthStore m_store;
    LinkChecker *m_checker;
    bool m_loaded = false;
    bool m_loading = false;
    QHash<QString, LinkCheckResult> m_results;
    QList<LinkCheckResult> m_unsaved;
    QList<std::pair<Reference, QString>> m_broken;
    Timestamp m_lastRun;
    // The ids (as UTF-8, as records hold them) of the broken results among m_results: a write
    // looks each reference up by its stored bytes, without a string made per reference.
    QSet<QByteArray> m_brokenIds;
};
