#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The program's ordinary error: a French message, possibly carrying the "Func: " and "Class: "
// history lines that RaiseErreur builds.
class EErreur : public std::exception {
public:
    explicit EErreur(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }
    virtual QString nomClasse() const { return QStringLiteral("EErreur"); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Raised by the Linux stand-ins of Windows services (registry hives, profile files, shell).
class EPlateforme : public EErreur {
public:
    using EErreur::EErreur;
    QString nomClasse() const override { return QStringLiteral("EPlateforme"); }
};
