#pragma once

#include "BasesMesure.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QMap>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

// Names of the measures: "<mesure>/<base id>". Each iteration of a measure runs the program's
// side and the baseline's side, in turn first, and records both times as counters.
namespace Mesure {
inline const QString Insertions = QStringLiteral("insertions");
inline const QString MisesAJour = QStringLiteral("mises-a-jour");
inline const QString Utilisateurs = QStringLiteral("utilisateurs");
inline const QString Villes = QStringLiteral("villes");
inline const QString Page = QStringLiteral("page");
inline const QString FusionAntecedents = QStringLiteral("fusion-antecedents");
inline const QString HistoriquePage = QStringLiteral("historique-page");
inline const QString FusionHistorique = QStringLiteral("fusion-historique");
inline const QString ExportParametres = QStringLiteral("parametres-export");
inline const QString ExportParametresUtilisateurs =
    QStringLiteral("parametres-export-utilisateurs");
inline const QString ImportParametres = QStringLiteral("parametres-import");

inline const QString Demarrage = QStringLiteral("demarrage");
// Counters of a run: seconds per iteration of each side.
inline const char* const TavAdmin = "tavadmin";
inline const char* const Reference = "reference";

QString Nom(const QString& mesure, const TBaseMesure& base);

// One side of a measure, returning the seconds it measured itself.
using TCoteChronometre = std::function<double()>;
// Runs both sides at each iteration, the program first on even iterations and the baseline
// first on odd ones, and records their times as the counters: the means, or the medians for
// short runs that a single stall of the disk would otherwise decide.
enum class Statistique { Moyenne, Mediane };
void Alterner(benchmark::State& state, const TCoteChronometre& tavadmin,
              const TCoteChronometre& reference, Statistique statistique = Statistique::Moyenne);

// The baselines' reading: every value of every row, as a data class keeps them.
std::vector<QVariantList> LireLignes(QSqlQuery& requete);
} // namespace Mesure

// Shows each measure in French as it ends, then the table that sets the program's figures
// beside those of their baselines, with the ratio and its target.
class TRapport : public benchmark::BenchmarkReporter {
public:
    // patients: rows of GLB_PATIENT of each base, by base id; lignes: rows of a unit.
    TRapport(QList<TBaseMesure> bases, QMap<QString, qint64> patients, int lignes);

    // The demo practice whose start-up is measured, with its number of users.
    void DefinirDemo(const TBaseMesure& demo, qint64 utilisateurs);

    bool ReportContext(const Context& contexte) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;
    bool ToutReussi() const { return m_echecs == 0; }

private:
    struct Resultat {
        bool reussi = false;
        double tavadmin = 0; // seconds per iteration
        double reference = 0;
        QString erreur;
    };
    struct Ligne {
        QString base, mesure, tavadmin, reference, rapport, cible;
    };

    void ecrire(const QString& texte);
    const Resultat* trouver(const QString& nom) const;
    static QString duree(double secondes);
    Ligne ligne(const QString& base, const QString& mesure, const Resultat* r, double cible) const;
    static QString outilSauvegarde(const TBaseMesure& base);
    QList<Ligne> lignesBase(const TBaseMesure& base) const;
    QList<Ligne> lignesDemarrage() const;
    QList<Ligne> lignesPages() const;
    void ecrireTableau(const QList<Ligne>& lignes);

    QList<TBaseMesure> m_bases;
    QMap<QString, qint64> m_patients;
    int m_lignes;
    std::optional<TBaseMesure> m_demo;
    qint64 m_utilisateursDemo = 0;
    QMap<QString, Resultat> m_resultats;
    QStringList m_pages; // names of the page measures, in their order
    int m_echecs = 0;
};
