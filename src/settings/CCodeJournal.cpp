/*
 * Computes and checks the daily code for clearing the journal. PartieControle derives six digits
 * from an HMAC-SHA-256 of the date and the type, and Code puts the type's letter in front of them.
 * Analyser splits a typed code back into a type and a check part, and ControleValide compares that
 * check part with the expected one. Nettoyer deletes one type's journal rows in a single unit and
 * records the count in the history. ImprimerCodeJournal is the command-line path: it reads the
 * station's secret and prints today's code.
 */
#include "settings/CCodeJournal.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/HistoriqueSql.h"
#include "core/Secret.h"
#include "platform/Plateforme.h"
#include "settings/COptionEx.h"
#include "settings/CReglagesSecrets.h"

#include <QMessageAuthenticationCode>
#include <QTextStream>

namespace {
// Only ASCII A to Z count; lower-case and accented letters do not.
bool majuscule(QChar c) {
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}
} // namespace

QString CodeJournal::PartieControle(const QDate& jour, int type, const QString& secret) {
    if (secret.isEmpty() || type < 1 || type > 26 || !jour.isValid())
        return QString();
    // The message is the ISO date, a colon and the type number, for example "…:3" for type 3.
    // Whoever computes the code on the other side must build the same bytes.
    const QByteArray message =
        jour.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + ':' + QByteArray::number(type);
    const QByteArray h =
        QMessageAuthenticationCode::hash(message, secret.toUtf8(), QCryptographicHash::Sha256);
    // Dynamic truncation, as one-time password generators do: four bytes at an offset given
    // by the last one, reduced to six decimal digits.
    const int decalage = static_cast<unsigned char>(h.back()) & 0x0f;
    const auto o = [&](int i) { return quint32(static_cast<unsigned char>(h.at(decalage + i))); };
    // The top bit is cleared so the value fits in 31 bits before it is reduced to six digits.
    const quint32 valeur = ((o(0) & 0x7f) << 24) | (o(1) << 16) | (o(2) << 8) | o(3);
    // The result is padded to six digits with leading zeros: 48213 becomes "048213".
    return QStringLiteral("%1").arg(valeur % 1000000u, TailleControle, 10, QLatin1Char('0'));
}

QString CodeJournal::Code(const QDate& jour, int type, const QString& secret) {
    const QString controle = PartieControle(jour, type, secret);
    if (controle.isEmpty())
        return QString();
    // PartieControle has already limited the type to 1 to 26, so the letter is always between A
    // and Z; type 3 gives "C".
    return QChar(QLatin1Char('A').unicode() + type - 1) + controle;
}

int CodeJournal::TypeDepuisTexte(const QString& texte) {
    const QString t = texte.trimmed();
    // A single letter of either case is read first, so "c" gives 3.
    if (t.size() == 1 && t.at(0).toUpper() >= QLatin1Char('A') &&
        t.at(0).toUpper() <= QLatin1Char('Z'))
        return t.at(0).toUpper().unicode() - 'A' + 1;
    bool ok = false;
    // Otherwise a number is tried: "27", "0" or "C3" all give 0.
    const int n = t.toInt(&ok);
    return ok && n >= 1 && n <= 26 ? n : 0;
}

CodeJournal::TCodeSaisi CodeJournal::Analyser(const QString& code) {
    TCodeSaisi r;
    if (code.isEmpty() || !majuscule(code.at(0)))
        return r;
    // Only the first letter sets the type.
    r.type = code.at(0).unicode() - 'A' + 1;
    int i = 0;
    // The whole leading run of capitals is skipped, so "CC048213" gives type 3 and a check of
    // "048213". The rest is neither trimmed nor checked to be digits.
    while (i < code.size() && majuscule(code.at(i)))
        ++i;
    r.controle = code.mid(i);
    return r;
}

bool CodeJournal::ControleValide(const QString& saisi, const QString& attendu) {
    // An empty expected value never matches, so a code that could not be computed cannot be passed
    // with empty input.
    return !attendu.isEmpty() && SecretsEgaux(saisi, attendu);
}

bool CodeJournal::Nettoyer(TCConnexion& connexion, int type) {
    const QString lieu = QStringLiteral("TCJournal.Nettoyer");
    // The delete and the history note run together in one unit; a failure reports the message with
    // its details and gives false.
    return ExecuterUnite(
        connexion, lieu, lieu, QStringLiteral("Erreur lors du nettoyage du journal.\r\nDétails : "),
        true, [&] {
            connexion.Execute(QStringLiteral("DELETE FROM WRK_JOURNAL WHERE type_element = :t"),
                              false, {{QStringLiteral("t"), type}});
            // The journal is itself a record of events: its clearing is recorded as a count.
            TResumeHistorique resume;
            resume.changement = {OperationHistorique::Resume,
                                 QStringLiteral("WRK_JOURNAL"),
                                 QString::number(type),
                                 QStringLiteral("Nettoyage du journal, type ") +
                                     QString::number(type),
                                 {}};
            // The affected-row count is read right after the DELETE, before Noter runs anything
            // else on the connection.
            resume.ajouter(QStringLiteral("WRK_JOURNAL"), connexion.LignesAffectees(), 0);
            connexion.Historique().Noter(resume.changement);
        });
}

int ImprimerCodeJournal(const QString& typeTexte, QTextStream& sortie, QTextStream& erreurs) {
    // TypeDepuisTexte returns 0 for any text that is neither a letter nor a number from 1 to 26.
    const int type = CodeJournal::TypeDepuisTexte(typeTexte);
    if (type == 0) {
        erreurs << QStringLiteral("Type d'élément du journal invalide : « %1 » (une lettre de A à "
                                  "Z ou un nombre de 1 à 26).")
                       .arg(typeTexte)
                << Qt::endl;
        return 2;
    }
    QString code;
    try {
        // Reading the options or the secret can throw EErreur; its message goes to erreurs with
        // exit code 2.
        TCLocaleOption options;
        code = CodeJournal::Code(Plateforme::horloge().maintenant().date(), type,
                                 ReglagesSecrets::SecretJournal(options));
    } catch (const EErreur& e) {
        erreurs << e.message() << Qt::endl;
        return 2;
    }
    // The type has already been checked, so an empty code here is reported as an empty secret.
    if (code.isEmpty()) {
        erreurs << QStringLiteral("Impossible de calculer le code de nettoyage : le secret de la "
                                  "station (valeur « %1 ») est vide.")
                       .arg(ReglagesSecrets::NomSecretJournal)
                << Qt::endl;
        return 2;
    }
    sortie << code << Qt::endl;
    return 0;
}
