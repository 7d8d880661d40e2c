#pragma once

#include "BasesMesure.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QMap>
#include <QString>

// Names of the measures: "<mesure>/<base id>/<source>".
namespace Mesure {
inline const QString OuvertureConnexion = QStringLiteral("connexion");
inline const QString Insertions = QStringLiteral("insertions");
inline const QString MisesAJour = QStringLiteral("mises-a-jour");
inline const QString TavAdmin = QStringLiteral("tavadmin");
// The client with many connections in one process, and the client started for each one.
inline const QString Client = QStringLiteral("client");
inline const QString ClientRelance = QStringLiteral("client-relance");

QString Nom(const QString& mesure, const TBaseMesure& base, const QString& source);
} // namespace Mesure

// Shows each measure in French as it ends, then the table that sets the program's figures
// beside those of the server's own client, with their ratio.
class TRapport : public benchmark::BenchmarkReporter {
public:
    // patients: rows of GLB_PATIENT of each base, by base id; lignes: rows of a unit.
    TRapport(QList<TBaseMesure> bases, QMap<QString, qint64> patients, int lignes);

    bool ReportContext(const Context& contexte) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;
    bool ToutReussi() const { return m_echecs == 0; }

private:
    struct Resultat {
        bool reussi = false;
        double secondes = 0; // per iteration
        QString erreur;
    };
    struct Ligne {
        QString base, mesure, tavadmin, client, rapport;
    };

    void ecrire(const QString& texte);
    const Resultat* trouver(const QString& nom) const;
    QString duree(const Resultat* r) const;
    QString debit(const Resultat* r) const;
    static QString rapport(const Resultat* tavadmin, const Resultat* client);
    QList<Ligne> lignesBase(const TBaseMesure& base) const;
    void ecrireTableau(const QList<Ligne>& lignes);

    QList<TBaseMesure> m_bases;
    QMap<QString, qint64> m_patients;
    int m_lignes;
    QMap<QString, Resultat> m_resultats;
    int m_echecs = 0;
};
