#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// Hands one file with an accompanying text to the system for sharing.
class ShareSheet
{
public:
    virtual ~ShareSheet() = default;
    // True when the system accepted the request (whatever the user then does with it).
    virtual QCoro::Task<bool> shareFile(QString path, QString text) = 0;
};
