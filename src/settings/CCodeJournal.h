#pragma once

#include <QDate>
#include <QString>

class TCConnexion;

// The daily authorisation code that the support service gives to clear one type of journal
// element: the type's letter (A = 1 … Z = 26) followed by a six-digit check, an HMAC-SHA-256
// of the date and the type under the support secret. The support service computes it with the
// same secret (tavadmin -codejournal=<type>).
namespace CodeJournal {
constexpr int TailleControle = 6;

// Empty when it cannot be computed (no secret, a type outside 1 to 26, no date).
QString PartieControle(const QDate& jour, int type, const QString& secret);
// The whole code ("C048213"); empty when it cannot be computed.
QString Code(const QDate& jour, int type, const QString& secret);
// A type given as its letter or its number ("C", "c", "3"); 0 when it is neither.
int TypeDepuisTexte(const QString& texte);

// A typed code taken apart: the element type of its first letter and the characters after the
// leading run of upper-case letters. type is 0 when the code does not start with A to Z.
struct TCodeSaisi {
    int type = 0;
    QString controle;
};
TCodeSaisi Analyser(const QString& code);
// Whether the typed check digits are the expected ones (compared in constant time).
bool ControleValide(const QString& saisi, const QString& attendu);

// Removes every journal row of the type. Errors are reported (location "TCJournal.Nettoyer")
// and give false.
bool Nettoyer(TCConnexion& connexion, int type);
} // namespace CodeJournal

class QTextStream;

// "-codejournal=<type>": writes today's code of the type (letter or number) for the support
// service, from the station's secret. Returns the process exit code (2 for a wrong type or a
// secret that cannot be read, with the reason on erreurs).
int ImprimerCodeJournal(const QString& type, QTextStream& sortie, QTextStream& erreurs);
