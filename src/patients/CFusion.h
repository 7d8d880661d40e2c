#pragma once

#include "platform/Exception.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TCConnexion;

// One step of the record merge: its name (reported when it fails) and what it does.
struct TEtapeFusion {
    enum class Genre {
        Deplacement, // the source's rows go to the destination
        Suppression, // the source's rows are deleted
        Antecedents, // history items reconciled (both tables)
        References,  // identifiers copied for the gateways the destination lacks
    };
    QString nom;
    Genre genre;
    QStringList tables;
};

// The merge's steps, in the order they run.
const std::vector<TEtapeFusion>& EtapesFusion();
// Every table the merge writes, once each, in the order of the steps.
QStringList TablesFusion();

// What the merge will do to one table: rows of the source moved to the destination, and rows
// of the source deleted.
struct TCompteFusion {
    QString etape;
    QString table;
    int deplacees = 0;
    int supprimees = 0;
};

// A merge that stopped at a step; nothing of it stays in the database.
class EErreurFusion : public EErreur {
public:
    EErreurFusion(QString etape, const QString& details)
        : EErreur(details), m_etape(std::move(etape)) {}
    const QString& etape() const { return m_etape; }
    QString nomClasse() const override { return QStringLiteral("EErreurFusion"); }

private:
    QString m_etape;
};

// The step name of the checks made before the first write.
extern const QString EtapeVerification;

// The text of the error window of a failed merge.
QString TexteErreurFusion(const QString& etape, const QString& details);

// The merge of one patient record (the source) into another (the destination): every row of
// the merged tables that refers to the source goes to the destination, the history items and
// external identifiers that both hold are reconciled, and the source record is deleted. One
// unit of work, which either completes or leaves both records as they were.
class TCFusion {
public:
    explicit TCFusion(TCConnexion& connexion) : m_connexion(connexion) {}

    // Merged tables (or their code_patient column) that the database lacks.
    QStringList TablesManquantes();
    // What a merge of these two records would do, table by table; raises on failure (the
    // same checks as the merge, raising EErreurFusion at the same step; nothing written).
    QList<TCompteFusion> Apercu(int source, int destination);
    // Runs the merge as its own unit of work (the caller must not have one open) and commits
    // it. Raises EErreurFusion naming the step after rolling everything back. progression
    // receives each step's name as it starts. A run that is ending (Application::arretDemande)
    // stops it before its next statement: rolled back, with the message "Opération annulée".
    void Fusionner(int source, int destination,
                   const std::function<void(const QString& etape)>& progression = {});

    // The statements of the last merge as the server's own client would run them (values
    // written in), when enabled; for measuring the merge against the bare statements.
    bool tracer = false;
    const QStringList& Trace() const { return m_trace; }

private:
    void verifierCodes(int source, int destination);
    void verifierTables();
    void verifier(int source, int destination, bool verrouiller);
    void verrouillerDossier(int code, bool source, bool verrouiller);
    // The merge's summary in the history: the two records, and each table's rows of the
    // source (before) and rows that went to the destination (after).
    void noterResume();
    void compterLignesFusion(const QString& table, int source, int destination);
    void executerEtape(const TEtapeFusion& etape);
    void deplacer(const QString& table);
    void supprimer(const QString& table);
    void reconcilierAntecedents();
    void copierReferences();
    QSqlQuery lancer(const QString& sql);
    static void verifierLecture(const QSqlQuery& q);
    // Rows the statement changed.
    int executer(const QString& sql);
    // The first column of the first row; :c is the source, :d the destination.
    int compterLignes(const QString& sql);
    // The first two columns of every row, as integers.
    QList<QPair<int, int>> paires(const QString& sql);
    QString avecValeurs(const QString& sql) const;

    TCConnexion& m_connexion;
    int m_source = 0;
    int m_destination = 0;
    QStringList m_trace;
    QString m_nomSource;
    QString m_nomDestination;
    QHash<QString, QPair<int, int>> m_lignes;
};
