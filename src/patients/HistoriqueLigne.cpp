/*
 * Parses the history switches out of the command line and runs the history listing against the
 * station's base. ExtraireDemandeHistorique removes the switches from the argument list and keeps
 * the first error it finds. ExecuterHistorique stops with 2 on that error. Otherwise it passes
 * AfficherHistorique to ExecuterCommeSuperviseur, which connects and checks the supervisor
 * password before the listing runs. AfficherHistorique streams each entry from
 * TCLectureHistorique::Parcourir straight to the output device, either as CSV bytes or as UTF-8
 * text lines.
 */
#include "patients/HistoriqueLigne.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "patients/CLectureHistorique.h"
#include "patients/FusionLot.h"
#include "users/CMotDePasse.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QTextStream>

namespace {
const QString kHistorique = QStringLiteral("--historique");
const QString kDepuis = QStringLiteral("--depuis");
const QString kJusqua = QStringLiteral("--jusqu-au");
const QString kCsv = QStringLiteral("--csv");

// A day written AAAA-MM-JJ, and one that exists.
QDate lireJour(const QString& option, const QString& texte, QString& erreur) {
    // Both tests must pass. The pattern fixes the shape and isValid refuses a day that does not
    // exist: 2023-02-30 matches the pattern but gives an invalid date. erreur is only written on
    // failure, so the caller passes an empty string.
    static const QRegularExpression forme(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    const QDate jour = QDate::fromString(texte, QStringLiteral("yyyy-MM-dd"));
    if (!forme.match(texte).hasMatch() || !jour.isValid())
        erreur = QStringLiteral("Date invalide pour ") + option + QStringLiteral(" : « ") + texte +
                 QStringLiteral(" » (attendu : AAAA-MM-JJ, par exemple 2024-03-15).");
    return jour;
}

} // namespace

TDemandeHistorique ExtraireDemandeHistorique(QStringList& arguments) {
    TDemandeHistorique d;
    QStringList options;
    // The index moves on only when an argument stays in the list. After each removal the next
    // argument slides into position i.
    for (int i = 0; i < arguments.size();) {
        const QString a = arguments.at(i);
        if (a == kHistorique || a == kCsv) {
            (a == kHistorique ? d.demandee : d.csv) = true;
            options << a;
            arguments.removeAt(i);
            continue;
        }
        if (a != kDepuis && a != kJusqua) {
            ++i;
            continue;
        }
        options << a;
        arguments.removeAt(i);
        // A date switch given as the last argument has no value. Only the first error of the line
        // is kept, and continue then ends the loop because i equals the size.
        if (i >= arguments.size()) {
            if (d.erreur.isEmpty())
                d.erreur = QStringLiteral("L'option ") + a +
                           QStringLiteral(" attend une date AAAA-MM-JJ.");
            continue;
        }
        // The value is taken whatever it looks like, so "--depuis --csv" consumes "--csv" as the
        // date and reports it as invalid.
        const QString valeur = arguments.takeAt(i);
        QString erreur;
        const QDate jour = lireJour(a, valeur, erreur);
        (a == kDepuis ? d.depuis : d.jusqua) = jour;
        if (d.erreur.isEmpty())
            d.erreur = erreur;
    }
    // options also holds "--historique" itself, so this branch means a sub-switch came without it,
    // and its message replaces any earlier error. The order check runs only with no other error
    // and two valid dates: "--depuis 2024-03-15 --jusqu-au 2024-03-01" gives the empty-period
    // message.
    if (!options.isEmpty() && !d.demandee)
        d.erreur = QStringLiteral("Les options --depuis, --jusqu-au et --csv ne s'emploient "
                                  "qu'avec --historique.");
    else if (d.erreur.isEmpty() && d.depuis.isValid() && d.jusqua.isValid() && d.depuis > d.jusqua)
        d.erreur = QStringLiteral("La période est vide : le ") +
                   d.depuis.toString(QStringLiteral("dd/MM/yyyy")) +
                   QStringLiteral(" (--depuis) est après le ") +
                   d.jusqua.toString(QStringLiteral("dd/MM/yyyy")) +
                   QStringLiteral(" (--jusqu-au).");
    // Any switch seen marks a history request, so a stray "--csv" alone still reaches
    // ExecuterHistorique, which reports the error.
    if (!options.isEmpty())
        d.demandee = true;
    return d;
}

// Scans the raw arguments from index 1, skipping the program name. Any one of the four switches
// counts, with no check of their values.
bool DemandeHistorique(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == kHistorique || a == kDepuis || a == kJusqua || a == kCsv)
            return true;
    }
    return false;
}

int AfficherHistorique(TCConnexion& connexion, const TDemandeHistorique& demande, QIODevice& sortie,
                       QTextStream& erreurs) {
    TCLectureHistorique lecture(connexion);
    // Without the history table the run returns 1 and writes nothing to sortie.
    if (!lecture.Disponible()) {
        erreurs << QStringLiteral("L'historique des modifications n'existe pas dans la base du "
                                  "cabinet : aucune modification n'y est enregistrée.\n");
        return 1;
    }
    TFiltreHistorique filtre;
    filtre.depuis = demande.depuis;
    filtre.jusqua = demande.jusqua;
    // The header goes out before any entry, so an empty period still yields a CSV with its header.
    // Text output gets the "Aucune" line instead.
    if (demande.csv)
        sortie.write(EnteteCsvHistorique());
    int n = 0;
    // Parcourir calls the lambda once per entry. n counts them for the empty-period test below.
    lecture.Parcourir(filtre, [&](const TEntreeHistorique& e) {
        ++n;
        if (demande.csv) {
            sortie.write(LignesCsvHistorique(e));
            return;
        }
        for (const QString& l : LignesTexteHistorique(e))
            sortie.write((l + QLatin1Char('\n')).toUtf8());
    });
    if (n == 0 && !demande.csv)
        sortie.write(
            QStringLiteral("Aucune modification enregistrée pour cette période.\n").toUtf8());
    return 0;
}

int ExecuterHistorique(const TDemandeHistorique& demande, QIODevice& sortie, QTextStream& erreurs,
                       const std::function<std::optional<QString>()>& lireMotDePasse) {
    if (!demande.erreur.isEmpty()) {
        erreurs << demande.erreur << QLatin1Char('\n');
        return 2;
    }
    return ExecuterCommeSuperviseur(
        erreurs, lireMotDePasse, QStringLiteral("l'historique n'est pas affiché"),
        [&](TCConnexion& cnx) { return AfficherHistorique(cnx, demande, sortie, erreurs); });
}
