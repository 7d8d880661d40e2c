#pragma once

#include "platform/Exception.h"

#include <QString>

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
