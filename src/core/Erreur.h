#pragma once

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

// A failure that has already been shown to the user (a save that reported its own error and
// returned false): the unit of work it interrupts rolls back without a second message.
class EDejaSignalee : public EErreur {
public:
    EDejaSignalee() : EErreur(QStringLiteral("Une opération a échoué.")) {}
    QString nomClasse() const override { return QStringLiteral("EDejaSignalee"); }
};

// Raises EDejaSignalee when a step that reports its own errors failed.
inline void Exiger(bool reussi) {
    if (!reussi)
        throw EDejaSignalee();
}

// Text of the error being handled (inside a catch block), empty when there is none.
QString MessageErreurCourante();

// Builds one error whose text carries the history of nested failures, then raises it.
// Call it inside a catch block to keep the inner error's message and locations.
[[noreturn]] void RaiseErreur(const QString& message, const QString& emplacement,
                              const QString& classe = QString());
