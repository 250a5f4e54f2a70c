#pragma once

#include "library/app_state.h"
#include "models/reference.h"
#include "ui/dialog_request.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The one question an import asks when some of its links are in the library already or come
// twice in the file: "{m} of {n} are already in your library", answered with "Skip them" (the
// default), "Import all" or "Cancel". An import without such links asks nothing. Belongs to the
// screen state whose import asks it; its view shows DuplicateImportDialog for `request`.
class DuplicateImportQuestion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Belongs to the screen state whose import asks it")
    Q_PROPERTY(DialogRequest *request READ request CONSTANT)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    explicit DuplicateImportQuestion(QObject *parent = nullptr);

    [[nodiscard]] DialogRequest *request() const { return m_request; }
    [[nodiscard]] const QString &message() const { return m_message; }

    // Leaves in `references` what is to be imported and yields how many were left out; nullopt
    // when the user cancelled (or the screen went away meanwhile). `references` must outlive the
    // wait, as the caller's own variable does.
    QCoro::Task<std::optional<qsizetype>> sift(AppState &appState, QList<Reference> &references);

    [[nodiscard]] static QString messageFor(qsizetype duplicates, qsizetype total);
    // What the dialog answers with.
    static constexpr auto skipAnswer = "skip";
    static constexpr auto importAllAnswer = "all";

Q_SIGNALS:
    void messageChanged();

private:
    DialogRequest *m_request;
    QString m_message;
};
