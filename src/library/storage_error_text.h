#pragma once

#include <QString>
#include <exception>

// Turns a failure of the library file into words for the user. SQLite's own text is for the log
// only: it names tables and constraints, and is not written for the person at the keyboard.
class StorageErrorText
{
public:
    // The plain message for an SQLite result code (extended codes included); empty for a code
    // that tells the user nothing they could act on.
    [[nodiscard]] static QString forCode(int sqliteCode);
    // The plain reason for any failure of the storage layer; empty when there is none to tell.
    [[nodiscard]] static QString reasonFor(const std::exception &error);
    // Logs `error` in full (nookmark.db) as the cause of `failedAction`, and returns what the user
    // is told: `failedAction`, followed by the plain reason when there is one.
    [[nodiscard]] static QString report(const QString &failedAction, const std::exception &error);
    // When `error` is a backup that could not be written or read: logs it and returns what the user
    // is told ("No backup could be made, so nothing was changed. The backup folder cannot be
    // written"); empty for any other failure.
    [[nodiscard]] static QString backupFailure(const std::exception &error);
    // Logs `error` in full as the cause of `failedAction`, for a failure whose message is fixed.
    static void log(const QString &failedAction, const std::exception &error);
};
